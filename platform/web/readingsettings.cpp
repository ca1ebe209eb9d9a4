/*
 * Keeps the zoom factor and each course folder's last page in the program's settings, and works
 * out the next zoom step. Pages are stored relative to their folder under an encoded folder key.
 * Both writing and reading compare canonical paths, so a link or ".." cannot carry a page out of
 * its folder.
 */
#include "web/readingsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <array>
#include <cmath>

namespace plat {

namespace {

// Must stay in ascending order, with SmallestZoom and LargestZoom as its ends: nextZoom() takes
// the first step it meets beyond the current factor.
constexpr std::array ZoomSteps{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Steps read back from the settings file as text differ in their last digits.
constexpr double ZoomTolerance = 0.001;

const QString ZoomKey = QStringLiteral("pageZoom");
const QString PagesGroup = QStringLiteral("lastPages");

// The application name is part of the location and is read at each call, so it has to be set
// before the first use.
QSettings programSettings()
{
    return QSettings(QStringLiteral("courseware"), QCoreApplication::applicationName());
}

// The folder as a key of its own: the settings take a slash for a group.
QString folderKey(const QString& courseFolder)
{
    // Cleaned but not resolved: "/c/x/../bio" and "/c/bio" share the key "%2Fc%2Fbio", while a
    // link to the folder gets a key of its own.
    const QString folder = QDir::cleanPath(QDir(courseFolder).absolutePath());
    return QString::fromLatin1(QUrl::toPercentEncoding(folder));
}

// The closing slash keeps "/c/bio" from matching "/c/biology/a.html" as a prefix. A folder that
// does not exist gives an empty string.
QString canonicalFolder(const QString& courseFolder)
{
    const QString canonical = QFileInfo(courseFolder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

} // namespace

// A factor between steps moves to its neighbour: 1.2 goes up to 1.25 or down to 1.1. The tolerance
// keeps a stored 1.0999999 from "stepping" up to 1.1.
double nextZoom(double current, int direction)
{
    if (direction > 0) {
        for (double step : ZoomSteps)
            if (step > current + ZoomTolerance) return step;
        return LargestZoom;
    }
    for (auto step = ZoomSteps.rbegin(); step != ZoomSteps.rend(); ++step)
        if (*step < current - ZoomTolerance) return *step;
    return SmallestZoom;
}

double rememberedZoom()
{
    bool ok = false;
    const double stored = programSettings().value(ZoomKey).toString().toDouble(&ok);
    // Text such as "nan" or "inf" parses as a number, so it is turned away separately; a stored 5
    // becomes 3.0 below.
    if (!ok || !std::isfinite(stored)) return 1.0;
    return qBound(SmallestZoom, stored, LargestZoom);
}

void rememberZoom(double factor)
{
    QSettings settings = programSettings();
    const double kept = qBound(SmallestZoom, factor, LargestZoom);
    // The contains() test matters for 1.0: it equals the default, so without the test a first
    // choice of 1.0 would not be written.
    if (std::abs(settings.value(ZoomKey, 1.0).toDouble() - kept) > ZoomTolerance ||
        !settings.contains(ZoomKey))
        settings.setValue(ZoomKey, kept);
}

QString rememberedPage(const QString& courseFolder)
{
    QSettings settings = programSettings();
    settings.beginGroup(PagesGroup);
    const QString stored = settings.value(folderKey(courseFolder)).toString();
    const QString folder = canonicalFolder(courseFolder);
    // An absolute path is refused here because filePath() would return it unchanged, ignoring the
    // course folder.
    if (stored.isEmpty() || folder.isEmpty() || QDir::isAbsolutePath(stored)) return {};
    const QFileInfo page(QDir(courseFolder).filePath(stored));
    // Followed to the end, links and ".." included, it must still lie in the folder.
    const QString canonical = page.canonicalFilePath();
    if (!page.isFile() || !canonical.startsWith(folder)) return {};
    return page.absoluteFilePath();
}

void rememberPage(const QString& courseFolder, const QString& page)
{
    const QString folder = canonicalFolder(courseFolder);
    const QString canonical = QFileInfo(page).canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder)) return;
    // The folder's own slash is cut off too: "/c/bio/ch1/a.html" in "/c/bio/" leaves "ch1/a.html",
    // the form rememberedPage() expects.
    const QString relative = canonical.mid(folder.size());
    QSettings settings = programSettings();
    settings.beginGroup(PagesGroup);
    // Written only when it changes: every page shown passes here.
    const QString key = folderKey(courseFolder);
    if (settings.value(key).toString() != relative) settings.setValue(key, relative);
}

} // namespace plat
