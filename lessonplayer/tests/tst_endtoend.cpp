// The real program under an X display, worked with real keys and clicks (xdotool) and read
// as a screen reader reads it (AT-SPI): a student signs in, answers by keyboard alone and
// reaches the results; a register that another program holds locked never traps them.
#include "fixture.h"

#include "tests/endtoend.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

using endtoend::waitForFocus;
using endtoend::waitForWindow;
using endtoend::xdotool;

namespace {

// Another program holding the register for writing (reading still works) until released.
class RegisterLock
{
public:
    explicit RegisterLock(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~RegisterLock() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

    QString m_skip;

    // Frame 1 asks for a typed answer, frame 2 offers a list, frame 3 ends the lesson; the
    // tables in SQLite, or as the Paradox tables of a lesson folder from the Windows era.
    static void writeKeyboardLesson(LessonFixture& fx, bool paradox = false)
    {
        const QVariantMap base{{"Form1_type", 1}, {"Kk", 1}, {"N_Noy", 1}, {"No_x0", 1}};
        QVariantMap typed = base;
        typed.insert({{"Edit_x", 20},
                      {"Edit_y", 300},
                      {"Edit_w", 200},
                      {"Edit_h", 26},
                      {"Zedit", "NIL"},
                      {"N_werno", 2}});
        QVariantMap list = base;
        list.insert({{"List1_x", 20},
                     {"List1_y", 300},
                     {"List1_w", 200},
                     {"List1_h", 80},
                     {"Zedit", "TAIL"},
                     {"Memo2", "HEAD\r\nNIL\r\nTAIL"},
                     {"N_werno", 3},
                     {"N_Noy", 2}});
        QVariantMap last = base;
        last.insert({{"Image2", "EXIT"}, {"N_werno", 3}, {"N_Noy", 3}});
        const QList<QVariantMap> frames{LessonFixture::frame(1, typed), LessonFixture::frame(2, list),
                                        LessonFixture::frame(3, last)};
        const QList<QVariantMap> students{
            {{"Nom", 2}, {"Fio", "Petrov"}, {"Gruppa", "7B"}, {"Word", "sova7"}, {"Rejting", 5.0}}};
        if (paradox) {
            fx.writeParadoxFrames(frames);
            fx.writeParadoxRegister(students);
        } else {
            fx.writeFrames(frames);
            fx.writeRegister(students);
        }
    }

    static bool start(endtoend::AccessibleProgram& program, const LessonFixture& fx)
    {
        QProcessEnvironment env = endtoend::onDisplay();
        if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return program.start(QStringLiteral(LESSONPLAYER_BINARY), fx.folder(), env);
    }

    // From the splash through the code word: Enter looks the word up, and Enter again on
    // the focused «Внести изменеия» stores the row.
    static bool signIn(const QString& codeWord)
    {
        const QString splash = waitForWindow("^zastavka", 20000);
        if (splash.isEmpty() || !waitForFocus(splash, 10000)) return false;
        xdotool(
            {"mousemove", "--window", splash, "400", "300", "click", "--repeat", "2", "--delay", "80", "1"});
        const QString signInWindow = waitForWindow("Регистрация", 10000);
        if (signInWindow.isEmpty() || !waitForFocus(signInWindow, 10000)) return false;
        xdotool({"type", "--delay", "40", codeWord});
        xdotool({"key", "Return"});
        xdotool({"key", "Return"});
        return true;
    }

    // The whole lesson by keyboard: the typed answer goes straight into the box, Tab enters
    // the list without answering, the arrows reach the third item and Enter answers it.
    static bool answerByKeyboard()
    {
        const QString lessonWindow = waitForWindow("^Form1", 20000);
        if (lessonWindow.isEmpty() || !waitForFocus(lessonWindow, 10000)) return false;
        xdotool({"type", "--delay", "40", "nil"});
        for (const char* key : {"Return", "Tab", "Down", "Down", "Down", "Return"})
            xdotool({"key", key});
        return true;
    }

    // A click on the results panel outside its controls: store and end.
    static void clickResultsPanel(endtoend::AccessibleProgram& program)
    {
        const QString results = program.firstWindow();
        int w = 0, h = 0;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", results}).split('\n')) {
            if (line.startsWith("WIDTH=")) w = line.mid(6).toInt();
            if (line.startsWith("HEIGHT=")) h = line.mid(7).toInt();
        }
        xdotool({"mousemove", "--window", results, QString::number(w - 16), QString::number(h - 16), "click",
                 "1"});
    }

private Q_SLOTS:
    void initTestCase() { m_skip = endtoend::missing({"xdotool", "dbus-run-session"}, true); }
    void clickThroughToResults();
    void keyboardThroughALesson();
    void lockedRegisterAtSignIn();
    void lockedRegisterAtTheEnd();
    void paradoxFolderThroughALesson();
    void teacherChecksTheLesson();
    void teacherSavesThePaths();
};

void EndToEndTest::clickThroughToResults()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 1}}),
                    LessonFixture::frame(2, {{"Image2", "EXIT"}})});
    fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Page", 1}, {"Word", "teach"}}});
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));

    // The splash: a double click opens the sign-in.
    const QString splash = waitForWindow("^zastavka", 20000);
    QVERIFY2(!splash.isEmpty() && waitForFocus(splash, 10000), "the splash did not appear");
    xdotool({"mousemove", "--window", splash, "400", "300", "click", "--repeat", "2", "--delay", "80", "1"});

    // A new student signs in with a code word, a name and a group.
    const QString signInWindow = waitForWindow("Регистрация", 10000);
    QVERIFY2(!signInWindow.isEmpty() && waitForFocus(signInWindow, 10000),
             "the sign-in window did not appear");
    xdotool({"type", "--delay", "40", "sova7"});
    xdotool({"key", "Return"});
    QVERIFY(!program.shownText("Ваша  фамилия").isEmpty());
    xdotool({"mousemove", "--window", signInWindow, "370", "43", "click", "1"});
    xdotool({"type", "--delay", "40", "Petrov"});
    xdotool({"key", "Return"});
    xdotool({"type", "--delay", "40", "7B"});
    QVERIFY(program.click("Внести изменеия"));

    // The answer on the picture, inside the rectangle (100,100)-(200,200).
    const QString lessonWindow = waitForWindow("^Form1", 10000);
    QVERIFY2(!lessonWindow.isEmpty() && waitForFocus(lessonWindow, 10000),
             "the lesson window did not appear");
    xdotool({"mousemove", "--window", lessonWindow, "150", "150", "click", "1"});

    // The end-of-lesson frame opens the results; a click on their panel stores and ends.
    QVERIFY(endtoend::waitUntilGone("^Form1", 10000));
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    clickResultsPanel(program);
    QVERIFY2(program.process().waitForFinished(20000), "the program did not end after the results");

    const QVariantMap row = fx.registerRow("Petrov");
    QCOMPARE(row.value("Gruppa").toString(), QString("7B"));
    QCOMPARE(row.value("Nom").toInt(), 2);
    QCOMPARE(row.value("Page").toInt(), 2);
    QCOMPARE(row.value("Rejting").toDouble(), 1.0);
    QCOMPARE(row.value("ocenka").toDouble(), 0.0);
    QVERIFY(row.value("Word").toString().startsWith("argon2id:"));
}

void EndToEndTest::keyboardThroughALesson()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    writeKeyboardLesson(fx);
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    QVERIFY2(signIn("sova7"), "the sign-in window did not take the keys");
    QVERIFY2(answerByKeyboard(), "the lesson window did not take the keys");

    // Two right answers and no wrong one: the results show rating 5 + 2.
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    QVERIFY(!program.shownText("нет (меньше 6 ответов)").isEmpty());
    clickResultsPanel(program);
    QVERIFY2(program.process().waitForFinished(20000), "the program did not end after the results");
    const QVariantMap row = fx.registerRow("Petrov");
    QCOMPARE(row.value("Rejting").toDouble(), 7.0);
    QCOMPARE(row.value("Page").toInt(), 3);
}

void EndToEndTest::lockedRegisterAtSignIn()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    writeKeyboardLesson(fx);
    RegisterLock lock(fx.path("reg.db"));
    QVERIFY(lock.held());
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    QVERIFY(signIn("novy5")); // a new student: a row to insert
    // The row cannot be stored: the student is offered the lesson without results.
    QVERIFY(!program.shownText("Начать урок без сохранения результатов?").isEmpty());
    QVERIFY(program.click("Да"));
    QVERIFY(answerByKeyboard());
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    clickResultsPanel(program);
    QVERIFY2(program.process().waitForFinished(20000), "the program did not end after the results");
    lock.release();
    QCOMPARE(fx.registerCount(), 1);
    QCOMPARE(fx.registerRow("Petrov").value("Rejting").toDouble(), 5.0);
}

void EndToEndTest::lockedRegisterAtTheEnd()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    writeKeyboardLesson(fx);
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    QVERIFY(signIn("sova7"));
    // Signed in; another program locks the register before the lesson ends.
    QVERIFY(!waitForWindow("^Form1", 20000).isEmpty());
    RegisterLock lock(fx.path("reg.db"));
    QVERIFY(lock.held());
    QVERIFY(answerByKeyboard());
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    clickResultsPanel(program);
    // «Нет»: the results stay on screen to be stored later.
    QVERIFY(!program.shownText("Выйти без сохранения?").isEmpty());
    QVERIFY(program.click("Нет"));
    QVERIFY(program.gone("Выйти без сохранения?"));
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    QCOMPARE(program.process().state(), QProcess::Running);
    // Still locked: this time the student leaves without storing.
    clickResultsPanel(program);
    QVERIFY(!program.shownText("Выйти без сохранения?").isEmpty());
    QVERIFY(program.click("Да"));
    QVERIFY2(program.process().waitForFinished(20000), "the program did not end");
    lock.release();
    const QVariantMap row = fx.registerRow("Petrov");
    QCOMPARE(row.value("Rejting").toDouble(), 5.0);
    QCOMPARE(row.value("Page").toInt(), 0); // the sign-in stored the row as it was
}

void EndToEndTest::paradoxFolderThroughALesson()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    writeKeyboardLesson(fx, true);
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    // Both tables are converted at start-up, before any window opens them, and the teacher
    // is told so in a box over the splash; Enter closes it.
    QVERIFY(!program.shownText("была таблицей Paradox").isEmpty());
    QVERIFY(!program.shownText("был таблицей Paradox").isEmpty());
    const QString box = waitForWindow("Таблицы Paradox", 10000);
    QVERIFY2(!box.isEmpty() && waitForFocus(box, 10000), "the conversion box did not take the focus");
    xdotool({"key", "Return"});
    QVERIFY(endtoend::waitUntilGone("Таблицы Paradox", 10000));
    // Then the lesson goes as from an SQLite folder: the student's code word still signs in.
    QVERIFY2(signIn("sova7"), "the sign-in window did not take the keys");
    QVERIFY2(answerByKeyboard(), "the lesson window did not take the keys");
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());
    clickResultsPanel(program);
    QVERIFY2(program.process().waitForFinished(20000), "the program did not end after the results");
    const QVariantMap row = fx.registerRow("Petrov");
    QCOMPARE(row.value("Rejting").toDouble(), 7.0);
    QCOMPARE(row.value("Page").toInt(), 3);
    QVERIFY(row.value("Word").toString().startsWith("argon2id:"));
    for (const char* original : {"wopr1.db", "WOPR1.MB", "WOPR1.PX", "reg.db", "REG.PX"})
        QVERIFY2(QFile::exists(fx.path("paradox-original/") + original), original);
}

// The teacher opens the frame editor from the lesson, checks the lesson with F9, reads the
// report as a screen reader does and goes with Enter to the frame of a problem: the lesson
// then shows that frame.
void EndToEndTest::teacherChecksTheLesson()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    fx.writeFrames(
        {LessonFixture::frame(1, {{"N_werno", 2}, {"N_Noy", 1}, {"No_x0", 1}, {"Memo1", "Первый кадр"}}),
         LessonFixture::frame(
             2, {{"N_werno", 3}, {"N_Noy", 9}, {"No_x0", 2}, {"Wav", "ding.wav"}, {"Memo1", "Второй кадр"}}),
         LessonFixture::frame(3, {{"Image2", "EXIT"}, {"N_werno", 3}, {"N_Noy", 3}, {"No_x0", 3}})});
    fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Page", 1}, {"Word", "teach"}}});
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    QVERIFY2(signIn("teach"), "the sign-in window did not take the keys");
    const QString lessonWindow = waitForWindow("^Form1", 20000);
    QVERIFY2(!lessonWindow.isEmpty() && waitForFocus(lessonWindow, 10000),
             "the lesson window did not appear");
    QVERIFY(!program.shownText("Первый кадр").isEmpty());

    // «?» opens the editor; F9 there checks the lesson.
    QVERIFY(program.click("Редактор кадров"));
    const QString editor = waitForWindow("^Form2", 10000);
    QVERIFY2(!editor.isEmpty() && waitForFocus(editor, 10000), "the frame editor did not appear");
    xdotool({"key", "F9"});
    const QString report = waitForWindow("Проверка урока", 10000);
    QVERIFY2(!report.isEmpty() && waitForFocus(report, 10000), "the report did not appear");
    QVERIFY(!program.shownText("Кадров 3, найдено ошибок: 2").isEmpty());
    QVERIFY(!program.shownText("Кадр 2: переход N_Noy → 9 (такого кадра нет)").isEmpty());
    QVERIFY(!program.shownText("Кадр 2: нет звука Wav «ding.wav»").isEmpty());

    // The first problem is chosen already: Enter goes to its frame in the editor.
    xdotool({"key", "Return"});
    QVERIFY2(waitForFocus(editor, 10000), "the editor did not take the focus back");
    // Back in the lesson, the chosen frame is the one shown.
    xdotool({"mousemove", "--window", lessonWindow, "300", "12", "click", "1"}); // the status line: no answer
    QVERIFY(!program.shownText("Второй кадр").isEmpty());
}
QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

// The teacher's own answers, a wrong one first, are the path the journal shows for the
// teacher's row; both tables are saved by keyboard through the save dialog.
void EndToEndTest::teacherSavesThePaths()
{
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    LessonFixture fx;
    writeKeyboardLesson(fx);
    fx.writeRegister(
        {{{"Nom", 1}, {"Fio", "Teacher"}, {"Page", 0}, {"Word", "teach"}},
         {{"Nom", 2}, {"Fio", "Petrov"}, {"Gruppa", "7B"}, {"Word", "sova7"}, {"Rejting", 5.0}}});
    QVERIFY(QDir(fx.folder()).mkdir("out"));
    endtoend::AccessibleProgram program("lessonplayer", LESSONPLAYER_PROBE);
    QVERIFY(start(program, fx));
    QVERIFY2(signIn("teach"), "the sign-in window did not take the keys");
    const QString lessonWindow = waitForWindow("^Form1", 20000);
    QVERIFY2(!lessonWindow.isEmpty() && waitForFocus(lessonWindow, 10000),
             "the lesson window did not appear");
    // Wrong, then right: the frame is presented again, its box empty, and then the next.
    for (const char* answer : {"x", "nil"}) {
        xdotool({"type", "--delay", "40", answer});
        xdotool({"key", "Return"});
    }
    // The list's third item (the teacher's Tab order passes the editor button first).
    QVERIFY(!program.shownText("Кадр 2").isEmpty());
    xdotool({"mousemove", "--window", lessonWindow, "40", "340", "click", "1"});
    QVERIFY(!program.shownText("Ваш   Результат").isEmpty());

    // The teacher's results open the journal, its path grid on the teacher's row.
    QVERIFY(program.click("Редактировать"));
    const QString journal = waitForWindow("журнала и рейтинга", 10000);
    QVERIFY2(!journal.isEmpty(), "the journal did not appear");
    xdotool({"mousemove", "--window", journal, "200", "80", "click", "1"});
    QVERIFY2(waitForFocus(journal, 10000), "the journal did not take the focus");
    QVERIFY(!program.shownText("ответов: 3").isEmpty());

    const QString journalFile = fx.folder() + "/out/class.csv";
    const QString pathsFile = fx.folder() + "/out/paths.csv";
    const std::pair<const char*, QString> saves[] = {{"ctrl+s", journalFile}, {"ctrl+shift+s", pathsFile}};
    for (const auto& [keys, file] : saves) {
        xdotool({"key", keys});
        const QString dialog = waitForWindow("^Сохранить", 10000);
        QVERIFY2(!dialog.isEmpty() && waitForFocus(dialog, 10000), "the save dialog did not take the focus");
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "20", file});
        xdotool({"key", "Return"});
        QVERIFY(!program.shownText("Сохранено строк").isEmpty());
        xdotool({"key", "Return"});
        QVERIFY(endtoend::waitUntilGone("^Сохранить", 10000));
        // With no window manager to hand the focus back, the teacher clicks the journal.
        xdotool({"mousemove", "--window", journal, "200", "80", "click", "1"});
        QVERIFY2(waitForFocus(journal, 10000), "the journal did not take the focus back");
    }
    QByteArray paths = fx.readBytes(pathsFile);
    QVERIFY(paths.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(paths.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("N;ФИО;Группа;Кадр;Ответ;Верно;Время"));
    QVERIFY2(lines[1].startsWith("1;Teacher;;1;x;нет;"), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("1;Teacher;;1;nil;да;"), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith("1;Teacher;;2;TAIL;да;"), qPrintable(lines[3]));
    const QString journalText = QString::fromUtf8(fx.readBytes(journalFile).mid(3));
    QVERIFY2(journalText.contains("\r\n2;Petrov;7B;5;0;0\r\n"), qPrintable(journalText));

    // The answers were logged as they came: the run's results are not needed for them.
    program.process().terminate();
    QVERIFY(program.process().waitForFinished(20000));
}
