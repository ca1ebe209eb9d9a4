// Start-up and the register's data: the window order and title, the two lookup fields, and
// every way the register can be missing or wrong.
#include "fixture.h"

#include "filterwindow.h"
#include "helpwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "medicinestore.h"
#include "program.h"
#include "searchwindow.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"
#include "data/sqliteconnection.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

using Command = MedicineListWindow::Command;

// Each test builds its own MedFixture, so no register, window or recorded box passes from one to
// the next. The usual path is to prepare the register, call start(), then check the recorded
// boxes, the windows and what a separate connection reads back. Slots ending in _data supply rows
// to the test of the same name. Tests about the file skip when run on the server, and those that
// need the server skip without it.
class MedicineDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks a faultless start: no box, five hidden windows with their titles, three open tables,
    // and a grid already bound and laid out.
    void startsItsWindowsOverTheRegister()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        MedicineDialog& dialog = fx.program().medicineDialog();
        SearchWindow& searchWindow = fx.program().searchWindow();
        FilterWindow& filterWindow = fx.program().filterWindow();
        HelpWindow& help = fx.program().helpWindow();
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.messages().join('|')));
        QCOMPARE(plat::applicationTitle(), QStringLiteral("Drug"));
        QCOMPARE(list.windowTitle(), QStringLiteral("Аптека"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавление"));
        QCOMPARE(searchWindow.windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(filterWindow.windowTitle(), QStringLiteral("Выборка"));
        QCOMPARE(help.windowTitle(), QStringLiteral("Справка"));
        // The windows are of different classes, and a braced list in a loop needs one element
        // type, hence the casts to QWidget.
        for (QWidget* w : {static_cast<QWidget*>(&list), static_cast<QWidget*>(&dialog),
                           static_cast<QWidget*>(&searchWindow), static_cast<QWidget*>(&filterWindow),
                           static_cast<QWidget*>(&help)})
            QVERIFY(!w->isVisible()); // created hidden
        for (plat::Dataset* t : {fx.medicines(), fx.program().data().groups(), fx.program().data().makers()})
            QVERIFY(t->isOpen());
        QVERIFY(fx.program().data().connection().connected);

        // The grid is bound to the medicine table once the register's data exists.
        QCOMPARE(list.grid()->dataset(), fx.medicines());
        // Titles come from the model, but widths belong to the view, so both are collected side by
        // side, one entry for each column.
        const QAbstractItemModel* model = list.grid()->model();
        QStringList titles;
        QList<int> widths;
        for (int c = 0; c < model->columnCount(); ++c) {
            titles << model->headerData(c, Qt::Horizontal).toString();
            widths << list.grid()->columnWidth(c);
        }
        QCOMPARE(titles, QStringList({"Русское название", "Латинское название", "Группа", "Дата изготовления",
                                      "Годен до", "Производитель"}));
        // At least the widths the register was designed with, and wide enough for the title.
        const QList<int> designed{150, 145, 176, 108, 98, 118};
        const QFontMetrics metrics(list.grid()->horizontalHeader()->font());
        // The comparison of titles above has already proved that there are six columns, so these
        // indexes stay within both lists.
        for (int c = 0; c < designed.size(); ++c) {
            QVERIFY2(widths[c] >= designed[c], qPrintable(titles[c]));
            // Strictly wider than the bare text, since a header also needs some room around its
            // title.
            QVERIFY2(widths[c] > metrics.horizontalAdvance(titles[c]), qPrintable(titles[c]));
        }
        QCOMPARE(fx.gridColumn(0).first(), QStringLiteral("Парацетамол")); // table order at start
        // The cells offer no editing in place.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    }

    // The program's main window comes up before the register is read: the person sees it
    // at once, and the register's question (here: make a missing one?) comes over it.
    void startShowsTheMainWindowBeforeTheRegister()
    {
        if (MedFixture::onServer()) QSKIP("a missing register file is offered to be made");
        MedFixture fx;
        // create() makes the window without reading the register, which leaves time to install the
        // event filter and the message hook before program().start() below.
        fx.create();
        MedicineListWindow& list = fx.program().medicineList();
        int paints = 0;
        // A local class cannot carry Q_OBJECT, and needs none here: overriding eventFilter() is
        // enough. It is installed on the main window alone, so paints of the grid or other
        // children are not counted.
        struct PaintCounter : QObject
        {
            int* paints;
            explicit PaintCounter(int* p) : paints(p) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) ++*paints;
                // False lets the event go on to the window; true would swallow it and the window
                // would not be painted.
                return false;
            }
        } filter(&paints);
        list.installEventFilter(&filter);
        QString seenWhenAsked;
        plat::setMessageHook([&](const plat::MessageRequest& r) {
            // The state is noted at the moment the question is asked, because after start() the
            // window would be visible and painted in either case. The two flags appear as 1 or 0.
            seenWhenAsked = QStringLiteral("visible %1, painted %2").arg(list.isVisible()).arg(paints > 0);
            // The hook records the box itself, as messages() and boxes are checked below, and then
            // answers Yes so that the register is made.
            fx.boxes << r;
            return QMessageBox::Yes;
        });
        // The grid has its columns, and the window its size, before the register is read.
        QCOMPARE(list.grid()->model()->columnCount(), 6);
        // length() is the sum of the column widths, so all six columns fit into the window without
        // scrolling.
        QVERIFY(list.width() > list.grid()->horizontalHeader()->length());

        fx.program().start();
        list.removeEventFilter(&filter);
        // One box in the whole start: making the empty register raises no second message.
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
        QCOMPARE(seenWhenAsked, QStringLiteral("visible 1, painted 1"));
        // Then the rest is there, as after any start.
        QVERIFY(fx.medicines()->isOpen());
        QCOMPARE(list.grid()->dataset(), fx.medicines());
        QCOMPARE(fx.program().filterWindow().windowTitle(), QStringLiteral("Выборка"));
        QCOMPARE(list.statusText(), QStringLiteral("Показано лекарств: 0 — все"));
    }

    // Follows the two looked-up names both ways: from the stored key to the name in the grid, and
    // from a chosen name back to the key in the register.
    void lookupFieldsNameTheKeys()
    {
        MedFixture fx;
        const QString longGroup = QString(255, QChar(0x0416)); // 255 letters "Ж"
        QStringList groups = MedFixture::defaultGroups();
        // Keys count from 1, so index 2 is group 3, the group of medicine 4. The long name is
        // therefore expected in the fourth row of the group column.
        groups[2] = longGroup;
        fx.writeRegister(MedFixture::defaultMedicines(), groups);
        // The second maker's name is cut after "Уральский химико-фар": 9 letters, a space and 10
        // more characters make 20. Medicine 6 has group 99, which no row holds, and no maker, so
        // both its cells are empty.
        fx.start();
        // Makers are cut to 20 characters wherever the maker's name shows; a group keeps its
        // 255; a key without a row shows nothing.
        QCOMPARE(fx.gridColumn(5), QStringList({"Северфарм", "Уральский химико-фар", "Медиплант",
                                                "Уральский химико-фар", "Медиплант", ""}));
        QCOMPARE(fx.gridColumn(2),
                 QStringList({"Анальгетики", "Анальгетики", "Антибиотики", longGroup, "Анальгетики", ""}));
        plat::Dataset* medicines = fx.medicines();
        // Rows count from 0, so this is the second one, medicine 2, with group 1 and maker 2.
        medicines->moveTo(1);
        QCOMPARE(medicines->value(MedicineData::MakerName).toString(),
                 QStringLiteral("Уральский химико-фар"));
        QCOMPARE(medicines->value(MedicineData::GroupName).toString(), QStringLiteral("Анальгетики"));

        // Choosing a maker for the row writes the maker's id into proizvoditel.
        medicines->setValue(MedicineData::MakerName, "Медиплант");
        // The key already follows the chosen name before the row is posted.
        QCOMPARE(medicines->value("proizvoditel").toLongLong(), qint64(3));
        QCOMPARE(medicines->value(MedicineData::MakerName).toString(), QStringLiteral("Медиплант"));
        // The row has to be posted before stored() looks, because that reads the register itself
        // and not the program's table.
        medicines->post();
        QCOMPARE(fx.stored("SELECT proizvoditel FROM lekarstva WHERE id = 2").toString(),
                 QStringLiteral("3"));
    }

    // The stored value is a QVariant so that a row can also hold no value at all. Text that is no
    // date must come through unchanged, not vanish.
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
        // One medicine with only a name and a date of manufacture; the outer braces are the list,
        // the next the map, the inner ones its pairs.
        fx.writeRegister({{{"nazvanie", "Йод"}, {"dataizg", stored}}});
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        const QModelIndex cell = list.grid()->model()->index(0, 3);
        const auto* delegate = qobject_cast<QStyledItemDelegate*>(list.grid()->itemDelegateForColumn(3));
        QVERIFY(delegate);
        // The model's value is passed through the delegate of column 3, the date of manufacture,
        // because it is the delegate that turns the value into the text a person sees.
        QCOMPARE(delegate->displayText(cell.data(), QLocale()), shown);
    }

    void commandsWithoutARegisterSayItIsNotOpen_data()
    {
        QTest::addColumn<Command>("command");
        // The names are plain C strings because newRow() takes them in that form.
        const std::pair<const char*, Command> commands[] = {
            {"add", Command::AddMedicine},   {"delete", Command::DeleteMedicine},
            {"edit", Command::EditMedicine}, {"sort", Command::SortByName},
            {"filter", Command::OpenFilter}, {"show all", Command::ShowAll},
            {"search", Command::Search},
        };
        for (const auto& [name, command] : commands)
            QTest::newRow(name) << command;
    }

    void commandsWithoutARegisterSayItIsNotOpen()
    {
        if (MedFixture::onServer()) QSKIP("about a missing file (serverThatCannotBeOpenedIsReported)");
        QFETCH(Command, command);
        MedFixture fx;
        // Refusing the offer to make a register leaves the program running without one, the state
        // this test needs.
        fx.answer = QMessageBox::No;
        fx.start();
        MedicineDialog& dialog = fx.program().medicineDialog();
        SearchWindow& searchWindow = fx.program().searchWindow();
        FilterWindow& filterWindow = fx.program().filterWindow();
        // Drops the question asked at start, so that the boxes checked below come from the command
        // alone.
        fx.boxes.clear();
        fx.answer = QMessageBox::Yes; // "Удалить" asks first
        fx.chooseFromMenu(command);
        // Checked first because last() must not be called on an empty list. Only the last message
        // is compared, since deleting puts its own question before it.
        QVERIFY(!fx.messages().isEmpty());
        QCOMPARE(fx.messages().last(),
                 QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(fx.registerPath()));
        // No window is left open that could only fail again.
        for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&searchWindow),
                                static_cast<QWidget*>(&filterWindow)})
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
        if (MedFixture::onServer()) QSKIP("about the file and its folder");
        QFETCH(bool, folder);
        QFETCH(QString, said);
        // Permission bits do not hold back the superuser, so for that user the register would not
        // be read-only at all.
        if (::geteuid() == 0) QSKIP("the superuser may write into any file or folder");
        MedFixture fx;
        fx.writeRegister();
        const QString target = folder ? fx.folder() : fx.registerPath();
        const QFile::Permissions before = QFile::permissions(target);
        // Takes away the write bits for owner, current user, group and others together and leaves
        // the read bits as they were.
        QFile::setPermissions(
            target, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
        // Runs on every way out, failed checks included, and before the fixture is destroyed:
        // files cannot be removed from a folder that is closed for writing.
        auto restore = qScopeGuard([&] { QFile::setPermissions(target, before); });
        fx.start();
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes[0].text.contains(said), qPrintable(fx.boxes[0].text));
        // The message has to name the thing that is closed: the folder in one row, the file in the
        // other.
        QVERIFY2(fx.boxes[0].text.contains(folder ? fx.folder() : fx.registerPath()),
                 qPrintable(fx.boxes[0].text));
        QCOMPARE(fx.medicines()->recordCount(), 6); // still shown
    }

    void gridReadsAsAPharmacistExpects()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        FilterWindow& filterWindow = fx.program().filterWindow();
        list.resize(1300, 500);
        list.show();
        QHeaderView* header = list.grid()->horizontalHeader();
        // The names take a wider window's room; the maker keeps its width.
        QTRY_VERIFY(header->sectionSize(0) > 250);
        QVERIFY(header->sectionSize(1) > 250);
        QVERIFY(header->sectionSize(5) < header->sectionSize(0));

        // The status bar counts what is shown and says whether a choice is on.
        QCOMPARE(list.statusText(), QStringLiteral("Показано лекарств: 6 — все"));
        // The fixture shows modal windows without waiting, so this returns at once and the choice
        // can be made by the next statement.
        list.openFilter();
        filterWindow.groupChoice()->chooseEntry(
            filterWindow.groupChoice()->findText(QStringLiteral("Анальгетики")));
        // Group 1 holds medicines 1, 2 and 5, hence three.
        QCOMPARE(list.statusText(), QStringLiteral("Показано лекарств: 3 — выборка по группе"));
        // Lifts the choice, so that the sorting below works on all six medicines again.
        fx.chooseFromMenu(Command::ShowAll);

        // A click on a title sorts by that column and marks it; group and maker do not sort.
        auto clickTitle = [header](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->height() / 2));
        };
        clickTitle(1);
        QCOMPARE(fx.medicines()->sort(), QStringLiteral("latinskoenazvanie"));
        // Both acids begin with "Acidum a"; "c" comes before "s", so acetylsalicylicum stands
        // ahead of ascorbinicum.
        QCOMPARE(fx.gridColumn(1).first(), QStringLiteral("Acidum acetylsalicylicum"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        // Column 2 is the group: the click must leave both the sort field and the mark where the
        // Latin name put them.
        clickTitle(2);
        QCOMPARE(fx.medicines()->sort(), QStringLiteral("latinskoenazvanie"));
        QCOMPARE(header->sortIndicatorSection(), 1);
        // The menu's sorts mark their column too.
        fx.chooseFromMenu(Command::SortByDateMade);
        QCOMPARE(header->sortIndicatorSection(), 3);
        QVERIFY(fx.boxes.isEmpty());
    }

    // Compares the whole menu tree as text, so an entry that is added, moved, renamed or given
    // another shortcut shows up as a differing line.
    void menuBar()
    {
        MedFixture fx;
        fx.writeRegister();
        fx.start();
        MedicineListWindow& list = fx.program().medicineList();
        // Each entry: caption, shortcut, whether it carries a picture; submenus indented.
        auto describe = [](const QList<QAction*>& actions, const QString& indent, auto& self) -> QStringList {
            QStringList lines;
            for (QAction* a : actions) {
                // The values go into one arg() call, which replaces all the places in a single
                // pass, so a percent sign in a caption could do no harm. PortableText keeps the
                // key names the same on every platform and in every language.
                lines << QStringLiteral("%1%2|%3|%4")
                             .arg(indent, a->text(), a->shortcut().toString(QKeySequence::PortableText),
                                  a->icon().isNull() ? QStringLiteral("-") : QStringLiteral("icon"));
                if (a->menu()) lines << self(a->menu()->actions(), indent + QStringLiteral("  "), self);
            }
            return lines;
        };
        const QStringList expected{
            "&Файл||-",
            "  &Открыть папку курса…|Ctrl+O|-",
            "  &Сохранить список в CSV…|Ctrl+S|-",
            "  Предварительный п&росмотр…||-",
            "  &Печать…|Ctrl+P|-",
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
            "  &Истекающие сроки|Ctrl+E|-",
            "  С&рок годности…||-",
            "П&оиск|Ctrl+F|-",
            "Спра&вка|F1|-",
        };
        QCOMPARE(describe(list.mainMenu()->actions(), QString(), describe), expected);
        // The menus show their pictures at the pictures' own size.
        QList<QMenu*> menus;
        // Walks the same tree but keeps only entries that open a menu, each one before the
        // submenus inside it.
        auto collectMenus = [&menus](const QList<QAction*>& actions, auto& self) -> void {
            for (QAction* a : actions) {
                if (!a->menu()) continue;
                menus << a->menu();
                self(a->menu()->actions(), self);
            }
        };
        collectMenus(list.mainMenu()->actions(), collectMenus);
        QCOMPARE(menus.size(), 6); // Файл, Правка, Сортировка, название, дата, Данные
        for (QMenu* menu : std::as_const(menus))
            QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 32);
    }

    // Two runs in blocks of their own, so the first program and its folder are gone before the
    // second begins: refusing must leave no file, agreeing must give a register that works.
    void missingRegisterIsOfferedNeverMadeSilently()
    {
        if (MedFixture::onServer()) QSKIP("about a missing file");
        {
            MedFixture fx;
            fx.answer = QMessageBox::No;
            fx.start();
            MedicineDialog& dialog = fx.program().medicineDialog();
            // Refusing is not followed by a second box at start; the reason is given again only
            // when a command is chosen.
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes[0].caption, QStringLiteral("Внимание!"));
            QCOMPARE(fx.boxes[0].icon, QMessageBox::Question);
            QVERIFY2(fx.boxes[0].text.contains(fx.registerPath()), qPrintable(fx.boxes[0].text));
            QVERIFY(!QFile::exists(fx.registerPath()));
            QVERIFY(!fx.medicines()->isOpen());
            // Commands say why nothing happens, naming the file.
            fx.chooseFromMenu(Command::AddMedicine);
            QCOMPARE(fx.messages().last(),
                     QStringLiteral("Реестр лекарств не открыт: нет файла %1.").arg(fx.registerPath()));
            QVERIFY(!dialog.isVisible());
        }
        {
            MedFixture fx;
            fx.answer = QMessageBox::Yes;
            fx.start();
            MedicineListWindow& list = fx.program().medicineList();
            MedicineDialog& dialog = fx.program().medicineDialog();
            QCOMPARE(fx.boxes.size(), 1);
            QVERIFY(fx.medicines()->isOpen());
            // Open with no rows, which differs from the refused case above, where the table is not
            // open at all.
            QCOMPARE(fx.medicines()->recordCount(), 0);
            medstore::checkStore(fx.registerPath()); // a complete, empty register
            // A medicine is taken through the dialog into the new register, which shows that the
            // file can be written as well as read. The name is typed as key presses, and stored()
            // then reads it back from the file.
            list.addMedicine();
            typeText(dialog.nameEdit(), QStringLiteral("Йод"));
            dialog.save();
            QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva").toString(), QStringLiteral("Йод"));
        }
    }

    // A server that is down, refuses the login or lacks a table: said once at start, naming
    // the server, and the program goes on as over a register file it could not open.
    void serverThatCannotBeOpenedIsReported_data()
    {
        QTest::addColumn<QString>("server"); // server.conf's lines, %1 the test server's folder
        QTest::addColumn<QString>("setup");  // SQL run on the fixture's fresh tables
        QTest::addColumn<QString>("said");

        QTest::newRow("server down") << "host = %1/nothing\nport = 54329\ndbname = apteka\nuser = apteka"
                                     << ""
                                     << "Не удалось подключиться к серверу";
        QTest::newRow("login refused")
            << "host = %1\nport = 54329\ndbname = courseware_test\nuser = courseware_refused"
            << ""
            << "Не удалось подключиться к серверу";
        QTest::newRow("no makers table") << ""
                                         << "DROP TABLE proizvoditel"
                                         << "На сервере нет таблицы proizvoditel";
        QTest::newRow("no date field") << ""
                                       << "ALTER TABLE lekarstva DROP COLUMN dataizg"
                                       << "в таблице lekarstva нет поля dataizg";
    }

    // The same expectations as for a bad file: one critical box at start, a closed table, and
    // commands that explain themselves and open no window.
    void serverThatCannotBeOpenedIsReported()
    {
        QFETCH(QString, server);
        QFETCH(QString, setup);
        QFETCH(QString, said);
        if (!MedFixture::onServer()) QSKIP("needs the test server (COURSEWARE_TEST_STORE=postgresql)");
        MedFixture fx;
        fx.writeRegister();
        if (!setup.isEmpty()) fx.execute(setup);
        // The place the message must name; replaced below when the row leads the program to
        // another one.
        QString where = fx.registerLocation();
        if (!server.isEmpty()) {
            // The test server's folder, from its connection string.
            const QString test = qEnvironmentVariable("COURSEWARE_TEST_SERVER");
            // Takes what follows "host=" up to the next space: "host=/tmp/pg port=54329" gives
            // "/tmp/pg". The row's %1 is then filled with it.
            const QString host = test.section(QStringLiteral("host="), 1).section(QLatin1Char(' '), 0, 0);
            // Replaces the server.conf that writeRegister() made, so it must come after that call;
            // closing it puts the lines on disk before start() reads them.
            QFile conf(QDir(fx.folder()).filePath(QStringLiteral("server.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            conf.write(server.arg(host).toUtf8());
            conf.close();
            where = server.contains("nothing") ? host + "/nothing:54329" : host + ":54329";
        }
        fx.start();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(fx.boxes[0].text.contains(said), qPrintable(fx.boxes[0].text));
        QVERIFY2(fx.boxes[0].text.contains(where), qPrintable(fx.boxes[0].text));
        // Only a missing table is expected to point to the set-up command.
        if (setup.startsWith("DROP TABLE"))
            QVERIFY2(fx.boxes[0].text.contains("setup-server.sh --pharmacy"), qPrintable(fx.boxes[0].text));
        QVERIFY(!fx.medicines()->isOpen());
        // Commands say why nothing happens, naming the server, and open no window.
        fx.chooseFromMenu(Command::AddMedicine);
        // Only the beginning is compared, because the rest names the server, and that is checked
        // separately.
        QVERIFY2(
            fx.messages().last().startsWith("Реестр лекарств не открыт: его не удалось открыть на сервере"),
            qPrintable(fx.messages().last()));
        QVERIFY2(fx.messages().last().contains(where), qPrintable(fx.messages().last()));
        QVERIFY(!fx.program().medicineDialog().isVisible());
    }

    // A server.conf the program cannot use is said once at start, and the register file
    // beside it is not opened instead: the pharmacy meant its shared register.
    void refusedServerSettingsOpenNoFileInstead()
    {
        MedFixture fx;
        fx.writeRegister();
        QFile conf(QDir(fx.folder()).filePath(QStringLiteral("server.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The password line is there for the check below: the message may name the settings file
        // but must not repeat what it contains.
        conf.write("host = apteka.local\ndbname = apteka\nuser = apteka\npassword = secret\n");
        conf.close();
        fx.start();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
        // fileName() of a QFile is the path it was opened with, so the full path is looked for.
        QVERIFY2(fx.boxes[0].text.contains(conf.fileName()), qPrintable(fx.boxes[0].text));
        QVERIFY2(!fx.boxes[0].text.contains("secret"), qPrintable(fx.boxes[0].text));
        QVERIFY(!fx.medicines()->isOpen());
        fx.chooseFromMenu(Command::AddMedicine);
        QCOMPARE(fx.messages().last(),
                 QStringLiteral("Реестр лекарств не открыт: файл настроек сервера %1 не "
                                "удалось прочитать при запуске программы.")
                     .arg(conf.fileName()));
        QVERIFY(!fx.program().medicineDialog().isVisible());
    }

    // A login that may only read the tables: said once at start, the list still shown.
    void readOnlyLoginIsSaidAtStart()
    {
        if (!MedFixture::onServer()) QSKIP("needs the test server (COURSEWARE_TEST_STORE=postgresql)");
        MedFixture fx;
        fx.writeRegister();
        const QString test = qEnvironmentVariable("COURSEWARE_TEST_SERVER");
        const QString schema = fx.stored("SELECT current_schema()").toString();
        // Roles belong to the whole PostgreSQL server, not to one schema, so the name is built
        // from the fixture's own schema to keep it distinct.
        const QString role = schema + QStringLiteral("_reader");
        {
            // Making a role needs more rights than the fixture's login is given, hence the
            // administrator's connection; it closes at the end of this block.
            std::unique_ptr<plat::Connection> admin = plat::connectToServer(
                qEnvironmentVariable("COURSEWARE_TEST_SERVER_ADMIN") + " dbname=courseware_test");
            // USAGE lets the role reach the names in the schema, and SELECT lets it read tables
            // and sequences. Nothing grants INSERT, UPDATE or DELETE.
            QVERIFY2(admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT USAGE ON SCHEMA %2 TO %1;"
                                                "GRANT SELECT ON ALL TABLES IN SCHEMA %2 TO %1;"
                                                "GRANT SELECT ON ALL SEQUENCES IN SCHEMA %2 TO %1")
                                     .arg(role, schema)),
                     qPrintable(admin->reason()));
        }
        // Set up only once the role exists. It runs on every way out and before the fixture is
        // destroyed, over a new connection because the first is closed.
        auto dropRole = qScopeGuard([&] {
            std::unique_ptr<plat::Connection> admin = plat::connectToServer(
                qEnvironmentVariable("COURSEWARE_TEST_SERVER_ADMIN") + " dbname=courseware_test");
            // PostgreSQL will not drop a role that still holds privileges, so DROP OWNED takes
            // back the grants first.
            admin->exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
        });
        QFile conf(QDir(fx.folder()).filePath(QStringLiteral("server.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Turns the connection string into lines for server.conf: everything before " user=" is
        // kept, spaces become line ends and "=" becomes " = ". So "host=/tmp/pg port=54329 user=x"
        // gives "host = /tmp/pg" and "port = 54329", and the reader's own user line follows.
        conf.write(
            QString(test.section(QStringLiteral(" user="), 0, 0).replace(' ', '\n').replace('=', " = ") +
                    "\nuser = " + role + "\n")
                .toUtf8());
        conf.close();
        fx.start();
        QCOMPARE(fx.boxes.size(), 1);
        // The message must say three things: that the register is read-only, where it is, and
        // which table is concerned.
        QVERIFY2(fx.boxes[0].text.contains("доступен только для чтения") &&
                     fx.boxes[0].text.contains(fx.registerLocation()) &&
                     fx.boxes[0].text.contains("lekarstva"),
                 qPrintable(fx.boxes[0].text));
        QCOMPARE(fx.medicines()->recordCount(), 6); // still shown
        fx.stop();                                  // before the role goes
    }

    // `medstock --copy-register-to`: the file's register into the server's empty tables,
    // each medicine keeping its group and maker by name; a second copy changes nothing.
    void registerFileIsCopiedToTheServer()
    {
        if (!MedFixture::onServer()) QSKIP("needs the test server (COURSEWARE_TEST_STORE=postgresql)");
        MedFixture fx;
        // Three empty lists make the server's tables without rows, the state the copy requires.
        fx.writeRegister({}, {}, {});
        const QString file = QDir(fx.folder()).filePath(QStringLiteral("copied.mdb"));
        medstore::createEmptyStore(file);
        {
            // The connection lives only in this block, so the file is closed before the copy opens
            // it. The inner lambda is called on the spot, because sqlite3_open() gives the handle
            // through a pointer and the constructor wants it as a value.
            std::unique_ptr<plat::Connection> db = std::make_unique<plat::SqliteConnection>(
                [&] {
                    sqlite3* handle = nullptr;
                    sqlite3_open(file.toUtf8().constData(), &handle);
                    return handle;
                }(),
                file);
            // Ids with a gap (a group deleted), a key of no group, blanks.
            QVERIFY(db->exec(
                "INSERT INTO gruppa (id, gruppa) VALUES (1, 'Анальгетики'), (3, 'Витамины');"
                "INSERT INTO proizvoditel (id, proizvoditel) VALUES (2, 'Северфарм');"
                "INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, proizvoditel, dataizg) VALUES"
                " ('Аспирин', 'Acidum', 1, 2, '2020-01-02'), ('Витамин C', NULL, 3, NULL, NULL),"
                " ('ёж', 'Erinaceus', 99, 2, NULL)"));
        }
        // Each call makes a connection of its own, so the second copy starts afresh like a second
        // run of the program. The result is the number of medicines copied.
        const auto copy = [&] {
            std::unique_ptr<plat::Connection> server = fx.connect();
            return medstore::copyToServer(file, *server);
        };
        QCOMPARE(copy(), 3);
        // Each medicine becomes one line with names in place of keys, so it does not matter which
        // ids the server gave. LEFT JOIN keeps medicines without a group or maker, and coalesce()
        // is needed because joining text to NULL gives NULL. The last part is the sort key: small
        // letters, with "ё" as "е", so "ёж" gives "еж".
        const QString shown =
            "SELECT l.nazvanie || '|' || coalesce(l.latinskoenazvanie, '-') || '|' || "
            "coalesce(g.gruppa, '-') || '|' || coalesce(p.proizvoditel, '-') || '|' || "
            "coalesce(l.dataizg, '-') || '|' || l.nazvanie_key FROM lekarstva l LEFT JOIN gruppa g"
            " ON g.id = l.gruppa LEFT JOIN proizvoditel p ON p.id = l.proizvoditel ORDER BY l.id";
        const QStringList expected{"Аспирин|Acidum|Анальгетики|Северфарм|2020-01-02|аспирин",
                                   "Витамин C|-|Витамины|-|-|витамин c", "ёж|Erinaceus|-|Северфарм|-|еж"};
        QCOMPARE(fx.storedColumn(shown), expected);
        // Stays empty if the second copy throws nothing, and then the check below fails.
        QString refused;
        try {
            copy();
        } catch (const plat::Error& e) {
            refused = e.message();
        }
        QVERIFY2(refused.contains("уже не пуст") && refused.contains("Ничего не скопировано"),
                 qPrintable(refused));
        // The same three lines as before: the refused copy added nothing and changed nothing.
        QCOMPARE(fx.storedColumn(shown), expected);
        // The program then works on the copy.
        fx.start();
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.messages().join('|')));
        // The third medicine's key 99 names no group, so its cell is empty.
        QCOMPARE(fx.gridColumn(2), QStringList({"Анальгетики", "Витамины", ""}));
    }

    // The words "text", "Jet" and "ACE" choose a made-up file; any other setup is run as SQL on a
    // good register.
    void wrongRegisterIsReportedOnce_data()
    {
        QTest::addColumn<QString>("setup");    // SQL run on a fresh register, or "text", "Jet", "ACE"
        QTest::addColumn<QString>("expected"); // %1 is the register's full path

        QTest::newRow("not an SQLite file")
            << "text"
            << "Не удалось открыть файл %1: файл не является базой данных SQLite (file is not a database).";
        const QString access =
            "Файл %1 — база данных Microsoft Access (%2), а программа читает реестр лекарств только в "
            "формате SQLite.\n\nПеренесите таблицы lekarstva, gruppa и proizvoditel в базу SQLite "
            "(например, программой mdb-export из пакета mdbtools и программой sqlite3) и положите её "
            "на место этого файла под тем же именем, а прежний файл сохраните в другой папке.";
        // arg() puts "%1" back in the place of %1 and the engine's name in the place of %2, both
        // in one pass, so %1 is still there for the path when the test runs.
        QTest::newRow("Access 97-2003 file") << "Jet" << access.arg("%1", "Jet, Access 97–2003");
        QTest::newRow("Access 2007 file") << "ACE" << access.arg("%1", "ACE, Access 2007 и новее");
        QTest::newRow("no makers table") << "DROP TABLE proizvoditel"
                                         << "В файле %1 нет таблицы proizvoditel.";
        // The table is built again without dataizg under a passing name and then renamed. The view
        // that reads lekarstva is dropped first, since SQLite may refuse the rename while a view
        // names a table that is gone.
        QTest::newRow("no date field")
            << "CREATE TABLE t AS SELECT id, nazvanie, latinskoenazvanie, gruppa, srokgodnosti, proizvoditel "
               "FROM lekarstva; DROP VIEW lekarstva_find_text; DROP TABLE lekarstva;"
               " ALTER TABLE t RENAME TO lekarstva"
            << "В файле %1 в таблице lekarstva нет поля dataizg.";
    }

    // Checks that a file the program cannot use gives exactly one critical box, leaves the table
    // closed and stays the same byte for byte.
    void wrongRegisterIsReportedOnce()
    {
        if (MedFixture::onServer()) QSKIP("about the file (serverThatCannotBeOpenedIsReported)");
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        MedFixture fx;
        if (setup == "text") {
            QFile f(fx.registerPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Plain text repeated 200 times, so the file is long enough to be read as a database
            // header and turned down by its content.
            f.write(QByteArray("Парацетамол;Paracetamolum\n").repeated(200));
        } else if (setup == "Jet" || setup == "ACE") {
            // The first page of an Access file as far as it is looked at: the engine's name at byte 4.
            QFile f(fx.registerPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length 4 is given because the bytes include zeros, at which a C string would
            // end. With 15 characters of name and 4077 zeros the file comes to 4096 bytes.
            f.write(QByteArray("\x00\x01\x00\x00", 4) + "Standard " + setup.toLatin1() + " DB" +
                    QByteArray(4077, '\0'));
        } else {
            fx.writeRegister();
            fx.execute(setup);
        }
        // Read before start(), and within a lambda so that the file is closed again before the
        // program opens it.
        const QByteArray before = [&] {
            QFile f(fx.registerPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        fx.start();
        // The whole list is compared, so a second message would fail the test as well as a wrong
        // text.
        QCOMPARE(fx.messages(), QStringList(expected.arg(fx.registerPath())));
        QCOMPARE(fx.boxes[0].icon, QMessageBox::Critical);
        QVERIFY(!fx.medicines()->isOpen());
        // Nothing is written into somebody else's file.
        QFile f(fx.registerPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Opening a file in order to check it must not turn it into a register or add anything to
        // it.
        QCOMPARE(f.readAll(), before);
    }
};

QTEST_MAIN(MedicineDataTest)
#include "tst_datamodule.moc"
