// The address rule for pages: the name expanded against the current directory, and on a
// connected network drive the universal name instead of the drive letter. The network
// drive is played by a lookup that knows one mapped drive.

#include "fixture.h"
#include "pagepath.h"

#include <QDir>
#include <QtTest>

namespace {

// Drive Z: is the share \\school\books; every other drive is local.
std::optional<QString> networkDriveZ(const QString& fullPath)
{
    if (fullPath.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        return QStringLiteral("\\\\school\\books") + fullPath.mid(2);
    return std::nullopt;
}

} // namespace

class TestPagePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("currentDir");
        QTest::addColumn<QString>("address");
        QTest::newRow("local folder") << "Gl1.mht"
                                      << "/home/ученик/книга"
                                      << "/home/ученик/книга/Gl1.mht";
        QTest::newRow("dot parts") << "./sub/../Gla5-1.mht"
                                   << "/srv/book/"
                                   << "/srv/book/Gla5-1.mht";
        QTest::newRow("local drive") << "K1.mht"
                                     << "C:\\Книга"
                                     << "C:\\Книга\\K1.mht";
        QTest::newRow("network drive") << "Gl12.mht"
                                       << "Z:\\Учебники\\Velnoras"
                                       << "\\\\school\\books\\Учебники\\Velnoras\\Gl12.mht";
        QTest::newRow("network drive, lower case") << "s1.mht"
                                                   << "z:\\курс"
                                                   << "\\\\school\\books\\курс\\s1.mht";
        QTest::newRow("network drive root") << "Og.mht"
                                            << "Z:\\"
                                            << "\\\\school\\books\\Og.mht";
        QTest::newRow("network drive, parent folder") << "..\\Test.html"
                                                      << "Z:\\курс\\глава"
                                                      << "\\\\school\\books\\курс\\Test.html";
        QTest::newRow("universal folder passes") << "W1.mht"
                                                 << "\\\\school\\books\\курс"
                                                 << "\\\\school\\books\\курс\\W1.mht";
    }

    void resolve()
    {
        QFETCH(QString, name);
        QFETCH(QString, currentDir);
        QFETCH(QString, address);
        QCOMPARE(pagepath::resolve(name, currentDir, networkDriveZ), address);
    }

    // The program's own rule reads the current directory at the moment of the command and
    // uses the installed lookup; a path without a drive letter never asks it.
    void resolvePagePathUsesCurrentDirectory()
    {
        PageBookFixture fx;
        QString asked;
        pagepath::setNetworkNameLookup([&](const QString& path) -> std::optional<QString> {
            asked = path;
            return QStringLiteral("\\\\never\\used");
        });
        const QString previous = QDir::currentPath();
        QDir::setCurrent(fx.folder());
        const QString address = pagepath::addressFor("Gla5-2.mht");
        QDir::setCurrent(previous);
        pagepath::setNetworkNameLookup({});

        QCOMPARE(address, fx.path("Gla5-2.mht"));
        QVERIFY(asked.isEmpty());
    }
};

WEB_WINDOWS_TEST_MAIN(TestPagePath)
#include "tst_pagepath.moc"
