/*
 * Builds an ordered list of folders and takes the first one that holds the video. The sorted mount
 * points come before the program folder, so a copy on a medium wins over one beside the program.
 */
#include "videofile.h"

#include "files/paths.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace videofile {

QStringList removableMediaRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isReady()) continue;
        // The closing slash matters: "/mnt/disc" counts as a medium, "/mnt" itself does not.
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) ||
            root.startsWith(QLatin1String("/mnt/")))
            roots << root;
    }
    roots.sort(); // the same medium wins every time when two carry the video
    return roots;
}

QString locate(const QStringList& roots, const QString& programFolder)
{
    QStringList places = roots;
    places << programFolder;
    for (const QString& place : places) {
        const QString candidate = plat::storedPath(place, QString::fromLatin1(RelativePath));
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return {};
}

} // namespace videofile
