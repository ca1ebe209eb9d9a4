#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace plat {

// Pictures decoded ahead of time on a worker thread of their own, for a program that
// knows which pictures it may show next (the lesson: those of the frames the next answer
// can lead to). A 1080p JPEG takes longer to decode than the rest of a frame takes to
// show; decoded while the student reads, it is on screen as soon as it is asked for.
//
// What load() gives is always what loadPicture() would give now. A picture decoded ahead
// is used only when its file still holds, byte for byte, what was decoded: the file is
// read again and compared at use time (a read from the page cache, far cheaper than a
// decode), so a picture replaced on disk since, however quickly and with whatever time
// stamps, is decoded again. Nothing is reported ahead of time: a missing or broken file
// gives loadPicture()'s own error when it is asked for, never when it is prefetched.
//
// Memory is bounded by byteLimit: the decoded pictures and the file bytes kept to compare
// them with. Pictures are decoded in the order prefetch() names them, so what does not
// fit is what is least likely to be shown; what is no longer named is let go.
class PictureCache
{
public:
    // Three 1080p pictures (8 MB each decoded) with their files: a frame's right, wrong
    // and remedial frames.
    static constexpr qint64 DefaultByteLimit = 32 * 1024 * 1024;

    explicit PictureCache(qint64 byteLimit = DefaultByteLimit);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The pictures that may be asked for next, most likely first. Those not yet held are
    // decoded in this order on the worker; held pictures not named are let go (one being
    // decoded is dropped when it is done).
    void prefetch(const QStringList& paths);
    // The picture at path as loadPicture(path) gives it now, and its errors. A picture
    // decoded here on the spot is kept for a prefetch() that names it again (a frame shown
    // once more after a wrong answer).
    QImage load(const QString& path);

    // Off, prefetch() keeps nothing and load() is loadPicture(): the measure to compare
    // prefetching with.
    void setEnabled(bool on);
    bool isEnabled() const;

    // Whether the worker has nothing left to decode of what prefetch() named.
    bool isIdle() const;
    // Returns once the worker is idle.
    void waitUntilIdle() const;

    struct Counts
    {
        int decodedAhead = 0;    // by the worker
        int usedAhead = 0;       // given out by load() as decoded ahead
        int decodedOnDemand = 0; // by load(), the file not decoded ahead or changed since
    };
    Counts counts() const;
    // Decoded pictures and file bytes held now.
    qint64 heldBytes() const;

private:
    struct Shared;
    void runWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace plat
