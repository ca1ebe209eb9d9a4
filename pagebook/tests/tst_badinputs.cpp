// Bad inputs: each row damages the start page or the picture of a book folder, makes the
// page book's windows as the program does, and checks what the boxes and the page area
// say and that no file of the folder changed, appeared or went. The rows are the page
// book's part of the table in docs/decisions.md.
#include "cataloguewindow.h"
#include "fixture.h"
#include "picturewindow.h"
#include "program.h"

#include "tests/badinputs.h"
#include "web/webview.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtEndian>
#include <QtTest>

#include <functional>

using Damage = std::function<void(PageBookFixture&)>;
Q_DECLARE_METATYPE(Damage)

namespace {

constexpr int LoadTimeout = 30000;

// The text the page area shows now, read in a script world of our own.
QString shownText(const CatalogueWindow& catalogue)
{
    QWebEngineView* engine = catalogue.pageView()->engine();
    if (!engine) return {};
    QString text;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // only against a view that never answers
    engine->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                  QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                                      text = value.toString();
                                      loop.quit();
                                  });
    loop.exec();
    return text;
}

QString startPage()
{
    return QStringLiteral("Doc1.mht");
}

// A bitmap header claiming 60,000 × 60,000 pixels (10 GB), with no pixels after it.
QByteArray endlessBitmap()
{
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    const auto put = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, 60000);
    put(22, 60000);
    qToLittleEndian(quint16(1), header.data() + 26);
    qToLittleEndian(quint16(24), header.data() + 28);
    return header;
}

} // namespace

class BadInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badInput_data();
    void badInput();
};

void BadInputsTest::badInput_data()
{
    QTest::addColumn<Damage>("damage");
    // The boxes shown at start-up, in order: «…» stands for what lies between, {dir} for
    // the folder.
    QTest::addColumn<QStringList>("said");
    // What the page area shows for the start page, as given as the boxes are.
    QTest::addColumn<QString>("page");

    const QString notAnArchive =
        QStringLiteral("Страница не открыта\n\nФайл {dir}/Doc1.mht не является веб-архивом: …");

    QTest::newRow("Doc1.mht missing")
        << Damage([](PageBookFixture& fx) { QFile::remove(fx.path(startPage())); })
        << QStringList{"Не найдена страница учебника: {dir}/Doc1.mht"}
        << QStringLiteral("Страница учебника не открылась\n\nНе найдена страница "
                          "учебника: {dir}/Doc1.mht…");
    QTest::newRow("Doc1.mht empty") << Damage([](PageBookFixture& fx) { fx.writeFile(startPage(), {}); })
                                    << QStringList() << notAnArchive;
    QTest::newRow("Doc1.mht random bytes")
        << Damage([](PageBookFixture& fx) { fx.writeFile(startPage(), badinputs::randomBytes(20000)); })
        << QStringList() << notAnArchive;
    QTest::newRow("Doc1.mht truncated") << Damage([](PageBookFixture& fx) {
        badinputs::truncateFile(fx.path(startPage()), QFileInfo(fx.path(startPage())).size() / 2);
    }) << QStringList() << QStringLiteral("Начало");
    QTest::newRow("Doc1.mht of 50 MB") << Damage([](PageBookFixture& fx) {
        QFile file(fx.path(startPage()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(50ll << 20));
    }) << QStringList() << notAnArchive;
    QTest::newRow("run.bmp random bytes")
        << Damage([](PageBookFixture& fx) { fx.writeFile("run.bmp", badinputs::randomBytes(20000)); })
        << QStringList{"Не удалось прочитать рисунок: {dir}/run.bmp (…)"} << QStringLiteral("Начало");
    QTest::newRow("run.bmp of 60000 × 60000 pixels")
        << Damage([](PageBookFixture& fx) { fx.writeFile("run.bmp", endlessBitmap()); })
        << QStringList{"Не удалось прочитать рисунок: {dir}/run.bmp (…)"} << QStringLiteral("Начало");
    QTest::newRow("run.bmp missing") << Damage([](PageBookFixture& fx) { QFile::remove(fx.path("run.bmp")); })
                                     << QStringList{"Не найден файл рисунка: {dir}/run.bmp"}
                                     << QStringLiteral("Начало");
}

void BadInputsTest::badInput()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, said);
    QFETCH(QString, page);

    PageBookFixture fx;
    fx.writeVideo();
    damage(fx);
    const auto before = badinputs::folderState(fx.folder());

    fx.start();
    CatalogueWindow& catalogue = fx.program().catalogueWindow();
    const QString expectedPage = QString(page).replace(QLatin1String("{dir}"), fx.folder());
    QString shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown = shownText(catalogue).trimmed()).isEmpty(), LoadTimeout);
    QVERIFY2(badinputs::saysAsGiven(shown, expectedPage), qPrintable(shown));

    QStringList given;
    for (const QString& s : std::as_const(said))
        given << QString(s).replace(QLatin1String("{dir}"), fx.folder());
    QVERIFY2(badinputs::saidAsGiven(fx.messages, given), badinputs::bothSaid(fx.messages, given));
    QCOMPARE(badinputs::changes(before, badinputs::folderState(fx.folder())), QString());
}

WEB_WINDOWS_TEST_MAIN(BadInputsTest)
#include "tst_badinputs.moc"
