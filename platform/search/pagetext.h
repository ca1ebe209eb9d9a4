#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// The words of a page as a reader sees them, for the book's search.
struct PageText
{
    QString title; // the page's <title>, else its first heading; empty when it has neither
    QString body;  // the visible text: no tags, scripts or style sheets, entities decoded
};

// Whether a file name is a page the search reads: .htm, .html, .mht, .mhtml.
bool isPageFileName(const QString& fileName);
bool isArchiveFileName(const QString& fileName);

// Reads a page file: a web archive through the archive reader the page view uses (its page
// part), or a plain HTML page. The charset is the one the file declares (the archive
// part's Content-Type, else the page's <meta>), else UTF-8 when the bytes are UTF-8, else
// windows-1251. Throws plat::Error naming the full path when the file cannot be read or
// is a broken archive.
PageText readPageText(const QString& path);
// The same from HTML bytes; `charset` is the one declared outside the page, if any.
PageText pageTextFromHtml(const QByteArray& html, const QByteArray& charset = {});

// Every page file in `folder` and its sub-folders, as paths relative to it with '/',
// sorted.
QStringList pageFilesIn(const QString& folder);

} // namespace plat
