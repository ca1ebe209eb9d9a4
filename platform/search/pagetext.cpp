/*
 * Turns a page file into a title and body of plain text, and lists the page files of a folder.
 * Control goes from readPageText, which picks the archive or the plain file by name, to
 * pageTextFromHtml, which decodes the bytes, cuts out the unseen parts, takes the title and strips
 * the tags. Both routes share the same charset choice. The functions keep no state between calls
 * beyond their compiled patterns.
 */
#include "search/pagetext.h"

#include "app/error.h"
#include "text/encoding.h"
#include "web/archive/mhtarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace plat {

namespace {

QByteArray declaredCharset(const QByteArray& html)
{
    // <meta charset="x"> or <meta http-equiv="Content-Type" content="text/html; charset=x">,
    // which come in the head, well before the text.
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the tag can be looked for before the real
    // charset is known. A declaration past the first 4096 bytes is not seen.
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(html.left(4096)));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

QString decodeHtml(const QByteArray& html, QByteArray charset)
{
    if (charset.isEmpty()) charset = declaredCharset(html);
    // A page declared us-ascii is treated as undeclared and goes on to decodeText().
    if (!charset.isEmpty() && charset != "us-ascii") {
        try {
            return decodeCharset(html, charset.constData());
        } catch (const Error&) {
            // A charset iconv does not know: read it as an undeclared page.
        }
    }
    return decodeText(html);
}

QString plainText(const QString& html)
{
    // simplified() folds line breaks and runs of spaces into one space, so "<p>a</p><p>b</p>"
    // gives "a b".
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

} // namespace

bool isArchiveFileName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
}

bool isPageFileName(const QString& fileName)
{
    return isArchiveFileName(fileName) || fileName.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

PageText pageTextFromHtml(const QByteArray& bytes, const QByteArray& charset)
{
    QString html = decodeHtml(bytes, charset);
    static const QRegularExpression hidden(
        QStringLiteral("<(script|style|noscript)\\b.*?</\\1\\s*>|<!--.*?-->"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // This must come before the title and heading are looked for, or one inside a comment or
    // script could be taken. The \1 makes a block end only at its own closing tag.
    html.remove(hidden);
    PageText page;
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading(QStringLiteral("<h[1-6][^>]*>(.*?)</h[1-6]\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch match = title.match(html);
    if (match.hasMatch()) {
        page.title = plainText(match.captured(1));
        // The title is cut out so that its words do not count as body text too. A heading used as
        // the title below stays, being part of the visible page.
        html.remove(match.capturedStart(), match.capturedLength());
    }
    // A title that is present but blank also falls back to the heading.
    if (page.title.isEmpty()) {
        match = heading.match(html);
        if (match.hasMatch()) page.title = plainText(match.captured(1));
    }
    page.body = plainText(html);
    return page;
}

PageText readPageText(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (isArchiveFileName(path)) {
        const MhtArchive archive = MhtArchive::read(path);
        const MhtPart& root = archive.root();
        // Plain text skips the tag stripping, so "a < b" keeps its sign; the title stays empty.
        if (root.mimeType == "text/plain") return {{}, decodeHtml(root.data, root.charset).simplified()};
        if (root.mimeType != "text/html")
            throw Error(QStringLiteral("В веб-архиве нет страницы (%1): %2")
                            .arg(QString::fromLatin1(root.mimeType), shown));
        return pageTextFromHtml(root.data, root.charset);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Не удалось прочитать страницу учебника %1: %2").arg(shown, file.errorString()));
    return pageTextFromHtml(file.readAll());
}

QStringList pageFilesIn(const QString& folder)
{
    const QDir dir(folder);
    QStringList pages;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPageFileName(path)) pages.append(dir.relativeFilePath(path));
    }
    // QDirIterator promises no order, so sorting keeps the list the same between runs.
    pages.sort();
    return pages;
}

} // namespace plat
