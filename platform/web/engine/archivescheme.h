#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace plat {

// Web archives are shown through a URL scheme of our own rather than by the engine
// itself, which refuses archives with bare LF line ends and the pictures of archives
// whose parts sit at file:///C:/... The archive is parsed here (MhtArchive) and each
// part is served at webarchive://<archive key>/<scheme>/<host>/<path> after its original
// location, so the page's relative references lead to the parts beside it. References
// by cid: go through a second scheme named "cid", and absolute references to a part's
// original http address are redirected to the archive by a request interceptor.
inline constexpr char ArchiveScheme[] = "webarchive";

// Registers the schemes with the engine, before it first starts: the engine module does it
// when it is loaded. Calling it again does nothing.
void registerArchiveSchemes();
// Installs the scheme handlers on a profile; once per profile, later calls do nothing.
void installArchiveHandlers(QWebEngineProfile* profile);

// Parsed archives are kept for reopening until the bytes they hold together pass this
// bound (256 MB unless set), the least recently opened dropped first; the archive opened
// last stays whatever its size. A file changed on disk since it was read is read again.
void setArchiveMemoryBound(qint64 bytes);
// How many times an archive file has been read and parsed so far.
int archiveReadCount();

// Whether a file name is a web archive by its extension (.mht, .mhtml; any letter case).
bool isArchiveFileName(const QString& path);
// The address that opens the archive file: its page, read from the file at the moment of
// loading, so a page changed on disk is shown as it is now.
QUrl archiveUrl(const QString& archivePath);
// The full path of the archive file an address of the archive scheme belongs to; empty
// for any other address.
QString archiveFileOf(const QUrl& url);

// Whether a local file lies in the folder or below it, also once symbolic links are
// followed; an empty folder holds everything.
bool isInsideFolder(const QString& path, const QString& folder);

// Redirects requests that pages of an archive make for absolute addresses (a browser's
// http://site/pic.gif, an office suite's file:///C:/...) to the part of the archive saved
// from that address. Other requests of subresources that such a page makes to the network
// are blocked: a course book never goes online behind the reader's back. Local files and
// archives outside the folder set with setFolder() are refused to every page and frame,
// whoever asks: a book's page reaches its own archive and the book's own files, never the
// rest of the reader's disk.
class ArchiveRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // Whether a page may reach the address: anything but a local file or an archive
    // outside the folder.
    bool mayReach(const QUrl& url) const;

Q_SIGNALS:
    void refused(const QUrl& url);

private:
    QString m_folder;
};

} // namespace plat
