/*
 * Runs Qt Test cases on a dataset and the model, grid and navigator that show it, checking what
 * each displays against what is stored in SQLite. Every case starts from a new three-row table
 * opened through one shared dataset, to which the case attaches its own local widgets or models.
 * Control is tested both ways: moving or editing the dataset must move the view, and selecting,
 * typing, scrolling or clicking must reach the dataset. Message boxes are caught by a hook that
 * records them and returns a preset answer, so no case waits for a user.
 */
#include "app/messages.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <sqlite3.h>

#include "sqlitefixture.h"

using plat::Dataset;
using plat::DBNavigator;

using testsql::execSql;
using testsql::storedText;
using testsql::storedValue;

namespace {

} // namespace

// Qt Test finds the private slots through the meta-object: initTestCase runs once, while init and
// cleanup run around each test slot. State meant to be fresh for a case therefore has to be set in
// init.
class DataGridTest : public QObject
{
    Q_OBJECT

private:
    // Holds all database files of the run and is removed with them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    int m_fileNo = 0;
    QString m_path;
    std::unique_ptr<Dataset> m_ds;
    // Requests caught by the message hook since init, oldest first; the cases check both their
    // count and their text.
    QList<plat::MessageRequest> m_boxes;
    // Returned by the hook for every request, so a case must set it before the action that asks.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // A register in the order of its name index.
    QVector<plat::GridColumn> registerColumns() const
    {
        // The flag after the width makes a column read-only, as for Rejting and Word. The colour
        // becomes the cell background, and the last character masks the text, one mark per letter.
        return {
            {"Nom", "N", 25, false, {}, {}, {}},
            {"Fio", "ФИО", 229, false, QColor(Qt::yellow), {}, {}},
            {"Rejting", "Рейтинг", 48, true, {}, {}, {}},
            {"Word", "Шифр", -1, true, {}, {}, QChar('*')},
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The C locale fixes the decimal point, so the expected text 4.25 does not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale::c());
        // The hook reads m_answer at the time of each request, so changing the member later
        // changes the reply without installing the hook again.
        plat::setMessageHook([this](const plat::MessageRequest& r) {
            m_boxes << r;
            return m_answer;
        });
    }

    void init()
    {
        // The counter gives each case its own file, reg1.db, then reg2.db and so on, so no rows
        // carry over.
        m_path = m_dir.filePath(QStringLiteral("reg%1.db").arg(++m_fileNo));
        // NOT NULL on Word lets later cases provoke a refused post, and the NULL Rejting of Бобров
        // gives an empty number cell to check.
        execSql(m_path, QStringLiteral("CREATE TABLE reg (Nom INTEGER, Fio TEXT, Gruppa TEXT, Rejting REAL,"
                                       "  Word TEXT NOT NULL DEFAULT 'x');"
                                       "INSERT INTO reg VALUES (1, 'Учитель', '', 5, 'teach');"
                                       "INSERT INTO reg VALUES (2, 'Иванов', '7А', 4.25, 'iv');"
                                       "INSERT INTO reg VALUES (3, 'Бобров', '7Б', NULL, 'bob');"));
        m_ds = std::make_unique<Dataset>();
        m_ds->setDatabaseFile(m_path);
        m_ds->setTableName(QStringLiteral("reg"));
        // Sorted by Fio the rows are 0 Бобров (Nom 3), 1 Иванов (Nom 2) and 2 Учитель (Nom 1), not
        // the order of insertion. The row numbers in the cases rely on this.
        m_ds->setSort(QStringLiteral("Fio"));
        m_ds->open();
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
    }

    // Runs after the case has returned, so its local models and widgets, which were given a plain
    // pointer to the dataset, are already destroyed.
    void cleanup() { m_ds.reset(); }

    void modelShowsColumnsAsListed()
    {
        plat::DatasetModel model(m_ds.get());
        QCOMPARE(model.columnCount(), 5); // every field when none are listed
        model.setColumns(registerColumns());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ФИО"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Бобров"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("4.25"));
        QCOMPARE(model.index(0, 2).data().toString(), QString());
        // Row 2 stores the five letters of teach, hence five stars.
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("*****"));
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("1")));
    }

    void editedCellsGoThroughTheDataset()
    {
        plat::DatasetModel model(m_ds.get());
        model.setColumns(registerColumns());
        // Row 1 is Иванов with Nom 2. Writing through the model first moves the dataset from row 0
        // to row 1 and puts it in edit state; the new value is still pending.
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("22")));
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        QCOMPARE(m_ds->value("Nom"), QVariant(qint64(22)));
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("✎"));
        // Text in a number column is refused through the error box, nothing is written.
        QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("два")));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains("Nom"), qPrintable(m_boxes[0].text));
        // The refused text leaves the earlier pending 22 in place.
        QCOMPARE(m_ds->value("Nom"), QVariant(qint64(22)));
        // Editing another row stores this one first.
        QVERIFY(model.setData(model.index(2, 1), QStringLiteral("Учитель Н.")));
        QCOMPARE(storedText(m_path, "SELECT Nom FROM reg WHERE Word = 'iv'"), QStringLiteral("22"));
        // No further move follows to store the last edit, so it needs its own post before the file
        // is read.
        m_ds->post();
        QCOMPARE(storedText(m_path, "SELECT Fio FROM reg WHERE Nom = 1"), QStringLiteral("Учитель Н."));
    }

    void gridAndDatasetShareTheCurrentRow()
    {
        plat::DBGrid grid;
        grid.setDataset(m_ds.get());
        grid.setColumns(registerColumns());
        QCOMPARE(grid.columnWidth(1), 229);
        QCOMPARE(grid.currentIndex().row(), 0);
        m_ds->last();
        QCOMPARE(grid.currentIndex().row(), 2);
        // The opposite direction: selecting a cell in the grid moves the dataset.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(m_ds->asString("Fio"), QStringLiteral("Иванов"));

        // A row that cannot be stored keeps both on it, with the reason shown.
        m_ds->setValue("Word", QVariant());
        // Leaving the row makes the dataset try to store it, and SQLite refuses the null Word. The
        // move is then undone, so grid and dataset both stay on row 1.
        grid.setCurrentIndex(grid.model()->index(0, 1));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains("NOT NULL"), qPrintable(m_boxes[0].text));
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(grid.currentIndex().row(), 1);
        m_ds->cancel();

        // Re-sorting and inserting keep the grid on the dataset's row.
        m_ds->setSort(QStringLiteral("Nom DESC"));
        QCOMPARE(grid.currentIndex().row(), m_ds->recNo());
        // The new row counts at once, before any post: it becomes row 3 of 4, and cancel takes it
        // away again.
        m_ds->append();
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 3);
        m_ds->cancel();
        QCOMPARE(grid.model()->rowCount(), 3);
    }

    // A large dataset is shown through a window of rows; here "large" is 20 rows.
    void largeDatasetIsShownThroughAWindow()
    {
        // Row r holds Nom 101 + r and the name numbered r + 1, so row 30 is Nom 131, Ф31. Padding
        // to two digits keeps text order equal to number order; unpadded, Ф10 would sort before
        // Ф2.
        QString rows;
        for (int i = 1; i <= 60; ++i)
            rows += QStringLiteral("INSERT INTO reg VALUES (%1, 'Ф%2', '', 0, 'w');").arg(100 + i).arg(i, 2, 10, QChar('0'));
        execSql(m_path, "DELETE FROM reg;" + rows);
        // The rows were replaced over a separate route, so the dataset must read them again.
        m_ds->refresh();
        plat::DBGrid grid;
        grid.setDataset(m_ds.get());
        grid.setColumns(registerColumns());
        plat::DatasetModel* model = grid.datasetModel();
        model->setWindowThreshold(20);
        grid.resize(400, 300);
        grid.show();
        // The window's capacity depends on the grid's real height, so the grid is shown and its
        // events handled before the capacity is read.
        QCoreApplication::processEvents();
        const int shown = model->windowCapacity(); // rows the grid shows whole
        QVERIFY2(shown >= 3 && shown < 30, qPrintable(QString::number(shown)));
        // Takes a line of the window, not a dataset row; the two agree only while the window top
        // is 0.
        auto fio = [&](int row) { return model->index(row, 1).data().toString(); };
        auto current = [&] { return model->datasetRow(grid.currentIndex().row()); };
        auto press = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
            QKeyEvent event(QEvent::KeyPress, key, modifiers);
            QCoreApplication::sendEvent(&grid, &event);
        };

        QVERIFY(model->isWindowed());
        QCOMPARE(model->rowCount(), shown + 1); // and one row partly shown
        QCOMPARE(fio(0), QStringLiteral("Ф01"));
        // The scroll bar counts window tops. If 10 rows fit, the last top is 50, showing rows 50
        // to 59.
        QCOMPARE(grid.verticalScrollBar()->maximum(), 60 - shown);

        // The dataset moving far brings the window to it; the view's line is its row.
        m_ds->moveTo(45);
        QCOMPARE(model->windowTop(), 45 - shown + 1);
        QCOMPARE(grid.currentIndex().row(), shown - 1);
        QCOMPARE(fio(shown - 1), QStringLiteral("Ф46"));
        QCOMPARE(model->headerData(shown - 1, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(grid.verticalScrollBar()->value(), model->windowTop());

        // Scrolling moves the window, not the dataset; the current line leaves with its row.
        grid.verticalScrollBar()->setValue(0);
        QCOMPARE(model->windowTop(), 0);
        QCOMPARE(fio(0), QStringLiteral("Ф01"));
        QCOMPARE(m_ds->recNo(), 45);
        QVERIFY(!grid.currentIndex().isValid());
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString());

        // Choosing a line moves the dataset to the row shown there.
        grid.setCurrentIndex(model->index(4, 1));
        QCOMPARE(m_ds->recNo(), 4);
        QCOMPARE(m_ds->asString("Fio"), QStringLiteral("Ф05"));

        // A click on the line partly shown at the bottom moves the window up to it only
        // after a double-click's time, so a second click lands on the same row.
        grid.verticalScrollBar()->setValue(0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model->index(shown, 1)).center());
        // The dataset moves at once; only the window waits.
        QCOMPARE(m_ds->recNo(), shown);
        QCOMPARE(model->windowTop(), 0);
        QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{model->index(shown, 1)});
        // The shift comes from a delay, so the check has to keep the event loop running until it
        // happens. The same row then stands one line higher, and selection and current line must
        // follow it.
        QTRY_COMPARE(model->windowTop(), 1);
        QCOMPARE(grid.currentIndex().row(), shown - 1);
        QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{model->index(shown - 1, 1)});
        QCOMPARE(fio(shown - 1), m_ds->asString("Fio"));

        // Keys go on past the window's edges.
        grid.verticalScrollBar()->setValue(0);
        grid.setCurrentIndex(model->index(shown - 1, 1));
        press(Qt::Key_Down);
        QCOMPARE(m_ds->recNo(), shown);
        QCOMPARE(model->windowTop(), 1);
        QCOMPARE(current(), shown);
        press(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_ds->recNo(), 59);
        QCOMPARE(model->windowTop(), 60 - shown);
        QCOMPARE(model->rowCount(), shown); // nothing below the last row
        QCOMPARE(fio(shown - 1), QStringLiteral("Ф60"));
        press(Qt::Key_Down);
        QCOMPARE(m_ds->recNo(), 59);
        // A page is the number of whole lines: with 10 of them, row 59 goes to row 49.
        press(Qt::Key_PageUp);
        QCOMPARE(m_ds->recNo(), 59 - shown);
        QCOMPARE(current(), 59 - shown);
        press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(m_ds->recNo(), 0);
        QCOMPARE(model->windowTop(), 0);

        // A cell edited in the window is the dataset row shown there.
        m_ds->moveTo(30);
        // Translates a dataset row to its line in the window; the check below requires a
        // non-negative result before the line is used.
        const int row = model->modelRow(30);
        QVERIFY(row >= 0);
        QVERIFY(model->setData(model->index(row, 1), QStringLiteral("Ф31 изм.")));
        m_ds->post();
        QCOMPARE(storedText(m_path, "SELECT Fio FROM reg WHERE Nom = 131"), QStringLiteral("Ф31 изм."));

        // Fewer rows than the threshold: the whole dataset again, and back.
        m_ds->setFilter(QStringLiteral("Nom"), 110);
        QVERIFY(!model->isWindowed());
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(grid.currentIndex().row(), 0);
        m_ds->setFilter(QString(), QVariant());
        QVERIFY(model->isWindowed());
        QCOMPARE(current(), m_ds->recNo());
        QCOMPARE(fio(grid.currentIndex().row()), m_ds->asString("Fio"));

        // A deleted row closes the gap in the window.
        m_answer = QMessageBox::Yes;
        // The name on the following line is read before the deletion, because afterwards that row
        // takes the current line.
        const QString next = model->index(grid.currentIndex().row() + 1, 1).data().toString();
        m_ds->remove();
        QCOMPARE(fio(grid.currentIndex().row()), next);
        QCOMPARE(grid.verticalScrollBar()->maximum(), 59 - shown);
    }

    void navigatorButtonsFollowTheState()
    {
        DBNavigator nav;
        // Gives one digit per button in enum order, 1 for enabled, so a whole state is compared as
        // a single string. It relies on the values from First to Refresh being consecutive.
        auto enabled = [&] {
            QString s;
            for (int b = DBNavigator::First; b <= DBNavigator::Refresh; ++b)
                s += nav.button(DBNavigator::Button(b))->isEnabled() ? '1' : '0';
            return s;
        };
        QCOMPARE(enabled(), QStringLiteral("0000000000")); // no dataset
        nav.setDataset(m_ds.get());
        //                                 F P N L I D E P C R
        QCOMPARE(enabled(), QStringLiteral("0011111001"));
        m_ds->last();
        // On the last row the two forward buttons go off and the two backward ones come on.
        QCOMPARE(enabled(), QStringLiteral("1100111001"));
        m_ds->setValue("Fio", "Я");
        // Setting a value starts an edit: Edit goes off, Post and Cancel come on.
        QCOMPARE(enabled(), QStringLiteral("1100110111"));
        m_ds->cancel();
        m_ds->close();
        QCOMPARE(enabled(), QStringLiteral("0000000000"));
        for (int b = DBNavigator::First; b <= DBNavigator::Refresh; ++b)
            QVERIFY(!nav.button(DBNavigator::Button(b))->toolTip().isEmpty());
    }

    void navigatorActs()
    {
        DBNavigator nav;
        nav.setDataset(m_ds.get());
        nav.button(DBNavigator::Next)->click();
        QCOMPARE(m_ds->asString("Fio"), QStringLiteral("Иванов"));
        nav.button(DBNavigator::Insert)->click();
        QCOMPARE(m_ds->state(), Dataset::State::Insert);
        m_ds->setValue("Fio", "Андреев");
        // The stored row takes its place in the Fio order, and Андреев sorts before Бобров, so the
        // dataset follows it to row 0.
        nav.button(DBNavigator::Post)->click();
        QCOMPARE(m_ds->recNo(), 0); // by name: first
        QCOMPARE(storedText(m_path, "SELECT count(*) FROM reg"), QStringLiteral("4"));

        // Delete asks; No keeps the row.
        m_answer = QMessageBox::No;
        nav.button(DBNavigator::Delete)->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Удалить запись?"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Question);
        QCOMPARE(storedText(m_path, "SELECT count(*) FROM reg"), QStringLiteral("4"));
        m_answer = QMessageBox::Yes;
        nav.button(DBNavigator::Delete)->click();
        QCOMPARE(storedText(m_path, "SELECT count(*) FROM reg WHERE Fio = 'Андреев'"), QStringLiteral("0"));

        // A refused post is shown and the row stays in edit state.
        nav.button(DBNavigator::Edit)->click();
        m_ds->setValue("Word", QVariant());
        nav.button(DBNavigator::Post)->click();
        // Two delete questions, one answered No and one Yes, came before the error, which is
        // therefore the third box at index 2.
        QCOMPARE(m_boxes.size(), 3);
        QCOMPARE(m_boxes[2].icon, QMessageBox::Critical);
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        nav.button(DBNavigator::Cancel)->click();
        QCOMPARE(m_ds->state(), Dataset::State::Browse);
        // Changed behind the dataset's back, so the new name appears only after Refresh; sorted by
        // Fio, it is then the first row.
        execSql(m_path, "UPDATE reg SET Fio = 'Аист' WHERE Nom = 3");
        nav.button(DBNavigator::Refresh)->click();
        nav.button(DBNavigator::First)->click();
        QCOMPARE(m_ds->asString("Fio"), QStringLiteral("Аист"));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(DataGridTest)
#include "tst_data_grid.moc"
