// Expiry at a glance: which medicines are marked expired or expiring (the boundaries of
// today and of the warning days, blanks, dates with a time, texts that are no date), the
// grid's colours, the filter of those medicines on a register read whole and read by
// pages, on the file and on the server alike, the days set in the settings window, and
// the list taken out of the program: the CSV file and the printout.
#include "fixture.h"

#include "demoregister.h"
#include "expirycelldelegate.h"
#include "expirymarks.h"
#include "expiryrule.h"
#include "expirysettingswindow.h"
#include "listoutput.h"
#include "medicinecsv.h"
#include "medicinedata.h"
#include "medicinelistprint.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"
#include "shownmedicines.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"

#include <QAction>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

using Command = MedicineListWindow::Command;
using Mark = ExpiryRule::Mark;

Q_DECLARE_METATYPE(ExpiryRule::Mark)

namespace {

// Records the texts painted on it: what a page of the printout says.
class TextRecorder : public QPaintDevice
{
public:
    QStringList texts() const { return m_engine.texts; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 2000; // an A4 page's printable area at 300 dots per inch, roughly
        case PdmHeight:
            return 2800;
        case PdmWidthMM:
            return 170;
        case PdmHeightMM:
            return 237;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }
        QStringList texts;
    };
    mutable Engine m_engine;
};

QVariantMap medicine(const QString& name, const QString& latin, int group, int maker, const QVariant& expires)
{
    return QVariantMap{{"nazvanie", name},
                       {"latinskoenazvanie", latin},
                       {"gruppa", group},
                       {"proizvoditel", maker},
                       {"dataizg", QStringLiteral("2020-01-15")},
                       {"srokgodnosti", expires}};
}

QString iso(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

// Seven medicines around today and the default ninety days: four marked, three not.
QList<QVariantMap> medicinesAroundToday()
{
    const QDate today = QDate::currentDate();
    return {
        medicine("Просрочен", "Exspiravit", 1, 1, iso(today.addDays(-1))),
        medicine("Сегодня", "Hodie; \"cito\"", 1, 2, iso(today)),
        medicine("Предел", "Terminus", 2, 3, iso(today.addDays(90))),
        medicine("После предела", "Post terminum", 2, 1, iso(today.addDays(91))),
        medicine("Без срока", "Sine termino", 3, 1, QVariant()),
        medicine("Пустой срок", "Vacuum", 3, 1, QVariant()), // given an empty text below
        medicine("Со временем", "Cum hora", 1, 3, iso(today.addDays(90)) + QStringLiteral("T23:59:00")),
    };
}

void startAroundToday(MedFixture& fx)
{
    fx.writeRegister(medicinesAroundToday());
    // Another tool's empty text, which the store orders before every date.
    fx.execute(QStringLiteral("UPDATE lekarstva SET srokgodnosti = '' WHERE nazvanie = 'Пустой срок'"));
    fx.start();
}

// The marks of the rows the grid shows, top to bottom, as its delegate sees them.
QList<Mark> gridMarks(const MedFixture& fx, const ExpiryRule& rule)
{
    const QAbstractItemModel* model = fx.program().medicineList().grid()->model();
    QList<Mark> marks;
    for (int r = 0; r < model->rowCount(); ++r)
        marks << ExpiryCellDelegate::markOf(model->index(r, 0), rule);
    return marks;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExpiryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The days set here never reach the person's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QStringLiteral("courseware"), QStringLiteral("medstock")).clear();
    }
    void cleanup()
    {
        QSettings(QStringLiteral("courseware"), QStringLiteral("medstock")).clear();
        listoutput::setSavePathHook({});
        listoutput::setPrintHook({});
    }

    void markOfADate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Mark>("mark");
        const QDate today(2027, 1, 2);
        QTest::newRow("blank") << today << 90 << QVariant() << Mark::None;
        QTest::newRow("empty text") << today << 90 << QVariant(QString("")) << Mark::None;
        QTest::newRow("long ago") << today << 90 << QVariant("1999-12-31") << Mark::Expired;
        QTest::newRow("yesterday") << today << 90 << QVariant("2027-01-01") << Mark::Expired;
        QTest::newRow("yesterday, late") << today << 90 << QVariant("2027-01-01T23:59:59") << Mark::Expired;
        QTest::newRow("today") << today << 90 << QVariant("2027-01-02") << Mark::Expiring;
        QTest::newRow("today, at midnight")
            << today << 90 << QVariant("2027-01-02T00:00:00") << Mark::Expiring;
        QTest::newRow("last warning day") << today << 90 << QVariant("2027-04-02") << Mark::Expiring;
        QTest::newRow("last warning day, late")
            << today << 90 << QVariant("2027-04-02T23:59") << Mark::Expiring;
        QTest::newRow("day after the warning") << today << 90 << QVariant("2027-04-03") << Mark::None;
        QTest::newRow("years ahead") << today << 90 << QVariant("2031-06-30") << Mark::None;
        QTest::newRow("no warning days: today") << today << 0 << QVariant("2027-01-02") << Mark::Expiring;
        QTest::newRow("no warning days: tomorrow") << today << 0 << QVariant("2027-01-03") << Mark::None;
        QTest::newRow("over a leap day")
            << QDate(2028, 2, 28) << 1 << QVariant("2028-02-29") << Mark::Expiring;
        QTest::newRow("after a leap day") << QDate(2028, 2, 28) << 1 << QVariant("2028-03-01") << Mark::None;
        QTest::newRow("over the year's end")
            << QDate(2026, 12, 31) << 1 << QVariant("2027-01-01") << Mark::Expiring;
        // Texts that are no ISO date fall where the store sorts them, as the filter reads them.
        QTest::newRow("letters") << today << 90 << QVariant("не указан") << Mark::None;
        QTest::newRow("Russian order of a past day")
            << today << 90 << QVariant("20.04.2008") << Mark::Expired;
    }
    void markOfADate()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QVariant, stored);
        QFETCH(Mark, mark);
        QCOMPARE(ExpiryRule(today, days).markOf(stored), mark);
    }

    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Парацетамол"
                               << "Парацетамол";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma stays plain") << "Vitaminum C, 50 mg"
                                           << "Vitaminum C, 50 mg";
        QTest::newRow("separator") << "Hodie; cito"
                                   << "\"Hodie; cito\"";
        QTest::newRow("quotes doubled") << "Завод \"Медиплант\""
                                        << "\"Завод \"\"Медиплант\"\"\"";
        QTest::newRow("line break") << "две\nстроки"
                                    << "\"две\nстроки\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("space before") << " Аспирин"
                                      << "\" Аспирин\"";
        QTest::newRow("space after") << "Аспирин "
                                     << "\"Аспирин \"";
    }
    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(medicinecsv::field(text), field);
        // A line of two: the separator between them, CR LF after.
        QCOMPARE(medicinecsv::line({text, QStringLiteral("x")}), field + QStringLiteral(";x\r\n"));
    }

    // The filter shows exactly the medicines the grid marks, says so, and goes back; the
    // grid's marks match the rule for the rows it shows.
    void filterOfExpiringMedicines()
    {
        MedFixture fx;
        startAroundToday(fx);
        MedicineListWindow& list = fx.program().medicineList();
        const ExpiryRule rule = list.expiryMarks()->rule();
        QCOMPARE(rule.warningDays(), ExpiryRule::DefaultWarningDays);
        fx.chooseFromMenu(Command::SortByName);
        QCOMPARE(fx.gridColumn(0), QStringList({"Без срока", "После предела", "Предел", "Просрочен",
                                                "Пустой срок", "Сегодня", "Со временем"}));
        QCOMPARE(gridMarks(fx, rule), QList<Mark>({Mark::None, Mark::None, Mark::Expiring, Mark::Expired,
                                                   Mark::None, Mark::Expiring, Mark::Expiring}));
        QVERIFY(!list.action(Command::ExpiringOnly)->isChecked());

        fx.chooseFromMenu(Command::ExpiringOnly);
        QCOMPARE(fx.gridColumn(0), QStringList({"Предел", "Просрочен", "Сегодня", "Со временем"}));
        QCOMPARE(gridMarks(fx, rule),
                 QList<Mark>({Mark::Expiring, Mark::Expired, Mark::Expiring, Mark::Expiring}));
        QVERIFY(list.action(Command::ExpiringOnly)->isChecked());
        const QString lastDay = rule.lastWarningDay().toString(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(list.statusText(),
                 QStringLiteral("Показано лекарств: 4 — выборка: просроченные и истекающие до "
                                "%1 включительно")
                     .arg(lastDay));
        // The sort works within the filter.
        fx.chooseFromMenu(Command::SortByExpiry);
        QCOMPARE(fx.gridColumn(0), QStringList({"Просрочен", "Сегодня", "Предел", "Со временем"}));
        QCOMPARE(fx.gridColumn(4).first(), iso(QDate::currentDate().addDays(-1)));

        // And back.
        fx.chooseFromMenu(Command::ExpiringOnly);
        QCOMPARE(fx.gridColumn(0).size(), 7);
        QVERIFY(!list.action(Command::ExpiringOnly)->isChecked());
        QVERIFY(list.statusText().endsWith(QStringLiteral("— все")));

        // Another choice replaces it, as two choices of «Выборка» never combine; «Показать
        // все» ends it.
        fx.chooseFromMenu(Command::ExpiringOnly);
        fx.medicines()->setFilter(medstore::medicine::Group, 2);
        QVERIFY(!list.action(Command::ExpiringOnly)->isChecked());
        QCOMPARE(fx.gridColumn(0), QStringList({"Предел", "После предела"}));
        fx.chooseFromMenu(Command::ExpiringOnly);
        QCOMPARE(fx.gridColumn(0).size(), 4);
        fx.chooseFromMenu(Command::ShowAll);
        QCOMPARE(fx.gridColumn(0).size(), 7);
        QVERIFY(!list.action(Command::ExpiringOnly)->isChecked());

        // A medicine stored with a date that leaves the filter leaves the list.
        fx.chooseFromMenu(Command::ExpiringOnly);
        QVERIFY(fx.medicines()->locate(medstore::medicine::Name, QStringLiteral("Сегодня")));
        fx.medicines()->setValue(medstore::medicine::Expiry, iso(QDate::currentDate().addYears(2)));
        fx.medicines()->post();
        QCOMPARE(fx.gridColumn(0), QStringList({"Просрочен", "Предел", "Со временем"}));
        QCOMPARE(list.statusText().left(21), QStringLiteral("Показано лекарств: 3 "));
    }

    // The days set in «Срок годности…» are in force at once, filter included, and at the
    // next start.
    void warningDaysFromTheSettingsWindow()
    {
        MedFixture fx;
        startAroundToday(fx);
        MedicineListWindow& list = fx.program().medicineList();
        fx.chooseFromMenu(Command::ExpiringOnly);
        QCOMPARE(fx.gridColumn(0).size(), 4);

        ExpirySettingsWindow& window = fx.program().expirySettingsWindow();
        fx.chooseFromMenu(Command::ExpirySettings);
        QVERIFY(window.isVisible());
        QCOMPARE(window.daysBox()->value(), 90);
        window.daysBox()->setValue(91);
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(list.expiryMarks()->warningDays(), 91);
        QCOMPARE(fx.gridColumn(0).size(), 5); // «После предела» now falls within the days
        QVERIFY(list.statusText().contains(QDate::currentDate().addDays(91).toString("dd.MM.yyyy")));

        // Closed without «ОК», nothing changes.
        fx.chooseFromMenu(Command::ExpirySettings);
        window.daysBox()->setValue(5);
        window.close();
        QCOMPARE(list.expiryMarks()->warningDays(), 91);

        fx.restart();
        QCOMPARE(fx.program().medicineList().expiryMarks()->warningDays(), 91);
        QCOMPARE(gridMarks(fx, fx.program().medicineList().expiryMarks()->rule()).count(Mark::Expiring), 4);
    }

    // The colours: a marked row in its light colour, the selected line in the selection's
    // colour with the mark's strip at its foot, an unmarked row in the grid's own.
    void gridColours()
    {
        MedFixture fx;
        startAroundToday(fx);
        MedicineListWindow& list = fx.program().medicineList();
        fx.chooseFromMenu(Command::SortByName);
        list.resize(900, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        plat::DBGrid* grid = list.grid();
        QVERIFY(fx.medicines()->locate(medstore::medicine::Name, QStringLiteral("Без срока")));
        QApplication::processEvents();
        const QImage shot = grid->viewport()->grab().toImage();
        const auto pixel = [&](int row, int dy) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            return QColor(shot.pixel(cell.right() - 4, dy >= 0 ? cell.top() + dy : cell.bottom() + dy + 1));
        };
        // Rows by name: 2 Предел (expiring), 3 Просрочен (expired), 1 После предела (none).
        QCOMPARE(pixel(2, 4), ExpiryMarks::background(Mark::Expiring));
        QCOMPARE(pixel(3, 4), ExpiryMarks::background(Mark::Expired));
        QCOMPARE(pixel(1, 4), grid->palette().color(QPalette::Base));

        // The selected line, on a marked row.
        QVERIFY(fx.medicines()->locate(medstore::medicine::Name, QStringLiteral("Просрочен")));
        QApplication::processEvents();
        const QImage selected = grid->viewport()->grab().toImage();
        const QRect cell = grid->visualRect(grid->model()->index(3, 0));
        // The style shades its selection a little; near the highlight, far from the mark.
        const QColor selection(selected.pixel(cell.right() - 4, cell.top() + 4));
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY2(std::abs(selection.red() - highlight.red()) < 16 &&
                     std::abs(selection.green() - highlight.green()) < 16 &&
                     std::abs(selection.blue() - highlight.blue()) < 16,
                 qPrintable(selection.name()));
        QCOMPARE(QColor(selected.pixel(cell.right() - 4, cell.bottom() - 1)),
                 ExpiryMarks::strip(Mark::Expired));
    }

    // A register read by pages: the filter and its order, counted and read from the store,
    // are those the store itself gives.
    void filterOfAPagedRegister()
    {
        MedFixture fx;
        fx.writeRegister({}, {}, {});
        demoregister::fillRegister(*fx.connect(), 3000, 11);
        fx.start();
        plat::Dataset* medicines = fx.medicines();
        QVERIFY(medicines->isPaged());
        const ExpiryRule rule = fx.program().medicineList().expiryMarks()->rule();
        const QString bound = rule.filterBound();
        const QString nulls = MedFixture::onServer() ? QStringLiteral(" NULLS FIRST") : QString();
        for (const auto& [command, order] :
             {std::pair{Command::SortByName, QStringLiteral("nazvanie_key")},
              std::pair{Command::SortByExpiry, QStringLiteral("srokgodnosti")}}) {
            fx.chooseFromMenu(command);
            if (!medicines->filtersBelow()) fx.chooseFromMenu(Command::ExpiringOnly);
            const QStringList expected = fx.storedColumn(
                QStringLiteral("SELECT id FROM lekarstva WHERE srokgodnosti < '%1' AND srokgodnosti <> '' "
                               "ORDER BY %2%3, id")
                    .arg(bound, order, nulls));
            QVERIFY(expected.size() > 1000); // still read by pages
            QVERIFY(expected.size() < 3000);
            QCOMPARE(medicines->recordCount(), expected.size());
            QStringList shown;
            for (int i = 0; i < medicines->recordCount(); ++i) {
                shown << medicines->valueAt(i, medstore::Id).toString();
                QCOMPARE_NE(rule.markOf(medicines->valueAt(i, medstore::medicine::Expiry)), Mark::None);
            }
            QCOMPARE(shown, expected);
            medicines->last();
            QCOMPARE(medicines->value(medstore::Id).toString(), expected.last());
        }
    }

    // The CSV file holds every medicine shown, in the list's order, with the whole names
    // of group and maker and the dates as the grid shows them.
    void csvOfTheListShown()
    {
        MedFixture fx;
        startAroundToday(fx);
        fx.chooseFromMenu(Command::SortByName);
        fx.chooseFromMenu(Command::ExpiringOnly);
        const QString path = QDir(fx.folder()).filePath(QStringLiteral("список.csv"));
        QString offered;
        listoutput::setSavePathHook([&](const QString& name) {
            offered = name;
            return path;
        });
        fx.chooseFromMenu(Command::ExportCsv);
        QCOMPARE(offered, QDir(fx.folder()).filePath(listoutput::suggestedCsvName(QDate::currentDate())));
        const QDate today = QDate::currentDate();
        const auto shown = [](const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); };
        const QString expected =
            QStringLiteral(
                "Русское название;Латинское название;Группа;Дата изготовления;Годен до;Производитель\r\n"
                "Предел;Terminus;Антибиотики;15.01.2020;%1;Медиплант\r\n"
                "Просрочен;Exspiravit;Анальгетики;15.01.2020;%2;Северфарм\r\n"
                "Сегодня;\"Hodie; \"\"cito\"\"\";Анальгетики;15.01.2020;%3;"
                "Уральский химико-фармацевтический завод\r\n"
                "Со временем;Cum hora;Анальгетики;15.01.2020;%1;Медиплант\r\n")
                .arg(shown(today.addDays(90)), shown(today.addDays(-1)), shown(today));
        const QByteArray bytes = readFile(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected);
        QCOMPARE(fx.messages().constLast(),
                 QStringLiteral("Список сохранён в файл %1: лекарств — 4.").arg(path));

        // A folder that is not there: said, naming the file, and nothing written.
        const QString nowhere = QDir(fx.folder()).filePath(QStringLiteral("нет такой папки/список.csv"));
        listoutput::setSavePathHook([&](const QString&) { return nowhere; });
        fx.chooseFromMenu(Command::ExportCsv);
        QVERIFY2(
            fx.messages().constLast().startsWith(QStringLiteral("Не удалось записать файл %1").arg(nowhere)),
            qPrintable(fx.messages().constLast()));
        QVERIFY(!QFile::exists(nowhere));
        // Cancelled: nothing written, nothing said.
        const qsizetype said = fx.boxes.size();
        listoutput::setSavePathHook([](const QString&) { return QString(); });
        fx.chooseFromMenu(Command::ExportCsv);
        QCOMPARE(fx.boxes.size(), said);
    }

    // The printout to a PDF file: all of the list's pages; each page says the day it was
    // printed, what the list shows, and the column titles.
    void printedList()
    {
        QList<QVariantMap> rows = medicinesAroundToday();
        for (int i = 1; i <= 150; ++i)
            rows << medicine(QStringLiteral("Лекарство %1").arg(i, 3, 10, QLatin1Char('0')), "Medicamentum",
                             1, 1, iso(QDate::currentDate().addYears(1)));
        MedFixture fx;
        fx.writeRegister(rows);
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        fx.chooseFromMenu(Command::SortByName);

        const QString pdf = QDir(fx.folder()).filePath(QStringLiteral("список.pdf"));
        int expectedPages = 0;
        listoutput::setPrintHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            const ShownMedicines shown(fx.program().data(), list.grid()->datasetModel()->columns());
            expectedPages =
                MedicineListPrint(shown, list.expiryMarks()->rule(), {}, QDate()).pageCount(&printer);
            return true;
        });
        fx.chooseFromMenu(Command::Print);
        QVERIFY(expectedPages >= 3); // 157 medicines
        const QByteArray bytes = readFile(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        int pages = 0;
        for (auto m = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))
                          .globalMatch(QString::fromLatin1(bytes));
             m.hasNext(); m.next())
            ++pages;
        QCOMPARE(pages, expectedPages);
        // The preview prints the same pages.
        QVERIFY(QFile::remove(pdf));
        fx.chooseFromMenu(Command::PrintPreview);
        QVERIFY(readFile(pdf).startsWith("%PDF"));

        // What a page says, painted on a recorder.
        const ShownMedicines shown(fx.program().data(), list.grid()->datasetModel()->columns());
        const MedicineListPrint print(shown, list.expiryMarks()->rule(), list.statusText(),
                                      QDate(2027, 1, 2));
        TextRecorder recorder;
        QPainter painter(&recorder);
        print.paintPage(painter, QRect(0, 0, recorder.width(), recorder.height()), 0);
        painter.end();
        const QStringList texts = recorder.texts();
        QVERIFY2(texts.contains(QStringLiteral("Напечатано 02.01.2027")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(list.statusText()));
        QVERIFY(texts.contains(QStringLiteral("Годен до")));
        QVERIFY(texts.contains(QStringLiteral("Без срока")));
        QVERIFY(texts.contains(QStringLiteral("Уральский химико-фармацевтический завод")) ||
                texts.contains(QStringLiteral("Северфарм")));
        QVERIFY(texts.constLast().startsWith(QStringLiteral("Страница 1 из ")));

        // A printer that cannot be printed on: said, not crashed.
        listoutput::setPrintHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QDir(fx.folder()).filePath(QStringLiteral("нет папки/список.pdf")));
            return true;
        });
        fx.chooseFromMenu(Command::Print);
        QVERIFY2(fx.messages().constLast().startsWith(QStringLiteral("Не удалось начать печать")),
                 qPrintable(fx.messages().join('|')));
    }
};

QTEST_MAIN(ExpiryTest)
#include "tst_expiry.moc"
