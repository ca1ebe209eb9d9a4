#include "web/engine/archivescheme.h"

#include "app/error.h"
#include "web/archive/mhtarchive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace plat {

namespace {

constexpr char CidScheme[] = "cid";

// What a file was like when it was read. A file written again since differs in its
// change time (kept to the nanosecond) or its size, also within the same second.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, quint64(st.st_ino)};
}

// Archives the views have been asked to show, by key (the host of their addresses).
// Handlers and interceptors run on the GUI thread, so no lock is needed; archives are
// read on a worker thread and handed back to the GUI thread.
struct StoredArchive
{
    QString path;
    std::shared_ptr<const MhtArchive> archive;
    FileStamp stamp; // of the file the archive was read from
    qint64 cost = 0; // bytes the parsed archive holds
    quint64 lastUse = 0;
};

QHash<QString, StoredArchive>& archives()
{
    static QHash<QString, StoredArchive> map;
    return map;
}

// A stable key per file, usable as a host name: hosts are lower case and a host made of
// digits only would be read as an IP address, hence the letter in front. Every archive is
// a host of its own under one common domain, so each page keeps an origin of its own while
// all of them are one site to the engine: going from one archive to another then stays in
// the same renderer process, where a site of its own per archive started a new process for
// every page opened (some 300 ms of a click's 340).
constexpr char ArchiveSiteSuffix[] = ".archive.courseware";
QString keyFor(const QString& fullPath)
{
    return QLatin1Char('a') +
           QString::fromLatin1(
               QCryptographicHash::hash(fullPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(20)) +
           QLatin1String(ArchiveSiteSuffix);
}

QUrl partUrl(const QString& key, const MhtArchive& archive, int index)
{
    const QString pathWithQuery = archive.partPath(index);
    const qsizetype mark = pathWithQuery.indexOf(QLatin1Char('?'));
    QUrl url;
    url.setScheme(QString::fromLatin1(ArchiveScheme));
    url.setHost(key);
    url.setPath(mark < 0 ? pathWithQuery : pathWithQuery.left(mark), QUrl::DecodedMode);
    if (mark >= 0) url.setQuery(pathWithQuery.mid(mark + 1), QUrl::DecodedMode);
    return url;
}

QString requestedPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (url.hasQuery()) path += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    return path;
}

// The entry of the folder named `name`, exactly or else up to letter case (books were
// written on systems where case does not matter); empty when there is none.
QString siblingFile(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

QByteArray contentType(const MhtPart& part, bool isRoot)
{
    QByteArray type = part.mimeType;
    if (type.isEmpty()) type = isRoot ? "text/html" : "application/octet-stream";
    const bool textual = type.startsWith("text/") || type.endsWith("xml") || type.endsWith("javascript");
    if (textual && !part.charset.isEmpty()) type += "; charset=" + part.charset;
    return type;
}

void reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& data)
{
    auto* buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

// What the view shows for an archive it cannot read: the reason, in the reader's language.
QByteArray errorPage(const QString& message)
{
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Страница не открыта</title>"
               "</head><body style=\"font-family:sans-serif;margin:2em\"><h2>Страница не открыта</h2>"
               "<p>%1</p></body></html>")
        .arg(message.toHtmlEscaped())
        .toUtf8();
}

// Parsed archives kept for reopening. Reading a large archive takes seconds, so the
// recently opened ones stay parsed, up to a bound on the bytes they hold; the least
// recently used go first. An archive dropped here is read again when something of it is
// asked for.
qint64 g_memoryBound = qint64(256) * 1024 * 1024;
quint64 g_useClock = 0;
std::atomic<int> g_reads{0};

qint64 costOf(const MhtArchive& archive)
{
    qint64 bytes = 0;
    for (const MhtPart& part : archive.parts())
        bytes += part.data.size() + 256; // the part's bytes and its headers
    return bytes;
}

// Drops the least recently used archives until the rest fit the bound; `kept`, the one
// just opened, stays whatever its size.
void evictBeyondBound(const QString& kept)
{
    qint64 total = 0;
    for (const StoredArchive& stored : archives())
        if (stored.archive) total += stored.cost;
    while (total > g_memoryBound) {
        StoredArchive* oldest = nullptr;
        for (auto it = archives().begin(); it != archives().end(); ++it) {
            if (!it->archive || it.key() == kept) continue;
            if (!oldest || it->lastUse < oldest->lastUse) oldest = &*it;
        }
        if (!oldest) break;
        total -= oldest->cost;
        oldest->archive.reset();
        oldest->cost = 0;
    }
}

struct ReadResult
{
    std::shared_ptr<const MhtArchive> archive;
    FileStamp stamp;
    QString error;
};

// Safe on any thread: touches nothing but the file.
ReadResult readArchive(const QString& path)
{
    ++g_reads;
    ReadResult result;
    // Taken before reading: a file changed while it is read is read again next time.
    result.stamp = stampOf(path);
    try {
        result.archive = std::make_shared<const MhtArchive>(MhtArchive::read(path));
    } catch (const Error& e) {
        result.error = e.message();
    } catch (const std::exception&) {
        // Out of memory on a huge file, most likely; nothing may escape a worker thread.
        result.error = QStringLiteral("Не удалось прочитать веб-архив %1").arg(path);
    }
    return result;
}

void keep(const QString& key, const ReadResult& result)
{
    StoredArchive& stored = archives()[key];
    stored.archive = result.archive;
    stored.stamp = result.stamp;
    stored.cost = result.archive ? costOf(*result.archive) : 0;
    stored.lastUse = ++g_useClock;
    evictBeyondBound(key);
}

// The parsed archive of a key, read again (here, on the GUI thread) when it was dropped;
// nullptr for an address that is not ours or an archive that cannot be read now.
const MhtArchive* archiveOf(const QString& key)
{
    const auto it = archives().find(key);
    if (it == archives().end()) return nullptr;
    if (!it->archive) keep(key, readArchive(it->path));
    return it->archive.get();
}

// Requests to open an archive that is being read, by key: the same archive asked for
// twice is read once.
QHash<QString, QList<QPointer<QWebEngineUrlRequestJob>>>& waitingOpens()
{
    static QHash<QString, QList<QPointer<QWebEngineUrlRequestJob>>> map;
    return map;
}

void answerOpen(QWebEngineUrlRequestJob* job, const QString& key, const StoredArchive& stored,
                const QString& error)
{
    if (!stored.archive) {
        reply(job, "text/html; charset=utf-8", errorPage(error));
        return;
    }
    // The page's address gives its relative references their base.
    job->redirect(partUrl(key, *stored.archive, stored.archive->rootIndex()));
}

void finishOpen(const QString& key, const ReadResult& result)
{
    QGuiApplication::restoreOverrideCursor();
    const QList<QPointer<QWebEngineUrlRequestJob>> jobs = waitingOpens().take(key);
    keep(key, result);
    const StoredArchive& stored = archives()[key];
    for (const QPointer<QWebEngineUrlRequestJob>& job : jobs) {
        if (job) answerOpen(job, key, stored, result.error);
    }
}

// Opening an archive: the parsed one when the file is as it was then, otherwise read
// afresh on a worker thread, with the busy pointer up meanwhile, so the window goes on
// answering while a large archive is read.
void openArchive(QWebEngineUrlRequestJob* job, const QString& key)
{
    StoredArchive& stored = archives()[key];
    if (stored.archive && stored.stamp == stampOf(stored.path)) {
        stored.lastUse = ++g_useClock;
        answerOpen(job, key, stored, {});
        return;
    }
    QList<QPointer<QWebEngineUrlRequestJob>>& waiting = waitingOpens()[key];
    waiting << QPointer<QWebEngineUrlRequestJob>(job);
    if (waiting.size() > 1) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const QString path = stored.path;
    QThreadPool::globalInstance()->start([path, key] {
        const ReadResult result = readArchive(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [key, result] { finishOpen(key, result); }, Qt::QueuedConnection);
    });
}

class ArchiveSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        if (url.scheme() == QLatin1String(CidScheme))
            serveContentId(job, url);
        else
            serveArchivePath(job, url);
    }

private:
    static void serveContentId(QWebEngineUrlRequestJob* job, const QUrl& url)
    {
        const QUrl origin = job->initiator();
        const MhtArchive* found =
            origin.scheme() == QLatin1String(ArchiveScheme) ? archiveOf(origin.host()) : nullptr;
        if (!found) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const MhtArchive& archive = *found;
        const int index = archive.findContentId(url.path(QUrl::FullyDecoded));
        if (index < 0) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, contentType(archive.parts().at(index), index == archive.rootIndex()),
              archive.parts().at(index).data);
    }

    static void serveArchivePath(QWebEngineUrlRequestJob* job, const QUrl& url)
    {
        const QString key = url.host();
        auto it = archives().find(key);
        if (it == archives().end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        StoredArchive& stored = *it;
        const QString path = requestedPath(url);

        if (path.isEmpty() || path == QLatin1String("/")) {
            const QFileInfo file(stored.path);
            if (!file.exists() || file.isDir()) {
                stored.archive.reset();
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            openArchive(job, key);
            return;
        }

        const MhtArchive* found = archiveOf(key);
        if (!found) {
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        const MhtArchive& archive = *found;
        const int index = archive.findPath(path);
        if (index >= 0) {
            reply(job, contentType(archive.parts().at(index), index == archive.rootIndex()),
                  archive.parts().at(index).data);
            return;
        }

        // Not in the archive: a link to another page of the book, or a picture kept
        // beside the archive. Both live in the archive's folder on disk, as they would
        // beside a page opened from there.
        const QString name = url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
        const QString sibling = siblingFile(QFileInfo(stored.path).absolutePath(), name);
        if (sibling.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->redirect(isArchiveFileName(sibling) ? archiveUrl(sibling) : QUrl::fromLocalFile(sibling));
    }
};

} // namespace

void setArchiveMemoryBound(qint64 bytes)
{
    g_memoryBound = bytes;
    evictBeyondBound(QString());
}

int archiveReadCount()
{
    return g_reads;
}

void registerArchiveSchemes()
{
    static bool registered = false;
    if (registered) return;
    registered = true;

    // Not a local scheme: the engine would then refuse the redirects of a page's http
    // references into the archive. Local access lets a page link to files beside it.
    QWebEngineUrlScheme archive(ArchiveScheme);
    archive.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    archive.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(archive);

    QWebEngineUrlScheme cid(CidScheme);
    cid.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(cid);
}

void installArchiveHandlers(QWebEngineProfile* profile)
{
    if (profile->urlSchemeHandler(ArchiveScheme)) return;
    auto* handler = new ArchiveSchemeHandler(profile);
    profile->installUrlSchemeHandler(ArchiveScheme, handler);
    profile->installUrlSchemeHandler(CidScheme, handler);
}

bool isArchiveFileName(const QString& path)
{
    return path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
}

QUrl archiveUrl(const QString& archivePath)
{
    const QString full = QDir::cleanPath(QFileInfo(archivePath).absoluteFilePath());
    const QString key = keyFor(full);
    StoredArchive& stored = archives()[key];
    stored.path = full;
    QUrl url;
    url.setScheme(QString::fromLatin1(ArchiveScheme));
    url.setHost(key);
    url.setPath(QStringLiteral("/"));
    return url;
}

QString archiveFileOf(const QUrl& url)
{
    if (url.scheme() != QLatin1String(ArchiveScheme)) return {};
    const auto it = archives().constFind(url.host());
    return it == archives().constEnd() ? QString() : it->path;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty()) return true;
    const auto within = [](const QString& file, const QString& dir) {
        if (dir == QLatin1String("/")) return file.startsWith(dir);
        return file == dir || file.startsWith(dir + QLatin1Char('/'));
    };
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!within(clean, cleanFolder)) return false;
    // A link inside the book may point anywhere on the disk; what counts is where it leads.
    const QString real = QFileInfo(clean).canonicalFilePath();
    const QString realFolder = QFileInfo(cleanFolder).canonicalFilePath();
    return real.isEmpty() || realFolder.isEmpty() || within(real, realFolder);
}

bool ArchiveRequestInterceptor::mayReach(const QUrl& url) const
{
    if (url.isLocalFile()) return isInsideFolder(url.toLocalFile(), m_folder);
    if (url.scheme() == QLatin1String(ArchiveScheme)) {
        const QString archive = archiveFileOf(url);
        return archive.isEmpty() || isInsideFolder(archive, m_folder);
    }
    return true;
}

void ArchiveRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(CidScheme)) return;
    if (scheme == QLatin1String(ArchiveScheme)) {
        if (!mayReach(url)) {
            info.block(true);
            Q_EMIT refused(url);
        }
        return;
    }

    QUrl origin = info.initiator();
    if (origin.scheme() != QLatin1String(ArchiveScheme)) origin = info.firstPartyUrl();
    const MhtArchive* archive =
        origin.scheme() == QLatin1String(ArchiveScheme) ? archiveOf(origin.host()) : nullptr;

    // An office suite's file:///C:/... reference names a part of the archive, not a file
    // here, so the archive is asked first.
    if (archive) {
        const int index = archive->findPath(mhtLocationPath(url.toString(), {}), false);
        if (index >= 0) {
            info.redirect(partUrl(origin.host(), *archive, index));
            return;
        }
    }
    if (!mayReach(url)) {
        info.block(true);
        Q_EMIT refused(url);
        return;
    }
    if (!archive) return;
    const bool network = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("ws") || scheme == QLatin1String("wss") ||
                         scheme == QLatin1String("ftp");
    // A link the reader follows is the reader's choice; a picture or a frame that would
    // quietly fetch from the network is not.
    if (network && info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame) info.block(true);
}

} // namespace plat
