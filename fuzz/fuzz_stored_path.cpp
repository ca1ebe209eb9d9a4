// A file name stored in a course file ("sub\pic.jpg"), joined to the course folder.

#include "files/paths.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A course folder with entries in mixed case, and a file beside it that no stored name
// may reach.
struct Course
{
    QTemporaryDir root;
    QString folder;

    Course()
    {
        folder = root.filePath(QStringLiteral("course"));
        for (const char* dir : {"course/Jpg", "course/html/Глава", "course/Sub/sub"})
            QDir().mkpath(root.filePath(QString::fromUtf8(dir)));
        for (const char* file : {"course/Jpg/Pic.JPG", "course/html/Урок 1.htm", "course/html/Глава/a.htm",
                                 "course/Sub/sub/x.wav", "outside.txt"}) {
            QFile f(root.filePath(QString::fromUtf8(file)));
            f.open(QIODevice::WriteOnly);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Course course;
    const QString name = QString::fromUtf8(fuzzcheck::bytes(data, size));
    const QString path = plat::storedPath(course.folder, name);

    // A stored name leads to the folder or something inside it, never out of it.
    const QString clean = QDir::cleanPath(path);
    FUZZ_CHECK(clean == course.folder || clean.startsWith(course.folder + u'/'), name, path);
    return 0;
}
