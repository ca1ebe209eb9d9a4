/*
 * Binds memo and rich-text boxes to a dataset over a small SQLite table and checks both
 * directions: moving, cancelling or closing the dataset changes what the boxes show, and typing in
 * a box changes the current row. Typed text first lives in the dataset's row, in the Edit state,
 * and reaches the file when a refresh or a move to another row posts it. The tests therefore
 * compare three places: the box, the dataset and the file, which is read separately. Each test
 * gets a new file and dataset before it runs.
 */
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "text/rtf.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <sqlite3.h>

#include "sqlitefixture.h"

using plat::Dataset;

using testsql::execSql;
using testsql::storedText;
using testsql::storedValue;

namespace {

// Types text as key presses, Cyrillic included (keyClicks knows only ASCII keys).
void typeText(QWidget* widget, const QString& text)
{
    // The character travels as the text of the key event, which is what the box inserts; the key
    // code stays unknown.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class DataWidgetsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileNo = 0;
    QString m_path;
    std::unique_ptr<Dataset> m_ds;

    // Three frames: rich text, plain text kept in the rich-text field, blanks and a number.
    QString makeFrames()
    {
        const QString path = m_dir.filePath(QStringLiteral("wopr%1.db").arg(++m_fileNo));
        // Score has no declared type, so SQLite keeps 2.5 and 7 as the numbers they are.
        execSql(path,
                QStringLiteral(
                    "CREATE TABLE wopr1 (N INTEGER, Memo1 TEXT, Memo2 TEXT, Score);"
                    "INSERT INTO wopr1 VALUES (1, '{\\rtf1\\ansi\\ansicpg1251 \\b Hello\\b0  world\\par}',"
                    "  'first note', 2.5);"
                    "INSERT INTO wopr1 VALUES (2, 'plain text', NULL, NULL);"
                    "INSERT INTO wopr1 VALUES (3, NULL, '', 7);"));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The C locale gives numbers a decimal point on any machine, which the expected 2.5 relies
        // on.
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        m_path = makeFrames();
        m_ds = std::make_unique<Dataset>();
        m_ds->setDatabaseFile(m_path);
        m_ds->setTableName(QStringLiteral("wopr1"));
        m_ds->open();
    }

    // The boxes are locals of the test methods and are already destroyed here, so none is still
    // bound when the dataset goes.
    void cleanup() { m_ds.reset(); }

    void memoFollowsTheCurrentRow()
    {
        plat::DBMemo memo;
        plat::DBMemo number;
        // Field names may differ in case: memo2 here, Memo2 in the table.
        memo.bind(m_ds.get(), QStringLiteral("memo2"));
        number.bind(m_ds.get(), QStringLiteral("Score"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("first note"));
        QCOMPARE(number.toPlainText(), QStringLiteral("2.5"));
        m_ds->next();
        QCOMPARE(memo.toPlainText(), QString()); // NULL
        m_ds->next();
        QCOMPARE(memo.toPlainText(), QString()); // empty text
        QCOMPARE(number.toPlainText(), QStringLiteral("7"));
        QVERIFY(m_ds->locate(QStringLiteral("N"), 1));
        QCOMPARE(memo.toPlainText(), QStringLiteral("first note"));
        m_ds->close();
        // The box is still bound after the close, but must not go on showing the last row's text.
        QCOMPARE(memo.toPlainText(), QString());
    }

    void typedTextIsStoredOnRefresh()
    {
        plat::DBMemo memo;
        plat::DBMemo sameField; // a second view of the same field follows the typing
        memo.bind(m_ds.get(), QStringLiteral("Memo2"));
        sameField.bind(m_ds.get(), QStringLiteral("Memo2"));
        QTextCursor at = memo.textCursor();
        at.setPosition(5); // typing in the middle shows a reload: the cursor would jump
        memo.setTextCursor(at);
        QTest::keyClicks(&memo, QStringLiteral(" and more"));
        // Each key went into the row without the box reloading under the cursor.
        QCOMPARE(memo.toPlainText(), QStringLiteral("first and more note"));
        // 5 + 9 typed characters = 14.
        QCOMPARE(memo.textCursor().position(), 14);
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        QCOMPARE(m_ds->asString(QStringLiteral("Memo2")), QStringLiteral("first and more note"));
        QCOMPARE(sameField.toPlainText(), QStringLiteral("first and more note"));
        // The file still holds the old text: the edit is pending in the dataset, and the refresh
        // below must post it before reading the rows again.
        QCOMPARE(storedText(m_path, "SELECT Memo2 FROM wopr1 WHERE N = 1"), QStringLiteral("first note"));
        m_ds->refresh();
        QCOMPARE(storedText(m_path, "SELECT Memo2 FROM wopr1 WHERE N = 1"),
                 QStringLiteral("first and more note"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("first and more note"));
        QCOMPARE(memo.textCursor().position(), 14); // the row read back is what it shows

        // Emptying the box blanks the field.
        memo.selectAll();
        QTest::keyClick(&memo, Qt::Key_Delete);
        // Moving to another row posts the edit too. The emptied box is stored as NULL, not as an
        // empty text.
        m_ds->next();
        QCOMPARE(storedText(m_path, "SELECT Memo2 FROM wopr1 WHERE N = 1"), QStringLiteral("<null>"));
    }

    void readOnlyMemoNeverWrites()
    {
        plat::DBMemo memo;
        memo.setReadOnly(true);
        memo.bind(m_ds.get(), QStringLiteral("Memo2"));
        // setPlainText changes a read-only box all the same, but the change must neither start an
        // edit nor reach the row.
        memo.setPlainText(QStringLiteral("changed by the program"));
        QCOMPARE(m_ds->state(), Dataset::State::Browse);
        QCOMPARE(m_ds->asString(QStringLiteral("Memo2")), QStringLiteral("first note"));
    }

    void richEditShowsAndStoresRtf()
    {
        plat::DBRichEdit rich;
        rich.bind(m_ds.get(), QStringLiteral("MEMO1"));
        QCOMPARE(rich.toPlainText(), QStringLiteral("Hello world"));
        QTextCursor c(rich.document());
        c.setPosition(1);
        // charFormat describes the character before the cursor, so position 1 asks about the H of
        // the bold Hello.
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        m_ds->next();
        QCOMPARE(rich.toPlainText(), QStringLiteral("plain text")); // plain text as it stands
        m_ds->next();
        QCOMPARE(rich.toPlainText(), QString());

        m_ds->first();
        QTextCursor at = rich.textCursor();
        at.setPosition(5);
        rich.setTextCursor(at);
        typeText(&rich, QStringLiteral(" и мир"));
        // 5 + 6 typed characters = 11.
        QCOMPARE(rich.textCursor().position(), 11);
        m_ds->refresh();
        const QString stored = storedText(m_path, "SELECT Memo1 FROM wopr1 WHERE N = 1");
        QVERIFY2(plat::rtf::isRtf(stored), qPrintable(stored));
        // The stored text is loaded into a fresh document and compared as plain text, so the test
        // does not depend on the exact RTF markup written.
        QTextDocument reread;
        plat::rtf::setStoredText(&reread, stored);
        QCOMPARE(reread.toPlainText(), QStringLiteral("Hello и мир world"));
        // The stored RTF read back after the refresh is what the box already shows: the
        // cursor stays where the person left it.
        QCOMPARE(rich.textCursor().position(), 11);
        QCOMPARE(rich.toPlainText(), QStringLiteral("Hello и мир world"));
    }

    void cancelRestoresTheShownText()
    {
        plat::DBRichEdit rich;
        rich.bind(m_ds.get(), QStringLiteral("Memo1"));
        m_ds->next();
        QTest::keyClicks(&rich, QStringLiteral("x"));
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        m_ds->cancel();
        QCOMPARE(rich.toPlainText(), QStringLiteral("plain text"));
        // The typed x was never posted, so the file has to hold the old text as well.
        QCOMPARE(storedText(m_path, "SELECT Memo1 FROM wopr1 WHERE N = 2"), QStringLiteral("plain text"));
    }

    void closedOrEmptyTableShowsNothing()
    {
        plat::DBMemo memo;
        plat::DBRichEdit rich;
        memo.setPlainText(QStringLiteral("stale"));
        m_ds->close();
        // Binding to a closed dataset must clear the text already in the box.
        memo.bind(m_ds.get(), QStringLiteral("Memo2"));
        rich.bind(m_ds.get(), QStringLiteral("Memo1"));
        QCOMPARE(memo.toPlainText(), QString());
        QTest::keyClicks(&memo, QStringLiteral("typed")); // nowhere to store it: no throw
        QCOMPARE(m_ds->state(), Dataset::State::Inactive);

        execSql(m_path, QStringLiteral("DELETE FROM wopr1"));
        // Opening the dataset again reaches the boxes bound while it was closed; with no rows they
        // stay blank.
        m_ds->open();
        QCOMPARE(memo.toPlainText(), QString());
        QCOMPARE(rich.toPlainText(), QString());
        // A field the table lacks shows as blank and raises nothing.
        memo.bind(m_ds.get(), QStringLiteral("NoSuchField"));
        QCOMPARE(memo.toPlainText(), QString());

        m_ds.reset(); // the dataset goes first; the boxes must let go of it
        QVERIFY(!memo.dataset());
        QTest::keyClicks(&rich, QStringLiteral("after"));
        // With its dataset gone, the box is an ordinary editor and keeps what is typed.
        QCOMPARE(rich.toPlainText(), QStringLiteral("after"));
    }
};

QTEST_MAIN(DataWidgetsTest)
#include "tst_data_widgets.moc"
