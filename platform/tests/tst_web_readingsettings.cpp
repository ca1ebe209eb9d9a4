// What the page views remember between runs: the page size steps, a stored size read back
// whatever the settings file holds, and the last page of a course folder, which never
// leads out of the folder.

#include "web/readingsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace plat;

class ReadingSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_work;

    // Opens the store by organization and application name. The raw-value tests depend on these
    // matching the names used by the functions under test; otherwise their entries would go
    // unseen.
    static QSettings settings()
    {
        return QSettings(QStringLiteral("courseware"), QCoreApplication::applicationName());
    }

    QString folder(const QString& name) const { return m_work.filePath(name); }

    // A failed QVERIFY here records the failure but returns from this helper alone, so the calling
    // test carries on.
    void writeFile(const QString& path)
    {
        // QFile creates no missing folders, so the parents must exist before the open.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // setPath() does not affect QSettings objects that already exist, so the redirection comes
        // before the first one is made. Both formats are redirected, which keeps a run away from
        // the user's own settings whichever is used.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        writeFile(folder("book/Og.mht"));
        writeFile(folder("book/html/Урок 1.htm"));
        writeFile(folder("other/secret.htm"));
        writeFile(folder("outside.htm"));
        QDir().mkpath(folder("book/pictures"));
        // The link's own path lies inside "book" and only its target is outside, so comparing path
        // text would not catch it.
        QVERIFY(QFile::link(folder("outside.htm"), folder("book/link.htm")));
        writeFile(folder("another book/Og.mht"));
    }

    // QtTest calls this before each data row too, so "nothing stored" really starts with no value.
    void init() { settings().clear(); }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("expected");
        QTest::newRow("as written, up") << 1.0 << 1 << 1.1;
        QTest::newRow("as written, down") << 1.0 << -1 << 0.9;
        QTest::newRow("between steps, up") << 1.2 << 1 << 1.25;
        QTest::newRow("between steps, down") << 1.2 << -1 << 1.1;
        // Counts as the 1.25 step despite the rounding error: a plain "first step greater than
        // current" would find 1.25 again on some values just below a step, and going up must reach
        // 1.5.
        QTest::newRow("a step read back as text") << 1.2500000001 << 1 << 1.5;
        QTest::newRow("largest stays") << 3.0 << 1 << 3.0;
        QTest::newRow("smallest stays") << 0.3 << -1 << 0.3;
        QTest::newRow("beyond the largest, down") << 7.0 << -1 << 3.0;
        QTest::newRow("below the smallest, up") << 0.1 << 1 << 0.3;
    }
    void zoomSteps()
    {
        QFETCH(double, current);
        QFETCH(int, direction);
        QFETCH(double, expected);
        QCOMPARE(nextZoom(current, direction), expected);
    }

    // Whatever the file holds (a person may edit it), the page gets a size it can show.
    void storedZoomReadBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("nothing stored") << QString() << 1.0;
        QTest::newRow("a step") << "1.25" << 1.25;
        QTest::newRow("not a number") << "крупно" << 1.0;
        // "inf" and "nan" convert to double successfully, so a check of the conversion alone would
        // let them through. Infinity gives the default 1.0, not the upper limit that the finite 40
        // gets.
        QTest::newRow("infinite") << "inf" << 1.0;
        QTest::newRow("not a number at all") << "nan" << 1.0;
        QTest::newRow("too large") << "40" << LargestZoom;
        QTest::newRow("negative") << "-2" << SmallestZoom;
        QTest::newRow("zero") << "0" << SmallestZoom;
    }
    void storedZoomReadBack()
    {
        QFETCH(QString, stored);
        QFETCH(double, expected);
        // The null string of the first row means that no key is written, which differs from
        // storing an empty value.
        if (!stored.isNull()) settings().setValue("pageZoom", stored);
        QCOMPARE(rememberedZoom(), expected);
    }

    void zoomRoundTrip()
    {
        rememberZoom(1.75);
        QCOMPARE(rememberedZoom(), 1.75);
        // 1.0 is also the answer when nothing is stored, so it is tested after 1.75 to show that
        // the older value was replaced.
        rememberZoom(1.0);
        QCOMPARE(rememberedZoom(), 1.0);
    }

    // A page remembered for a folder, then looked up for the folder given.
    void lastPage_data()
    {
        QTest::addColumn<QString>(
            "remembered"); // full path given to rememberPage, relative to the work folder
        QTest::addColumn<QString>("lookedUpIn");
        QTest::addColumn<QString>("expected"); // relative to the work folder, empty for none
        QTest::newRow("page of the folder") << "book/Og.mht"
                                            << "book"
                                            << "book/Og.mht";
        QTest::newRow("page in a sub-folder, Russian name") << "book/html/Урок 1.htm"
                                                            << "book"
                                                            << "book/html/Урок 1.htm";
        QTest::newRow("folder named with a slash at the end") << "book/Og.mht"
                                                              << "book/"
                                                              << "book/Og.mht";
        // "another book" has an Og.mht as well, so a name remembered without regard to its folder
        // would wrongly find a page here.
        QTest::newRow("another folder has its own") << "book/Og.mht"
                                                    << "another book" << QString();
        QTest::newRow("page outside the folder is not remembered") << "other/secret.htm"
                                                                   << "book" << QString();
        QTest::newRow("link leading out of the folder") << "book/link.htm"
                                                        << "book" << QString();
        QTest::newRow("a folder in place of the page") << "book/pictures"
                                                       << "book" << QString();
    }
    void lastPage()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, lookedUpIn);
        QFETCH(QString, expected);
        rememberPage(folder("book"), folder(remembered));
        // An empty page must neither create an entry for this folder nor disturb the one just made
        // for "book".
        rememberPage(folder("another book"), QString());
        const QString found = rememberedPage(folder(lookedUpIn));
        // folder() turns an empty name into the work folder's path, so "none" needs a separate
        // case.
        QCOMPARE(found, expected.isEmpty() ? QString() : folder(expected));
    }

    // A page outside the folder leaves the one remembered before it.
    void pageOutsideKeepsThePageBefore()
    {
        rememberPage(folder("book"), folder("book/Og.mht"));
        rememberPage(folder("book"), folder("other/secret.htm"));
        rememberPage(folder("book"), QStringLiteral("/nonexistent/page.htm"));
        QCOMPARE(rememberedPage(folder("book")), folder("book/Og.mht"));
    }

    // What the settings file holds for a folder, as a person could have edited it.
    void storedPageReadBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page") << "Og.mht"
                              << "book/Og.mht";
        QTest::newRow("climbing out") << "../other/secret.htm" << QString();
        // What counts is where the path ends up: this one climbs out but resolves to a page inside
        // "book", so it is accepted.
        QTest::newRow("climbing out and back") << "../book/Og.mht"
                                               << "book/Og.mht";
        QTest::newRow("full path elsewhere") << folder("other/secret.htm") << QString();
        QTest::newRow("gone since") << "Gl1.mht" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void storedPageReadBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QSettings s = settings();
        s.beginGroup("lastPages");
        // QSettings treats a slash in a key as a group separator; percent-encoding turns it into
        // %2F, so the whole folder path stays one key.
        s.setValue(QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(folder("book")))), stored);
        s.sync();
        const QString found = rememberedPage(folder("book"));
        // Canonical paths are compared because the page found may still contain "..", as in the
        // climbing row.
        QCOMPARE(found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath(),
                 expected.isEmpty() ? QString() : QFileInfo(folder(expected)).canonicalFilePath());
    }

    void pageGoneSinceIsForgotten()
    {
        // Uses a page of its own because the test deletes it, and other tests need Og.mht.
        writeFile(folder("book/Gl2.mht"));
        rememberPage(folder("book"), folder("book/Gl2.mht"));
        QCOMPARE(rememberedPage(folder("book")), folder("book/Gl2.mht"));
        QVERIFY(QFile::remove(folder("book/Gl2.mht")));
        QCOMPARE(rememberedPage(folder("book")), QString());
    }
};

// Creates a QCoreApplication, so no display is needed, and supplies the application name used by
// settings().
QTEST_GUILESS_MAIN(ReadingSettingsTest)
#include "tst_web_readingsettings.moc"
