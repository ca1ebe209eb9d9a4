// `lessonplayer --teacher`: the teacher's row is made or replaced from scripted input, with
// its code word hashed like every other; wrong input or an unusable register changes
// nothing and says why; the real program does it from a pipe with no display.
#include "fixture.h"

#include "registerstore.h"
#include "teachercommand.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the run finds at the path of reg.db: nothing, a register from one of the fixture's two
// writers, or a folder of that name, which cannot be opened as a file.
enum class Folder { Empty, Register, ClearRegister, RegisterIsAFolder };

// Both register writers get these rows. The teacher is the row with Nom 1; the student's word
// "sova" serves the duplicate-word case and the final check that students can still sign in.
const QList<QVariantMap> Class = {
    {{"Nom", 1}, {"Fio", "Старый Учитель"}, {"Gruppa", "каф"}, {"Word", "old"}, {"Rejting", 3.5}, {"Page", 7},
     {"ocenka", 4.0}},
    {{"Nom", 2}, {"Fio", "Яковлев Илья"}, {"Word", "sova"}, {"Page", 3}}};

} // namespace

// Lets the enum travel inside a QVariant through addColumn and QFETCH. The macro specialises a Qt
// template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Folder)

class TeacherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each test with the slot of the same name plus _data by name alone and runs the
    // test once for each row added there.
    void scriptedInput_data();
    void scriptedInput();
    void realProgramFromPipe_data();
    void realProgramFromPipe();
};

void TeacherTest::scriptedInput_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<bool>("noRoom");
    QTest::addColumn<QByteArray>("input");
    // Part of what stderr says, {register} for the register's full path; empty when the teacher is stored.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVariantMap>("teacher"); // the stored teacher row's fields afterwards
    // Values are compared as text later, so the null Gruppa matches a stored NULL or empty text,
    // and 0 matches 0.0.
    const QVariantMap anna{{"Nom", 1}, {"Fio", "Иванова Анна Петровна"}, {"Gruppa", QVariant()},
                           {"Rejting", 0}, {"Page", 0}, {"ocenka", 0}};
    const QVariantMap oldTeacher{{"Nom", 1}, {"Fio", "Старый Учитель"}, {"Gruppa", "каф"},
                                 {"Rejting", 3.5}, {"Page", 7}, {"ocenka", 4}};
    // Only the name differs from the old teacher: group, rating, page and grade must survive the
    // replacement.
    QVariantMap replaced = oldTeacher;
    replaced["Fio"] = "Иванова Анна Петровна";
    const QByteArray script = "Иванова Анна Петровна\nберёза7\nберёза7\n";

    QTest::newRow("new register") << Folder::Empty << false << script << QString() << anna;
    QTest::newRow("replaces the teacher, keeps the rest") << Folder::Register << false << script << QString()
                                                          << replaced;
    QTest::newRow("lines from Windows, name padded")
        << Folder::Register << false << QByteArray("  Иванова Анна Петровна \r\nберёза7\r\nберёза7\r\n") << QString()
        << replaced;
    // The duplicate check has to leave out the row being replaced, or a teacher could not keep the
    // same word.
    QTest::newRow("the teacher's own word again")
        << Folder::Register << false << QByteArray("Иванова Анна Петровна\nold\nold\n") << QString() << replaced;
    QTest::newRow("old clear register") << Folder::ClearRegister << false << script << QString() << replaced;
    // The two words differ only in the case of the first letter, so a comparison that ignores case
    // would fail this row.
    QTest::newRow("words differ") << Folder::Register << false << QByteArray("Иванова\nберёза7\nБерёза7\n")
                                  << "не совпадают" << oldTeacher;
    QTest::newRow("empty name") << Folder::Register << false << QByteArray("  \nберёза7\nберёза7\n") << "ФИО"
                                << oldTeacher;
    QTest::newRow("empty word") << Folder::Register << false << QByteArray("Иванова\n\n\n") << "пустым"
                                << oldTeacher;
    QTest::newRow("input ends early") << Folder::Register << false << QByteArray("Иванова\nберёза7\n")
                                      << "три строки" << oldTeacher;
    // Signing in takes the first row with a word: a shared one would let one of the two in as the other.
    QTest::newRow("another student's word")
        << Folder::Register << false << QByteArray("Иванова\nsova\nsova\n") << "другому" << oldTeacher;
    QTest::newRow("register cannot be written") << Folder::Register << true << script << "{register}" << oldTeacher;
    // The empty map switches off the row checks, since there is no register file to read a row
    // from.
    QTest::newRow("register cannot be opened") << Folder::RegisterIsAFolder << false << script << "{register}"
                                               << QVariantMap();
}

void TeacherTest::scriptedInput()
{
    QFETCH(Folder, folder);
    QFETCH(bool, noRoom);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    QFETCH(QVariantMap, teacher);
    LessonFixture fx;
    // The fixture's path is known only at run time, so the data rows carry a placeholder that is
    // filled in here.
    error.replace("{register}", fx.path("reg.db"));
    if (folder == Folder::Register)
        fx.writeRegister(Class);
    else if (folder == Folder::ClearRegister)
        fx.writeClearRegister(Class);
    else if (folder == Folder::RegisterIsAFolder)
        QVERIFY(QDir(fx.folder()).mkdir("reg.db"));
    const QByteArray before = fx.readBytes("reg.db");

    // QBuffer works on the array it is given by pointer, so `input` must live as long as `in`.
    QBuffer in(&input);
    QBuffer out;
    QBuffer err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    teachercommand::Console console{in, out, err, {}};
    int code = -1;
    {
        // The optional builds the guard only for rows that ask for it, and the inner block
        // destroys it before the register is read back below.
        std::optional<NoRoomForFiles> full;
        if (noRoom)
            full.emplace();
        code = teachercommand::makeTeacher(fx.path("reg.db"), console);
    }

    const QString said = QString::fromUtf8(out.data() + err.data());
    // The second input line is the word. value(1) gives an empty array when the line is missing,
    // and trimmed() drops the "\r" of Windows lines, so "берёза7\r" becomes "берёза7".
    const QString word = QString::fromUtf8(input.split('\n').value(1)).trimmed();
    if (!word.isEmpty())
        QVERIFY2(!said.contains(word), qPrintable(said)); // the code word is never shown
    if (error.isEmpty()) {
        QCOMPARE(code, 0);
        QCOMPARE(err.data(), QByteArray());
        QCOMPARE(fx.signInName(word), teacher.value("Fio").toString());
    } else {
        // Any code but 0 counts as failure, but the reason must be on stderr; the same text on
        // stdout would not pass.
        QVERIFY(code != 0);
        QVERIFY2(QString::fromUtf8(err.data()).contains(error), qPrintable(said));
        // Comparing the whole file also catches changes to rows or fields that the checks below do
        // not read.
        if (folder == Folder::Register)
            QCOMPARE(fx.readBytes("reg.db"), before);
    }
    if (!teacher.isEmpty()) {
        const QVariantMap stored = fx.registerRow(teacher.value("Fio").toString());
        // The map holds no Word, so the stored form of the code word is not compared here;
        // signInName above covers it.
        for (auto it = teacher.begin(); it != teacher.end(); ++it)
            QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
        const int rows = folder == Folder::Empty ? 1 : Class.size();
        QCOMPARE(fx.registerCount(), rows); // replaced, not added
    }
    if (folder != Folder::Empty && folder != Folder::RegisterIsAFolder)
        QCOMPARE(fx.signInName("sova"), QStringLiteral("Яковлев Илья")); // the students keep their words
}

void TeacherTest::realProgramFromPipe_data()
{
    QTest::addColumn<bool>("folderNamed"); // started elsewhere with the course folder named
    QTest::newRow("in the course folder") << false;
    QTest::newRow("the course folder named from elsewhere") << true;
}

void TeacherTest::realProgramFromPipe()
{
    QFETCH(bool, folderNamed);
    LessonFixture fx;
    QTemporaryDir elsewhere;
    QProcess program;
    // When the folder is named, the program starts in an unrelated empty folder and can find the
    // course only through its argument.
    program.setWorkingDirectory(folderNamed ? elsewhere.path() : fx.folder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run often sets it to "offscreen", which would hide an
    // attempt to open a window.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--teacher")};
    if (folderNamed) args << fx.folder();
    program.start(QStringLiteral(LESSONPLAYER_BINARY), args);
    QVERIFY(program.waitForStarted());
    program.write("Иванова Анна Петровна\nберёза7\nберёза7\n");
    // Closing the channel gives the program its end of input; one that reads to the end would
    // otherwise wait until the timeout.
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(120000));
    const QByteArray said = program.readAllStandardOutput() + program.readAllStandardError();
    // exitCode() means something only after a normal exit, so the status is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, said.constData());
    QVERIFY2(!said.contains("берёза7"), said.constData());
    // The register is read from the fixture's folder in both cases, which shows that the named
    // folder was used and not the working one.
    QCOMPARE(fx.signInName("берёза7"), QStringLiteral("Иванова Анна Петровна"));
    QCOMPARE(fx.registerRow("Иванова Анна Петровна").value("Nom").toInt(), 1);
}

QTEST_MAIN(TeacherTest)
#include "tst_teacher.moc"
