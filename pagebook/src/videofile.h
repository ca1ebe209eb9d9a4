#pragma once

#include <QString>
#include <QStringList>

// The book's video has a fixed place on a removable disc: "D:\Dizezudaver\Ruzudizedod.avi".
// Here it is looked for as Dizezudaver/Ruzudizedod.avi, letter case ignored, at the top of
// every mounted removable medium and then in the program folder.
namespace videofile {

inline constexpr char DesignedPath[] = "D:\\Dizezudaver\\Ruzudizedod.avi";
inline constexpr char RelativePath[] = "Dizezudaver\\Ruzudizedod.avi";

// The tops of the mounted removable media: what the desktop mounts under /media and
// /run/media, and what is mounted by hand under /mnt.
QStringList removableMediaRoots();

// The first existing video file under the roots, then under the program folder; empty when
// there is none.
QString locate(const QStringList& roots, const QString& programFolder);

} // namespace videofile
