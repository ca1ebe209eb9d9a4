// Bad inputs: each row damages one file of a course folder (or types one bad text), runs
// the program's windows as the program makes them, and checks what the teacher is told
// and that no file of the folder changed, appeared or went, except what the row names as
// written. The rows are the lesson player's part of the table in docs/decisions.md.
#include "fixture.h"

#include "frametable.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "signinwindow.h"
#include "splashwindow.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "tests/badinputs.h"
#include "tests/sqlitefixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

using Damage = std::function<void(LessonFixture&)>;
Q_DECLARE_METATYPE(Damage)

namespace {

// What is done with the windows once they are made.
enum class Run {
    Lesson, // the sign-in window comes up, then the lesson presents its first frame
    SignUp, // a new student types a code word and a name and stores the row
};

struct Typed
{
    QString codeWord;
    QString name;
};

} // namespace
Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(Typed)

class BadInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badInput_data();
    void badInput();
};

namespace {

QString frames()
{
    return QStringLiteral("wopr1.db");
}
QString reg()
{
    return QStringLiteral("reg.db");
}

void sql(LessonFixture& fx, const QString& file, const QString& statements)
{
    testsql::execSql(fx.path(file), statements);
}

} // namespace

void BadInputsTest::badInput_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Run>("run");
    QTest::addColumn<Typed>("typed");
    // The boxes shown, in order: «…» stands for what lies between, {dir} for the folder.
    QTest::addColumn<QStringList>("said");
    // The files the program may write, all others staying byte for byte as they were.
    QTest::addColumn<QStringList>("written");

    const Typed none;
    const QString frameTableNotOpen = QStringLiteral("Таблица не открыта: wopr1");

    // The frame table.
    QTest::newRow("wopr1.db missing")
        << Damage([](LessonFixture& fx) { QFile::remove(fx.path(frames())); }) << Run::Lesson << none
        << QStringList{"Не найден файл таблицы: {dir}/wopr1.db", frameTableNotOpen} << QStringList();
    QTest::newRow("wopr1.db empty") << Damage([](LessonFixture& fx) {
        badinputs::writeFile(fx.path(frames()), {});
    }) << Run::Lesson << none << QStringList{"В файле {dir}/wopr1.db нет таблицы wopr1.", frameTableNotOpen}
                                    << QStringList();
    QTest::newRow("wopr1.db random bytes") << Damage([](LessonFixture& fx) {
        badinputs::writeFile(fx.path(frames()), badinputs::randomBytes(20000));
    }) << Run::Lesson << none
                                           << QStringList{"Не удалось открыть файл таблицы {dir}/wopr1.db: "
                                                          "файл не является базой данных SQLite (…).",
                                                          frameTableNotOpen}
                                           << QStringList();
    QTest::newRow("wopr1.db truncated")
        << Damage([](LessonFixture& fx) {
               badinputs::truncateFile(fx.path(frames()), QFileInfo(fx.path(frames())).size() / 2);
           })
        << Run::Lesson << none
        << QStringList{"Не удалось открыть файл таблицы {dir}/wopr1.db: файл базы данных повреждён (…).",
                       frameTableNotOpen}
        << QStringList();
    QTest::newRow("wopr1.db without table wopr1")
        << Damage([](LessonFixture& fx) { sql(fx, frames(), "ALTER TABLE wopr1 RENAME TO kadry"); })
        << Run::Lesson << none << QStringList{"В файле {dir}/wopr1.db нет таблицы wopr1.", frameTableNotOpen}
        << QStringList();
    QTest::newRow("wopr1.db without field Memo1_x")
        << Damage([](LessonFixture& fx) { sql(fx, frames(), "ALTER TABLE wopr1 DROP COLUMN Memo1_x"); })
        << Run::Lesson << none << QStringList{"Кадр 1: Нет поля \"Memo1_x\" в таблице wopr1"}
        << QStringList();
    QTest::newRow("wopr1.db text in Form1_type")
        << Damage([](LessonFixture& fx) {
               sql(fx, frames(), "UPDATE wopr1 SET Form1_type = 'полный' WHERE N = 1");
           })
        << Run::Lesson << none
        << QStringList{"Кадр 1: Поле \"Form1_type\" таблицы wopr1 содержит \"полный\": это не число."}
        << QStringList();
    QTest::newRow("wopr1.db read-only")
        << Damage([](LessonFixture& fx) { badinputs::markForReadingOnly(fx.path(frames())); }) << Run::Lesson
        << none << QStringList() << QStringList();
    QTest::newRow("wopr1.db locked by another process")
        << Damage() << Run::Lesson << none
        << QStringList{"Не удалось открыть файл таблицы {dir}/wopr1.db: файл занят другой программой (…).",
                       frameTableNotOpen}
        << QStringList();

    // The register of students.
    const QString withoutResults = QStringLiteral("\nУрок пройдёт без сохранения результатов.");
    QTest::newRow("reg.db missing") << Damage([](LessonFixture& fx) { QFile::remove(fx.path(reg())); })
                                    << Run::Lesson << none << QStringList() << QStringList{reg()};
    QTest::newRow("reg.db empty") << Damage(
                                         [](LessonFixture& fx) { badinputs::writeFile(fx.path(reg()), {}); })
                                  << Run::Lesson << none << QStringList() << QStringList{reg()};
    QTest::newRow("reg.db random bytes")
        << Damage(
               [](LessonFixture& fx) { badinputs::writeFile(fx.path(reg()), badinputs::randomBytes(20000)); })
        << Run::Lesson << none
        << QStringList{"Журнал учащихся {dir}/reg.db не читается как база SQLite: …" + withoutResults}
        << QStringList();
    QTest::newRow("reg.db truncated") << Damage([](LessonFixture& fx) {
        badinputs::truncateFile(fx.path(reg()), QFileInfo(fx.path(reg())).size() / 2);
    }) << Run::Lesson << none
                                      << QStringList{"Журнал учащихся {dir}/reg.db не читается как база "
                                                     "SQLite: database disk image is malformed" +
                                                     withoutResults}
                                      << QStringList();
    QTest::newRow("reg.db without table reg")
        << Damage([](LessonFixture& fx) { sql(fx, reg(), "ALTER TABLE reg RENAME TO uchenik"); })
        << Run::Lesson << none << QStringList() << QStringList{reg()};
    QTest::newRow("reg.db without field Word") << Damage([](LessonFixture& fx) {
        sql(fx, reg(), "DROP INDEX fio1; ALTER TABLE reg DROP COLUMN Word");
    }) << Run::SignUp << Typed{"novy", "Новиков"}
                                               << QStringList{"…Word…"} << QStringList();
    QTest::newRow("reg.db read-only")
        << Damage([](LessonFixture& fx) { badinputs::markForReadingOnly(fx.path(reg())); }) << Run::SignUp
        << Typed{"novy", "Новиков"}
        << QStringList{"Не удалось сохранить запись таблицы reg ({dir}/reg.db): файл доступен только для "
                       "чтения "
                       "(…).\n\nЗапись в журнал не сохранена. Начать урок без сохранения результатов?\n"
                       "«Нет» — остаться и попробовать ещё раз."}
        << QStringList();
    QTest::newRow("reg.db locked by another process")
        << Damage() << Run::Lesson << none
        << QStringList{"Журнал учащихся {dir}/reg.db занят другой программой: database is locked" +
                       withoutResults}
        << QStringList();

    // Pictures and typed texts.
    QTest::newRow("picture random bytes")
        << Damage([](LessonFixture& fx) { fx.writeText("jpg/main.jpg", badinputs::randomBytes(5000)); })
        << Run::Lesson << none << QStringList{"Кадр 1: Не удалось прочитать рисунок: {dir}/jpg/main.jpg (…)"}
        << QStringList();
    QTest::newRow("picture name of 10000 characters")
        << Damage([](LessonFixture& fx) {
               sql(fx, frames(),
                   QStringLiteral("UPDATE wopr1 SET Image1 = '%1.jpg' WHERE N = 1")
                       .arg(badinputs::longName()));
           })
        << Run::Lesson << none
        << QStringList{"Кадр 1: Не найден файл рисунка: {dir}/jpg/" + badinputs::longName() + ".jpg"}
        << QStringList();
    QTest::newRow("SQL-looking code word and name")
        << Damage() << Run::SignUp << Typed{badinputs::sqlLooking(), badinputs::sqlLooking()} << QStringList()
        << QStringList{reg()};
    QTest::newRow("name of 10000 characters")
        << Damage() << Run::SignUp << Typed{"novy", badinputs::longName()} << QStringList()
        << QStringList{reg()};
}

void BadInputsTest::badInput()
{
    QFETCH(Damage, damage);
    QFETCH(Run, run);
    QFETCH(Typed, typed);
    QFETCH(QStringList, said);
    QFETCH(QStringList, written);

    LessonFixture fx;
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2), LessonFixture::frame(3)});
    fx.writeRegister({{{"Nom", 1}, {"Fio", "Учитель"}, {"Word", "Kafedra"}, {"Page", 1}},
                      {{"Nom", 2}, {"Fio", "Андреева Анна"}, {"Word", "sova"}, {"Page", 1}}});
    if (damage) damage(fx);
    std::unique_ptr<badinputs::LockedByAnotherProcess> lock;
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (tag.endsWith(QLatin1String("locked by another process"))) {
        lock = std::make_unique<badinputs::LockedByAnotherProcess>(fx.path(tag.section(' ', 0, 0)));
        QVERIFY(lock->held());
    }
    const int students = tag.startsWith(QLatin1String("reg.db")) ? -1 : fx.registerCount();
    const auto before = badinputs::folderState(fx.folder());

    fx.start();
    fx.splashWindow().showActive();
    fx.splashWindow().finish();
    SignInWindow& signIn = fx.signInWindow();
    QVERIFY(QTest::qWaitForWindowActive(&signIn));
    if (run == Run::SignUp) {
        signIn.codeWordBox()->setText(typed.codeWord);
        QTest::keyClick(signIn.codeWordBox(), Qt::Key_Return);
        if (signIn.nameBox()->isVisible()) {
            signIn.nameBox()->selectAll();
            signIn.nameBox()->insert(typed.name);
            fx.answers = {QMessageBox::Yes}; // a refused row: on to the lesson without results
            QTest::mouseClick(signIn.storeButton(), Qt::LeftButton);
        }
    }
    // Without signing in, as a student who declines does (and the way out of a sign-in
    // that failed): the lesson presents its frame.
    if (signIn.isVisible()) QTest::mouseClick(signIn.declineButton(), Qt::LeftButton);
    QVERIFY(fx.lessonWindow().isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&fx.lessonWindow()));
    QTRY_VERIFY(!fx.lessonWindow().isPrefetching());
    QCoreApplication::processEvents();
    fx.stop();
    lock.reset();

    QStringList given;
    for (const QString& s : std::as_const(said))
        given << QString(s).replace(QLatin1String("{dir}"), fx.folder());
    // The farewell sound may meet a machine without a sound card (as CI is) while it plays;
    // that is said too, but it is not what the row is about.
    QStringList messages = fx.messages;
    messages.removeIf([&](const QString& m) {
        return m.startsWith(
            QStringLiteral("Не удалось воспроизвести файл: %1").arg(fx.path("wav/Logoff.wav")));
    });
    QVERIFY2(badinputs::saidAsGiven(messages, given), badinputs::bothSaid(messages, given));

    auto after = badinputs::folderState(fx.folder());
    for (const QString& file : std::as_const(written))
        after.insert(file, before.value(file));
    for (const QString& file : std::as_const(written))
        if (!before.contains(file)) after.remove(file);
    QCOMPARE(badinputs::changes(before, after), QString());

    // Typed texts are stored as they were typed, and nothing else happens to the register.
    if (!typed.name.isEmpty() && written.contains(reg())) {
        QCOMPARE(fx.registerCount(), students + 1);
        QCOMPARE(fx.registerRow(typed.name).value("Fio").toString(), typed.name);
        QCOMPARE(fx.signInName(typed.codeWord), typed.name);
    }
}

QTEST_MAIN(BadInputsTest)
#include "tst_badinputs.moc"
