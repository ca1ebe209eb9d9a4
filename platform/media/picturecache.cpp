#include "media/picturecache.h"

#include "media/pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

namespace plat {

namespace {

struct Held
{
    QByteArray bytes; // the file as it was decoded
    QImage image;
    qint64 size() const { return bytes.size() + image.sizeInBytes(); }
};

QByteArray fileBytes(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

// Whether the file holds exactly these bytes, read a piece at a time: no copy of the whole
// file is made, and a change ends the reading where it shows.
bool fileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size()) return false;
    char piece[64 * 1024];
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got <= 0 || at + got > bytes.size() || std::memcmp(piece, bytes.constData() + at, size_t(got)) != 0)
            return false;
        at += got;
    }
    return file.read(piece, 1) == 0;
}

// What a picture will take once decoded, from its header alone: four bytes a pixel, as a
// colour JPEG decodes. Zero when the header cannot be read.
qint64 decodedSizeOf(const QByteArray& bytes, const QString& path)
{
    const QSize size = pictureSize(bytes, path);
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

} // namespace

struct PictureCache::Shared
{
    explicit Shared(qint64 limit) : byteLimit(limit) {}

    const qint64 byteLimit;
    mutable std::mutex mutex;
    std::condition_variable work;             // the worker: something to decode, or stop
    mutable std::condition_variable settled;  // a decode finished
    bool enabled = true;
    bool stopping = false;
    QStringList wanted;     // absolute paths, most likely first
    QHash<QString, Held> held;
    QSet<QString> passed;   // not to be decoded ahead again until the next prefetch()
    QString decoding;       // the worker's picture, while it decodes it
    qint64 reserved = 0;    // its estimated size, counted against the limit meanwhile
    Counts counts;

    qint64 heldBytes() const
    {
        qint64 sum = reserved;
        for (const Held& h : held)
            sum += h.size();
        return sum;
    }

    // The next picture for the worker; empty when there is none.
    QString nextJob() const
    {
        for (const QString& path : wanted) {
            if (!held.contains(path) && !passed.contains(path)) return path;
        }
        return {};
    }

    // Makes room for a picture of this size at this place in the list by letting go of
    // held pictures named after it; false when even that is not enough.
    bool makeRoom(const QString& path, qint64 size)
    {
        const qsizetype place = wanted.indexOf(path);
        qint64 free = byteLimit - heldBytes();
        for (qsizetype i = wanted.size() - 1; free < size && i > place; --i) {
            const auto it = held.constFind(wanted.at(i));
            if (it == held.constEnd()) continue;
            free += it->size();
            held.erase(it);
        }
        return free >= size;
    }
};

PictureCache::PictureCache(qint64 byteLimit) : m_shared(std::make_shared<Shared>(byteLimit)) {}

PictureCache::~PictureCache()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->work.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void PictureCache::prefetch(const QStringList& paths)
{
    QStringList wanted;
    for (const QString& path : paths) {
        const QString full = QFileInfo(path).absoluteFilePath();
        if (!path.isEmpty() && !wanted.contains(full)) wanted << full;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->enabled) return;
        m_shared->wanted = wanted;
        m_shared->passed.clear();
        for (auto it = m_shared->held.begin(); it != m_shared->held.end();) {
            if (wanted.contains(it.key()))
                ++it;
            else
                it = m_shared->held.erase(it);
        }
    }
    if (!m_worker.joinable()) m_worker = std::thread([this] { runWorker(); });
    m_shared->work.notify_one();
}

void PictureCache::runWorker()
{
    // Decoding ahead must not take the processor from the window drawing the frame the
    // student sees now; a nice value of its own for this thread (Linux threads have one).
    setpriority(PRIO_PROCESS, gettid(), 10);
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.work.wait(lock, [&] { return s.stopping || !s.nextJob().isEmpty(); });
        if (s.stopping) return;
        const QString path = s.nextJob();
        s.decoding = path;
        lock.unlock();

        bool read = false;
        const QByteArray bytes = fileBytes(path, &read);
        const qint64 size = read ? bytes.size() + decodedSizeOf(bytes, path) : 0;

        lock.lock();
        const bool room = size > bytes.size() && s.wanted.contains(path) && s.makeRoom(path, size);
        if (room) s.reserved = size;
        lock.unlock();

        QImage image;
        if (room) image = decodePicture(bytes, path);

        lock.lock();
        s.reserved = 0;
        s.decoding.clear();
        if (!image.isNull() && s.wanted.contains(path) && !s.held.contains(path)) {
            s.held.insert(path, Held{bytes, image});
            ++s.counts.decodedAhead;
        } else {
            // Missing, broken, too large or no longer wanted: load() finds out on its own.
            s.passed.insert(path);
        }
        s.settled.notify_all();
    }
}

QImage PictureCache::load(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    Shared& s = *m_shared;
    Held ahead;
    bool found = false;
    {
        std::unique_lock lock(s.mutex);
        if (!s.enabled) {
            lock.unlock();
            return loadPicture(full);
        }
        // Half decoded is nearer done than starting again.
        s.settled.wait(lock, [&] { return s.decoding != full; });
        const auto it = s.held.constFind(full);
        if (it != s.held.constEnd()) {
            ahead = *it;
            found = true;
        } else {
            // Decoded here now; the worker must not start on it meanwhile.
            s.passed.insert(full);
        }
    }

    if (found && fileHolds(full, ahead.bytes)) {
        std::lock_guard lock(s.mutex);
        ++s.counts.usedAhead;
        return ahead.image;
    }
    // Not decoded ahead, or the file changed since: decoded now, from what is on disk now.
    bool read = false;
    const QByteArray bytes = fileBytes(full, &read);
    const QImage image = read && QFileInfo(full).isFile() ? decodePicture(bytes, full) : QImage();
    {
        std::lock_guard lock(s.mutex);
        s.held.remove(full);
        if (!image.isNull()) {
            ++s.counts.decodedOnDemand;
            const Held now{bytes, image};
            if (s.byteLimit - s.heldBytes() >= now.size()) s.held.insert(full, now);
        }
    }
    // A file that does not decode is left to loadPicture(), whose messages say why.
    return image.isNull() ? loadPicture(full) : image;
}

void PictureCache::setEnabled(bool on)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->enabled = on;
    if (!on) {
        m_shared->wanted.clear();
        m_shared->held.clear();
    }
}

bool PictureCache::isEnabled() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->enabled;
}

bool PictureCache::isIdle() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->decoding.isEmpty() && m_shared->nextJob().isEmpty();
}

void PictureCache::waitUntilIdle() const
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->settled.wait(lock, [&] { return m_shared->decoding.isEmpty() && m_shared->nextJob().isEmpty(); });
}

PictureCache::Counts PictureCache::counts() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->counts;
}

qint64 PictureCache::heldBytes() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->heldBytes();
}

} // namespace plat
