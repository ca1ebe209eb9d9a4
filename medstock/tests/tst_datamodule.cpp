// Start-up and the data module: the window order and title, the two lookup fields, and
// every way the register can be missing or wrong.
#include "fixture.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "medicinedialog.h"
#include "medicinestore.h"
#include "searchwindow.h"

#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QFile>
#include <QScopeGuard>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QtTest>

#include <unistd.h>

class DataModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsItsWindowsOverTheRegister()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        QVERIFY(fx.boxes.isEmpty());
        QCOMPARE(plat::applicationTitle(), QStringLiteral("Drug"));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Аптека"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Добавление"));
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(Form5->windowTitle(), QStringLiteral("Выборка"));
        QCOMPARE(Form6->windowTitle(), QStringLiteral("Справка"));
        for (QWidget* w :
             {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
              static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6)})
            QVERIFY(!w->isVisible()); // created hidden
        for (plat::Dataset* t :
             {DataModule2->tblLekarstva, DataModule2->tblGruppa, DataModule2->tblProizvoditel})
            QVERIFY(t->isOpen());
        QVERIFY(DataModule2->ADOConnection.connected);

        // The grid is bound to srcLekarstva before the main window is first shown.
        QCOMPARE(Form1->DBGrid1->dataset(), DataModule2->srcLekarstva);
        const QAbstractItemModel* model = Form1->DBGrid1->model();
        QStringList titles;
        QList<int> widths;
        for (int c = 0; c < model->columnCount(); ++c) {
            titles << model->headerData(c, Qt::Horizontal).toString();
            widths << Form1->DBGrid1->columnWidth(c);
        }
        QCOMPARE(titles, QStringList({"Русское название", "Латинское название", "Группа", "Дата изготовления",
                                      "Годен до", "Производитель"}));
        // At least the widths the register was designed with, and wide enough for the title.
        const QList<int> designed{150, 145, 176, 108, 98, 118};
        const QFontMetrics metrics(Form1->DBGrid1->horizontalHeader()->font());
        for (int c = 0; c < designed.size(); ++c) {
            QVERIFY2(widths[c] >= designed[c], qPrintable(titles[c]));
            QVERIFY2(widths[c] > metrics.horizontalAdvance(titles[c]), qPrintable(titles[c]));
        }
        QCOMPARE(MedFixture::gridColumn(0).first(), QStringLiteral("Парацетамол")); // table order at start
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    }

    void lookupFieldsNameTheKeys()
    {
        MedFixture fx;
        const QString longGroup = QString(255, QChar(0x0416)); // 255 letters "Ж"
        QStringList groups = MedFixture::defaultGroups();
        groups[2] = longGroup;
        fx.writeRegister(MedFixture::defaultMedicines(), groups);
        fx.start();
        // Makers are cut to 20 characters wherever pProizvoditel shows; a group keeps its
        // 255; a key without a row shows nothing.
        QCOMPARE(MedFixture::gridColumn(5), QStringList({"Северфарм", "Уральский химико-фар", "Медиплант",
                                                         "Уральский химико-фар", "Медиплант", ""}));
        QCOMPARE(MedFixture::gridColumn(2),
                 QStringList({"Анальгетики", "Анальгетики", "Антибиотики", longGroup, "Анальгетики", ""}));
        plat::Dataset* medicines = DataModule2->tblLekarstva;
        medicines->moveTo(1);
        QCOMPARE(medicines->value("pProizvoditel").toString(), QStringLiteral("Уральский химико-фар"));
        QCOMPARE(medicines->value("gGpuppa").toString(), QStringLiteral("Анальгетики"));

        // Choosing a maker for the row writes the maker's id into proizvoditel.
        medicines->setValue("pProizvoditel", "Медиплант");
        QCOMPARE(medicines->value("proizvoditel").toLongLong(), qint64(3));
        QCOMPARE(medicines->value("pProizvoditel").toString(), QStringLiteral("Медиплант"));
        medicines->post();
        QCOMPARE(fx.stored("SELECT proizvoditel FROM lekarstva WHERE id = 2").toString(),
                 QStringLiteral("3"));
    }

    void datesShowAsPeopleWriteThem_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ISO date") << QVariant("2008-04-20") << "20.04.2008";
        QTest::newRow("date and midnight") << QVariant("2008-04-20T00:00:00") << "20.04.2008";
        QTest::newRow("blank") << QVariant() << "";
        QTest::newRow("not a date, from another tool") << QVariant("к весне") << "к весне";
    }

    void datesShowAsPeopleWriteThem()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        MedFixture fx;
        fx.writeRegister({{{"nazvanie", "Йод"}, {"dataizg", stored}}});
        fx.start();
        const QModelIndex cell = Form1->DBGrid1->model()->index(0, 3);
        const auto* delegate = qobject_cast<QStyledItemDelegate*>(Form1->DBGrid1->itemDelegateForColumn(3));
        QVERIFY(delegate);
        QCOMPARE(delegate->displayText(cell.data(), QLocale()), shown);
    }

    void commandsWithoutARegisterSayItIsNotOpen_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : {"N4", "N5", "N6", "N9", "N15", "N16", "N18"})
            QTest::newRow(command) << command;
    }

    void commandsWithoutARegisterSayItIsNotOpen()
    {
        QFETCH(QString, command);
        MedFixture fx;
        fx.answer = QMessageBox::No;
        fx.start();
        fx.boxes.clear();
        fx.answer = QMessageBox::Yes; // "Удалить" asks first
        const QMap<QString, QAction*> commands{{"N4", Form1->N4},   {"N5", Form1->N5},   {"N6", Form1->N6},
                                               {"N9", Form1->N9},   {"N15", Form1->N15}, {"N16", Form1->N16},
                                               {"N18", Form1->N18}};
        commands.value(command)->trigger();
        QVERIFY(!fx.messages().isEmpty());
        QCOMPARE(fx.messages().last(),
                 QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(fx.registerPath()));
        // No window is left open that could only fail again.
        for (QWidget* window : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
                                static_cast<QWidget*>(Form5)})
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    void readOnlyRegisterIsSaidAtStart_data()
    {
        QTest::addColumn<bool>("folder"); // the folder closed for writing, not the file
        QTest::addColumn<QString>("said");
        QTest::newRow("file") << false << "доступен только для чтения";
        QTest::newRow("folder") << true << "закрыта для записи";
    }

    void readOnlyRegisterIsSaidAtStart()
    {
        QFETCH(bool, folder);
        QFETCH(QString, said);
        if (::geteuid() == 0) QSKIP("the superuser may write into any file or folder");
        MedFixture fx;
        fx.writeRegister();
        const QString target = folder ? fx.folder() : fx.registerPath();
        const QFile::Permissions before = QFile::permissions(target);
        QFile::setPermissions(target, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                                 QFile::WriteOther));
        auto restore = qScopeGuard([&] { QFile::setPermissions(target, before); });
        fx.start();
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(said), qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(folder ? fx.folder() : fx.registerPath()), qPrintable(fx.boxes[0].text));
        QCOMPARE(DataModule2->tblLekarstva->recordCount(), 6); // still shown
    }

    void gridReadsAsAPharmacistExpects()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        Form1->resize(1300, 500);
        Form1->show();
        QHeaderView* header = Form1->DBGrid1->horizontalHeader();
        // The names take a wider window's room; the maker keeps its width.
        QTRY_VERIFY(header->sectionSize(0) > 250);
        QVERIFY(header->sectionSize(1) > 250);
        QVERIFY(header->sectionSize(5) < header->sectionSize(0));

        // The status bar counts what is shown and says whether a choice is on.
        QCOMPARE(Form1->StatusBar->currentMessage(), QStringLiteral("Показано лекарств: 6 — все"));
        Form1->N15Click();
        Form5->DBLookupComboBox1->chooseEntry(Form5->DBLookupComboBox1->findText(QStringLiteral("Анальгетики")));
        QCOMPARE(Form1->StatusBar->currentMessage(),
                 QStringLiteral("Показано лекарств: 3 — выборка по группе"));
        Form1->N16->trigger();

        // A click on a title sorts by that column and marks it; group and maker do not sort.
        auto clickTitle = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
        };
        clickTitle(1);
        QCOMPARE(DataModule2->tblLekarstva->sort(), QStringLiteral("latinskoenazvanie"));
        QCOMPARE(MedFixture::gridColumn(1).first(), QStringLiteral("Acidum acetylsalicylicum"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        clickTitle(2);
        QCOMPARE(DataModule2->tblLekarstva->sort(), QStringLiteral("latinskoenazvanie"));
        QCOMPARE(header->sortIndicatorSection(), 1);
        // The menu's sorts mark their column too.
        Form1->N12->trigger();
        QCOMPARE(header->sortIndicatorSection(), 3);
        QVERIFY(fx.boxes.isEmpty());
    }

    void menuBar()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        // Each entry: caption, shortcut, whether it carries a picture; submenus indented.
        auto describe = [](const QList<QAction*>& actions, const QString& indent, auto& self) -> QStringList {
            QStringList lines;
            for (QAction* a : actions) {
                lines << QStringLiteral("%1%2|%3|%4")
                             .arg(indent, a->text(), a->shortcut().toString(QKeySequence::PortableText),
                                  a->icon().isNull() ? QStringLiteral("-") : QStringLiteral("icon"));
                if (a->menu()) lines << self(a->menu()->actions(), indent + QStringLiteral("  "), self);
            }
            return lines;
        };
        const QStringList expected{
            "&Файл||-",
            "  &Выход||icon",
            "&Правка||-",
            "  &Добавить|Ins|icon",
            "  &Удалить|Ctrl+Del|icon",
            "  &Изменить|F2|icon",
            "&Сортировка||-",
            "  &название||icon",
            "    &русский||-",
            "    &латынь||-",
            "  &дата||icon",
            "    &дата изготовления||-",
            "    &годен до||-",
            "Д&анные||-",
            "  &Выборка||icon",
            "  &Показать все||icon",
            "П&оиск|Ctrl+F|-",
            "Спра&вка|F1|-",
        };
        QCOMPARE(describe(Form1->MainMenu1->actions(), QString(), describe), expected);
        // The menus show their pictures at the pictures' own size.
        for (QMenu* menu : {Form1->N1, Form1->N3, Form1->N7, Form1->N8, Form1->N11, Form1->N14})
            QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 32);
    }

    void missingRegisterIsOfferedNeverMadeSilently()
    {
        {
            MedFixture fx;
            fx.answer = QMessageBox::No;
            fx.start();
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
            QCOMPARE(fx.boxes[0].icon, QMessageBox::Question);
            QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
            QVERIFY(!QFile::exists(fx.registerPath()));
            QVERIFY(!DataModule2->tblLekarstva->isOpen());
            // Commands say why nothing happens, naming the file.
            Form1->N4->trigger();
            QCOMPARE(fx.messages().last(),
                     QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(fx.registerPath()));
            QVERIFY(!Form3->isVisible());
        }
        {
            MedFixture fx;
            fx.answer = QMessageBox::Yes;
            fx.start();
            QCOMPARE(fx.boxes.size(), 1);
            QVERIFY(DataModule2->tblLekarstva->isOpen());
            QCOMPARE(DataModule2->tblLekarstva->recordCount(), 0);
            medstore::checkStore(fx.registerPath()); // a complete, empty register
            Form1->N4Click();
            typeText(Form3->DBEdit1, QStringLiteral("Йод"));
            Form3->BitBtn1Click();
            QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva").toString(), QStringLiteral("Йод"));
        }
    }

    void wrongRegisterIsReportedOnce_data()
    {
        QTest::addColumn<QString>("setup");    // SQL run on a fresh register, or "text"
        QTest::addColumn<QString>("expected"); // %1 is the register's full path

        QTest::newRow("not an SQLite file")
            << "text"
            << "Не удалось открыть файл %1: файл не является базой данных SQLite (file is not a database).";
        QTest::newRow("no makers table") << "DROP TABLE proizvoditel"
                                         << "В файле %1 нет таблицы proizvoditel.";
        QTest::newRow("no date field")
            << "CREATE TABLE t AS SELECT id, nazvanie, latinskoenazvanie, gruppa, srokgodnosti, proizvoditel "
               "FROM lekarstva; DROP TABLE lekarstva; ALTER TABLE t RENAME TO lekarstva"
            << "В файле %1 в таблице lekarstva нет поля dataizg.";
    }

    void wrongRegisterIsReportedOnce()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        MedFixture fx;
        if (setup == "text") {
            QFile f(fx.registerPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Парацетамол;Paracetamolum\n").repeated(200));
        } else {
            fx.writeRegister();
            fx.execute(setup);
        }
        const QByteArray before = [&] {
            QFile f(fx.registerPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        fx.start();
        QCOMPARE(fx.messages(), QStringList(expected.arg(fx.registerPath())));
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
        QVERIFY(!DataModule2->tblLekarstva->isOpen());
        // Nothing is written into somebody else's file.
        QFile f(fx.registerPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
};

QTEST_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
