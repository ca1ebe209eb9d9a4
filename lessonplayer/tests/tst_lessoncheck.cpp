// «Проверить урок» and `lessonplayer --check`: every fault of a lesson a student would meet
// on its frame, found before the class: jumps, frames nobody reaches or nobody can leave
// towards the end, missing files, answer rectangles off their picture, answers that never match.
#include "fixture.h"

#include "frameeditorwindow.h"
#include "frametable.h"
#include "lessoncheck.h"
#include "lessoncheckwindow.h"

#include "app/error.h"
#include "data/dataset.h"
#include "data/dbgrid.h"

#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

namespace {

// A frame of the fixture whose streak jump stays on it, so only what a case sets can be wrong.
QVariantMap frameOf(int n, const QVariantMap& overrides = {})
{
    QVariantMap f = LessonFixture::frame(n, {{"No_x0", n}});
    // Overrides are written last and win over the fixture's values, No_x0 included: {"No_x0", 99}
    // turns the harmless jump to itself into one a case can test, and a null QVariant blanks a
    // field.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        f[it.key()] = it.value();
    return f;
}

// N_werno points back at the frame itself, so the closing frame adds no jump to a number the
// lesson lacks. EXIT in Image2 is what makes it the end.
QVariantMap lastFrame(int n)
{
    return frameOf(n, {{"Image2", "EXIT"}, {"N_werno", n}});
}

// A list frame asking for answer among the note's lines; no click on the picture is right.
QVariantMap listFrame(int n, const QVariant& answer, const QVariant& lines, const QVariantMap& more = {})
{
    QVariantMap f = frameOf(n, {{"Yes_x0", 0},
                                {"Yes_y0", 0},
                                {"Yes_x1", 0},
                                {"Yes_y1", 0},
                                {"List1_x", 20},
                                {"List1_y", 300},
                                {"List1_w", 200},
                                {"List1_h", 80},
                                {"Zedit", answer},
                                {"Memo2", lines}});
    // Applied last, so more can replace anything set above. Most cases pass only the two jumps
    // here, such as toEnd.
    for (auto it = more.begin(); it != more.end(); ++it)
        f[it.key()] = it.value();
    return f;
}

// Reduces problems to their text, so a case can compare them with plain strings and print them all
// when it fails.
QStringList linesOf(const QList<lessoncheck::Problem>& problems)
{
    QStringList lines;
    for (const lessoncheck::Problem& p : problems)
        lines << p.line();
    return lines;
}

// Files a case lays out: "jpg/x.jpg" a picture of 640×400, "jpg/x.jpg=64x32" of that size,
// "jpg/x.jpg!" bytes that are no picture, anything else a small file.
void writeFiles(LessonFixture& fx, const QStringList& files)
{
    for (const QString& file : files) {
        // The mark is tested before the folder: "jpg/bad.jpg!" also starts with jpg/ and would
        // otherwise be handed on as a picture. chopped(1) takes the mark off the name.
        if (file.endsWith('!')) {
            fx.writeText(file.chopped(1), "not a picture");
        } else if (file.startsWith("jpg/")) {
            // "jpg/small.jpg=64x32" splits into the path and "64x32", whose sections around the x
            // give width 64 and height 32. Without "=" there is one part and the size stays
            // 640×400.
            const QStringList parts = file.split('=');
            QSize size(640, 400);
            if (parts.size() == 2)
                size = QSize(parts.at(1).section('x', 0, 0).toInt(), parts.at(1).section('x', 1).toInt());
            fx.writePicture(parts.at(0), size);
        } else {
            // The same few bytes serve for sounds and pages, since the cases that use them depend
            // on the file being there and not on what it holds.
            fx.writeText(file, "file");
        }
    }
}

} // namespace

// Works the check at three depths: the library functions called directly, the built program run as
// a separate process, and the editor's windows. Each test builds its own LessonFixture, so no
// lesson carries over from one case to the next.
class LessonCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by the _data suffix and runs the plain slot once for
    // every row. Renaming one of the two without the other breaks the pair.
    void check_data();
    void check();
    void unreadableTable_data();
    void unreadableTable();
    void command_data();
    void command();
    void editorShowsTheReport();
};

// One row per situation. An expected line may stop early, because check() compares only how a line
// starts, but the number of lines must match exactly, so an extra complaint fails the row as well.
void LessonCheckTest::check_data()
{
    // Column names and types must agree with the QFETCH lines in check(). A mismatch shows only at
    // run time.
    QTest::addColumn<QList<QVariantMap>>("frames");
    QTest::addColumn<QStringList>("files");
    // Each problem line, in order, with {folder} for the lesson folder; nothing else is said.
    QTest::addColumn<QStringList>("expected");

    // A right answer goes on to frame 2 and a wrong one presents frame 1 again, so the end is
    // reached only through a right answer.
    const QVariantMap toEnd{{"N_werno", 2}, {"N_Noy", 1}};
    QTest::newRow("no frames") << QList<QVariantMap>{} << QStringList()
                               << QStringList{"В таблице кадров нет ни одного кадра"};
    // The baseline for the rows below: two frames, no files listed and no complaint. Most other
    // rows change one thing in this lesson, so their lines come from that change.
    QTest::newRow("a sound lesson") << QList<QVariantMap>{frameOf(1, toEnd), lastFrame(2)} << QStringList()
                                    << QStringList();

    // Jumps and paths.
    QTest::newRow("jump to a frame that is not there")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 7}}), lastFrame(2)} << QStringList()
        << QStringList{"Кадр 1: переход N_Noy → 7 (такого кадра нет): ученик останется на этом кадре"};
    // Frame 1 still has a good way to the end through N_werno, so the jump to 99 is the only thing
    // to report.
    QTest::newRow("streak jump of a scored frame is followed")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}, {"No_x0", 99}}), lastFrame(2)}
        << QStringList() << QStringList{"Кадр 1: переход No_x0 → 99 (такого кадра нет)"};
    // The row above with Kk set to 0 and nothing else changed: the same jump to 99 must now pass
    // in silence.
    QTest::newRow("streak jump of a Kk 0 frame is never taken")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}, {"No_x0", 99}, {"Kk", 0}}),
                              lastFrame(2)}
        << QStringList() << QStringList();
    // Frame 1 leads to 3 or back to itself. Frame 2 has a way on to the end, but what counts is
    // being reached from the first frame, so it is reported all the same.
    QTest::newRow("frame no path reaches")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 3}, {"N_Noy", 1}}), frameOf(2, {{"N_werno", 3}}),
                              lastFrame(3)}
        << QStringList() << QStringList{"Кадр 2: ни один путь от первого кадра урока не ведёт к этому кадру"};
    // Right answers go 1 → 2 → 1 and wrong ones stay put, so the student never gets out. The loop
    // takes one line, under its first frame, rather than one for each member. Frames 3 and 4 form
    // a good path to EXIT that nothing enters, so each is reported as unreached.
    QTest::newRow("a loop with no way to the end")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}}),
                              frameOf(2, {{"N_werno", 1}, {"N_Noy", 2}}), frameOf(3, {{"N_werno", 4}}),
                              lastFrame(4)}
        << QStringList()
        << QStringList{
               "Кадр 1: нельзя дойти до кадра с EXIT: ученик ходит по кадрам 1, 2 и не может закончить "
               "урок",
               "Кадр 3: ни один путь от первого кадра урока не ведёт к этому кадру",
               "Кадр 4: ни один путь от первого кадра урока не ведёт к этому кадру"};
    // From 1 the path goes 2 → 3 → 2, so the loop is 2 and 3, and frame 1, which only feeds it, is
    // named at the end of the loop's line. Frame 5 leads there too but is itself unreached, so the
    // count stays at 1. Frame 5 is stored before 4, and the expected lines keep that table order,
    // not the order of numbers.
    QTest::newRow("frames that lead only into a loop are named with it")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}}),
                              frameOf(2, {{"N_werno", 3}, {"N_Noy", 2}}),
                              frameOf(3, {{"N_werno", 2}, {"N_Noy", 3}}),
                              frameOf(5, {{"N_werno", 2}, {"N_Noy", 1}}),
                              frameOf(4, {{"N_werno", 5}, {"N_Noy", 6}}),
                              lastFrame(6)}
        << QStringList()
        << QStringList{
               "Кадр 2: нельзя дойти до кадра с EXIT: ученик ходит по кадрам 2, 3 и не может закончить урок; "
               "сюда же без другого пути ведут кадры 1 (всего 1)",
               "Кадр 5: ни один путь от первого кадра урока не ведёт к этому кадру",
               "Кадр 4: ни один путь от первого кадра урока не ведёт к этому кадру",
               "Кадр 6: ни один путь от первого кадра урока не ведёт к этому кадру"};
    // «Узел» and «узел» differ in the case of a Russian letter, which the comparison does not
    // forgive. The right answer is therefore impossible, N_werno → 2 is never taken and N_Noy
    // keeps the student on 1. One cause gives two lines, the blocked path first and then the list.
    QTest::newRow("the way on needs an answer that never matches")
        << QList<QVariantMap>{listFrame(1, "Узел", "узел\nсписок", toEnd), lastFrame(2)} << QStringList()
        << QStringList{
               "Кадр 1: нельзя дойти до кадра с EXIT: ученик остаётся на этом кадре и не может закончить "
               "урок",
               "Кадр 1: ни одна строка списка (Memo2) не совпадает с Zedit «Узел»: верного ответа из списка "
               "нет (строка «узел» отличается регистром русских букв или пробелами)"};
    // With no EXIT frame anywhere, one line speaks for the whole lesson and replaces the one about
    // being unable to reach the end.
    QTest::newRow("no end of lesson at all")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 1}})} << QStringList()
        << QStringList{
               "Кадр 1: в уроке нет кадра с Image2 = EXIT: урок нельзя закончить, окно результатов не "
               "откроется"};
    // The second row numbered 1 can never be shown, yet it gets only the line about its number and
    // not a second one about being unreached.
    QTest::newRow("a number used twice")
        << QList<QVariantMap>{frameOf(1, toEnd), frameOf(1, {{"N_werno", 2}}), lastFrame(2)} << QStringList()
        << QStringList{
               "Кадр 1: номер повторяет строку 1: все переходы ведут к первой строке с этим номером, эта "
               "строка не покажется"};
    // With no number to name it by, the row is called by its place in the table. No_x0 is set to 2
    // because frameOf(0) would leave it pointing at a frame 0 that this lesson does not have.
    QTest::newRow("a blank number")
        << QList<QVariantMap>{frameOf(1, toEnd),
                              frameOf(0, {{"N", QVariant()}, {"N_werno", 2}, {"N_Noy", 2}, {"No_x0", 2}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{"Строка 2 (N пусто): ни один путь от первого кадра урока не ведёт к этому кадру"};

    // Files, found as the lesson finds them.
    QTest::newRow("missing picture")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}, {"Image1", "схемы\\узел.jpg"}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{"Кадр 1: нет рисунка Image1 «схемы\\узел.jpg»: файла {folder}/jpg/схемы/узел.jpg нет"};
    // Backslashes separate folders, case is ignored in folder names and Russian letters too, and a
    // path may step out of its folder: ../HTML/Page.htm, taken from html, comes back to
    // html/page.htm. This must hold on file systems that tell case apart.
    QTest::newRow("names differing only in letter case are found")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 1},
                                          {"Image1", "Схемы\\MAIN.JPG"},
                                          {"Wav", "Звук.WAV"},
                                          {"Html", "../HTML/Page.htm"}}),
                              lastFrame(2)}
        << QStringList{"jpg/схемы/main.jpg", "wav/звук.wav", "html/page.htm"} << QStringList();
    // The file exists, so the complaint is about its contents and not its absence. With no size to
    // measure against, the answer rectangle brings no second line.
    QTest::newRow("picture that does not decode")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}, {"Image1", "bad.jpg"}}), lastFrame(2)}
        << QStringList{"jpg/bad.jpg!"}
        << QStringList{"Кадр 1: Image1 «bad.jpg»: файл {folder}/jpg/bad.jpg не читается как рисунок"};
    // Each kind of file is looked for in its own folder, and the lines follow a fixed order of
    // fields, not the order written here. From Exe only the quoted name, my prog, is taken as the
    // file, and the argument -x is left out of the message.
    QTest::newRow("sounds, page, second picture, program")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 1},
                                          {"Image2", "icon.png"},
                                          {"Html", "p.htm"},
                                          {"Mid", "tune.mid"},
                                          {"Wav", "ding.wav"},
                                          {"Exe", "\"my prog\" -x"},
                                          {"Typ_exe", 11}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{"Кадр 1: нет рисунка Image2 «icon.png»: файла {folder}/jpg/icon.png нет",
                       "Кадр 1: нет страницы Html «p.htm»: файла {folder}/html/p.htm нет",
                       "Кадр 1: нет мелодии Mid «tune.mid»: файла {folder}/mid/tune.mid нет",
                       "Кадр 1: нет звука Wav «ding.wav»: файла {folder}/wav/ding.wav нет",
                       "Кадр 1: нет программы Exe «my prog»: файла {folder}/exe/my prog нет"};
    // None of these values may be looked up as a file. With Typ_exe 2 the Exe text is a whole
    // command line, unlike the 11 in the row above, so no missing program is reported.
    QTest::newRow("markers and a whole command line name no file")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 1},
                                          {"Mid", "o"},
                                          {"Wav", "o"},
                                          {"Exe", "xdg-open notes.txt"},
                                          {"Typ_exe", 2}}),
                              frameOf(2, {{"Image1", "w"}, {"N_werno", 3}, {"N_Noy", 2}}), lastFrame(3)}
        << QStringList() << QStringList();
    // A blank here is worse than a missing file, since showing the frame stops with an error, so
    // it has its own message. The blank Exe is reported together with the Typ_exe value that makes
    // it needed.
    QTest::newRow("blank fields the frame needs")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 1},
                                          {"Image1", ""},
                                          {"Wav", QVariant()},
                                          {"Exe", QVariant()},
                                          {"Typ_exe", 1}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{"Кадр 1: Image1 пусто: показ кадра остановится с ошибкой",
                       "Кадр 1: Wav пусто: показ кадра остановится с ошибкой",
                       "Кадр 1: Exe пусто при Typ_exe = 1: показ кадра остановится с ошибкой"};
    // The missing sound and page of the end frame are passed over and only its picture is
    // reported, because the lesson uses nothing else there.
    QTest::newRow("end of lesson shows only its picture")
        << QList<QVariantMap>{frameOf(1, toEnd), frameOf(2, {{"Image2", "EXIT"},
                                                             {"Image1", "end.jpg"},
                                                             {"Wav", "gone.wav"},
                                                             {"Html", "gone.htm"}})}
        << QStringList()
        << QStringList{"Кадр 2: нет рисунка Image1 «end.jpg»: файла {folder}/jpg/end.jpg нет"};

    // Answer rectangles against the picture's size (main.jpg is 640×400).
    QTest::newRow("rectangle beyond the picture's right edge")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 2}, {"Yes_x0", 700}, {"Yes_x1", 800}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{
               "Кадр 1: прямоугольник ответа (700, 100)–(800, 200) лежит за пределами рисунка «main.jpg» "
               "(640×400): верного щелчка нет"};
    // The picture's columns run from 0 to 639 and a click must lie strictly inside the edges. With
    // x0 at 639 the first column that would count is 640, which is off the picture.
    QTest::newRow("the edges are outside: x0 on the last column")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 2}, {"Yes_x0", 639}, {"Yes_x1", 700}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{"Кадр 1: прямоугольник ответа (639, 100)–(700, 200) лежит за пределами"};
    // One step left of the row above: with x0 at 638, column 639 is inside both the rectangle and
    // the picture, so one right click remains and nothing is said.
    QTest::newRow("the last column still inside")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2}, {"N_Noy", 2}, {"Yes_x0", 638}, {"Yes_x1", 700}}),
                              lastFrame(2)}
        << QStringList() << QStringList();
    // Columns 10 to 20 fit the width of 64, but the rows begin at 40 and the picture is 32 high.
    // Being off in one direction is enough, and the size used must be that of this frame's own
    // picture.
    QTest::newRow("rectangle below a small picture")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 2},
                                          {"Image1", "small.jpg"},
                                          {"Yes_x0", 10},
                                          {"Yes_y0", 40},
                                          {"Yes_x1", 20},
                                          {"Yes_y1", 50}}),
                              lastFrame(2)}
        << QStringList{"jpg/small.jpg=64x32"}
        << QStringList{"Кадр 1: прямоугольник ответа (10, 40)–(20, 50) лежит за пределами рисунка "
                       "«small.jpg» (64×32)"};
    // These values do not fit an int, and in C++ converting such a double is undefined, so the
    // limits must be applied before any conversion. The rectangle spans the picture from side to
    // side, so right clicks exist.
    QTest::newRow("edges far beyond any screen") << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                                                                   {"N_Noy", 1},
                                                                                   {"Yes_x0", -1e300},
                                                                                   {"Yes_x1", 1e300},
                                                                                   {"List1_w", -1e300},
                                                                                   {"Edit_w", 1e300},
                                                                                   {"Edit_h", 1e300}}),
                                                                       lastFrame(2)}
                                                 << QStringList() << QStringList();
    // No pixel lies strictly between 0 and 0, so measured like other rectangles this one would be
    // reported. The row keeps the all-zero rectangle out of that rule.
    QTest::newRow("the any-click rectangle is no fault") << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                                                                           {"N_Noy", 2},
                                                                                           {"Yes_x0", 0},
                                                                                           {"Yes_y0", 0},
                                                                                           {"Yes_x1", 0},
                                                                                           {"Yes_y1", 0}}),
                                                                               lastFrame(2)}
                                                         << QStringList() << QStringList();

    // List and typed answers, compared as the lesson compares them.
    QTest::newRow("list answer differs in Latin case only")
        << QList<QVariantMap>{listFrame(1, "nil", "HEAD\r\nNIL\r\nTAIL", toEnd), lastFrame(2)}
        << QStringList() << QStringList();
    // Spaces count: "push " is not "push", and the message names the near miss. N_Noy also leads
    // to 2, so the end stays reachable through a wrong answer and no line about a blocked path
    // joins this one.
    QTest::newRow("list answer with a space at the end")
        << QList<QVariantMap>{listFrame(1, "push ", "pop\npush\npeek", {{"N_werno", 2}, {"N_Noy", 2}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{
               "Кадр 1: ни одна строка списка (Memo2) не совпадает с Zedit «push »: верного ответа из списка "
               "нет (строка «push» отличается регистром русских букв или пробелами)"};
    // An empty list has its own message, in place of the one that no line matches Zedit.
    QTest::newRow("list with no lines")
        << QList<QVariantMap>{listFrame(1, "push", QVariant(), {{"N_werno", 2}, {"N_Noy", 2}}), lastFrame(2)}
        << QStringList() << QStringList{"Кадр 1: список ответов пуст: в Memo2 нет ни одной строки"};
    // The list has lines but there is nothing to compare them with. Answering would stop with an
    // error, so this too is told apart from a plain mismatch.
    QTest::newRow("list with no right answer given")
        << QList<QVariantMap>{listFrame(1, QVariant(), "a\nb", {{"N_werno", 2}, {"N_Noy", 2}}), lastFrame(2)}
        << QStringList()
        << QStringList{"Кадр 1: Zedit пусто, а на кадр отвечают из списка: ответ остановится с ошибкой"};
    // A one-line box cannot take a line break. The message shows the break as a backslash and an
    // n, which keeps the problem itself on one line.
    QTest::newRow("typed answer with a line break")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 2},
                                          {"Edit_x", 20},
                                          {"Edit_y", 300},
                                          {"Edit_w", 200},
                                          {"Edit_h", 26},
                                          {"Zedit", "p\nnil"}}),
                              lastFrame(2)}
        << QStringList()
        << QStringList{
               "Кадр 1: Zedit «p\\nnil» содержит перевод строки или табуляцию: в поле ввода такой ответ не "
               "набрать"};
    // With Yes_x1 at 0 the rectangle is empty and no click is right, and N_Noy stays on 1, so the
    // only way on is to type «Узел». Silence here means that Russian capitals count as typeable.
    QTest::newRow("typed answer in Russian can be typed")
        << QList<QVariantMap>{frameOf(1, {{"N_werno", 2},
                                          {"N_Noy", 1},
                                          {"Yes_x1", 0},
                                          {"Edit_x", 20},
                                          {"Edit_y", 300},
                                          {"Edit_w", 200},
                                          {"Edit_h", 26},
                                          {"Zedit", "Узел"}}),
                              lastFrame(2)}
        << QStringList() << QStringList();
}

void LessonCheckTest::check()
{
    QFETCH(QList<QVariantMap>, frames);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    LessonFixture fx;
    writeFiles(fx, files);
    fx.writeFrames(frames);
    // The frames are read back from the file the fixture wrote, so the way values and blanks
    // survive storage is tested along with the check.
    const QList<lessoncheck::Problem> problems =
        lessoncheck::check(lessoncheck::readFrames(fx.path("wopr1.db")), fx.folder());
    const QStringList lines = linesOf(problems);
    const QString said = lines.join('\n');
    // The count is compared first: it catches extra lines and keeps expected.at(i) below within
    // its range. All the lines go into the failure text, since one wrong line seldom explains
    // itself.
    QVERIFY2(lines.size() == expected.size(), qPrintable(said));
    for (int i = 0; i < lines.size(); ++i) {
        // replace() changes its string in place, hence the copy. The fixture's folder is known
        // only now, so the table holds a placeholder.
        const QString want = QString(expected.at(i)).replace("{folder}", fx.folder());
        QVERIFY2(lines.at(i).startsWith(want), qPrintable(QStringLiteral("%1\nwanted: %2").arg(said, want)));
    }
}

void LessonCheckTest::unreadableTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // {file}: the frame table's full path
    QTest::newRow("missing") << "missing"
                             << "Таблица кадров {file} не найдена";
    // The text stops at the colon, leaving the wording of the reason open. The next row shares
    // this beginning but fixes the reason as well.
    QTest::newRow("not a database") << "garbage"
                                    << "Таблица кадров {file} не читается: ";
    QTest::newRow("no frame table") << "other table"
                                    << "Таблица кадров {file} не читается: в файле нет таблицы wopr1";
    QTest::newRow("Paradox") << "paradox"
                             << "Таблица кадров {file} — таблица Paradox; переведите её в SQLite";
}

// The kind "missing" matches none of the branches below, so no file is written and the reader
// meets an empty place.
void LessonCheckTest::unreadableTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    LessonFixture fx;
    const QString file = fx.path("wopr1.db");
    // SQLite opens a file without looking at its contents and fails only at the first read, so
    // this case tests that the later failure is reported too.
    if (kind == "garbage") fx.writeText("wopr1.db", QByteArray(4096, 'x'));
    if (kind == "paradox") fx.writeParadoxFrames({LessonFixture::frame(1)});
    // A real database that opens and reads well but has no table wopr1, so the reader has to look
    // for the table and cannot rely on an SQLite error at opening.
    if (kind == "other table") {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE lesson (N INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Taken before the reader touches the file, to be compared byte by byte afterwards.
    const QByteArray before = QFile::exists(file) ? fx.readBytes(file) : QByteArray();
    try {
        lessoncheck::readFrames(file);
        // QFAIL leaves the test, so a read that succeeds does not go on to the comparisons below.
        // An exception of another type is not caught here and fails the test as well.
        QFAIL("the table was read");
    } catch (const plat::Error& e) {
        QVERIFY2(e.message().startsWith(QString(message).replace("{file}", file)), qPrintable(e.message()));
    }
    // Checking never writes: the file is as it was, and no journal is left beside it.
    QCOMPARE(QFile::exists(file) ? fx.readBytes(file) : QByteArray(), before);
    // SQLite names its rollback journal after the database with -journal added. One left here
    // would mean that a write had been started.
    QVERIFY(!QFile::exists(file + "-journal"));
}

// The exit code tells a script what happened: 0 for a lesson in order, 1 for problems found, 2
// when nothing could be checked, be it a bad table, a wrong folder or wrong arguments.
void LessonCheckTest::command_data()
{
    QTest::addColumn<QStringList>("args"); // {folder} for the lesson's folder
    QTest::addColumn<QString>("lesson");   // sound, faulty, garbage
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what standard output starts with
    QTest::addColumn<QString>("err"); // part of standard error
    QTest::newRow("sound lesson") << QStringList{"--check", "{folder}"} << "sound" << 0 << ""
                                  << "Урок в порядке: кадров 2";
    // N_werno leads to a missing 5 and N_Noy back to 1, so the student cannot leave frame 1 and
    // frame 2 is never reached. With the missing sound that makes four lines on standard output,
    // while the total goes to standard error.
    QTest::newRow("faults, one line each")
        << QStringList{"--check", "{folder}"} << "faulty" << 1
        << "Кадр 1: переход N_werno → 5 (такого кадра нет): ученик останется на этом кадре\n"
           "Кадр 1: нельзя дойти до кадра с EXIT: ученик остаётся на этом кадре и не может закончить урок\n"
           "Кадр 1: нет звука Wav «ding.wav»: файла {folder}/wav/ding.wav нет\n"
           "Кадр 2: ни один путь от первого кадра урока не ведёт к этому кадру\n"
        << "Найдено ошибок: 4";
    QTest::newRow("unreadable frame table") << QStringList{"--check", "{folder}"} << "garbage" << 2 << ""
                                            << "Таблица кадров {folder}/wopr1.db не читается";
    QTest::newRow("no folder given") << QStringList{"--check"} << "sound" << 2 << ""
                                     << "Использование: lessonplayer --check ПАПКА";
    QTest::newRow("two folders") << QStringList{"--check", "{folder}", "{folder}"} << "sound" << 2 << ""
                                 << "Использование";
    QTest::newRow("no such folder") << QStringList{"--check", "{folder}/нет"} << "sound" << 2 << ""
                                    << "Папка урока не найдена: {folder}/нет";
    // The demonstration lesson is the teachers' model: it must pass its own check.
    QTest::newRow("the demonstration lesson") << QStringList{"--check", "{folder}/demo"} << "demo" << 0 << ""
                                              << "Урок в порядке: кадров 20";
    // Both texts are left blank because command() leaves early for --help and looks only for the
    // option's name.
    QTest::newRow("help names it") << QStringList{"--help"} << "sound" << 0 << ""
                                   << "";
}

void LessonCheckTest::command()
{
    QFETCH(QStringList, args);
    QFETCH(QString, lesson);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    LessonFixture fx;
    // The lesson is laid out before the program starts. For "demo" a separate program builds it in
    // a subfolder, which is why that row passes {folder}/demo, and its own exit code is checked
    // first.
    if (lesson == "sound")
        fx.writeFrames({frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}}), lastFrame(2)});
    else if (lesson == "faulty")
        fx.writeFrames({frameOf(1, {{"N_werno", 5}, {"N_Noy", 1}, {"Wav", "ding.wav"}}), lastFrame(2)});
    else if (lesson == "demo")
        QCOMPARE(QProcess::execute(QStringLiteral(LESSONPLAYER_DEMO), {fx.path("demo")}), 0);
    else
        fx.writeText("wopr1.db", QByteArray(4096, 'x'));
    for (QString& a : args)
        a.replace("{folder}", fx.folder());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No window, no display: the command runs over ssh too.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(LESSONPLAYER_BINARY), args);
    // Also false when the program could not be started or hangs for a minute, so the outputs below
    // are read from a finished process.
    QVERIFY(program.waitForFinished(60000));
    const QString said = QString::fromUtf8(program.readAllStandardOutput());
    const QString complaint = QString::fromUtf8(program.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, qPrintable(said + complaint));
    if (args.first() == "--help") {
        QVERIFY2(said.contains("--check ПАПКА"), qPrintable(said));
        return;
    }
    // The whole of standard output is compared, not just its beginning. A sound lesson must
    // therefore print nothing there, which lets a script treat any output as a list of problems.
    QCOMPARE(said, QString(out).replace("{folder}", fx.folder()));
    // Only a part is looked for, so other messages on standard error do not fail the row.
    QVERIFY2(complaint.contains(QString(err).replace("{folder}", fx.folder())), qPrintable(complaint));
}

// One pass through the teacher's work: check, go to a problem, mend it, check again. The steps
// build on each other, as each relies on the record and the values the one before left behind.
void LessonCheckTest::editorShowsTheReport()
{
    LessonFixture fx;
    // Only frame 2 is faulty as stored, with its jump to 9. The second problem comes from the
    // unstored edit below.
    fx.writeFrames({frameOf(1, {{"N_werno", 2}, {"N_Noy", 1}}), frameOf(2, {{"N_werno", 3}, {"N_Noy", 9}}),
                    lastFrame(3)});
    fx.start();
    FrameEditorWindow& editor = fx.frameEditorWindow();
    editor.showForTeacher();
    QCOMPARE(fx.frames().recNo(), 0);

    // A change the teacher has typed but not stored counts: frame 1 now leads to a missing picture.
    fx.frames().setValue("Image1", "later.jpg");
    editor.checkButton()->click();
    LessonCheckWindow* report = editor.checkWindow();
    QTRY_VERIFY(report->isVisible());
    QListWidget* list = report->problemList();
    // Two problems prove that both sources are read: the value still being typed in frame 1 and
    // the stored jump of frame 2.
    QCOMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().startsWith("Кадр 1: нет рисунка Image1 «later.jpg»"));
    QVERIFY(list->item(1)->text().startsWith("Кадр 2: переход N_Noy → 9 (такого кадра нет)"));

    // Choosing the second problem goes to its frame in the editor.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    // Records count from 0, so record 1 is the second row, the frame with N = 2.
    QCOMPARE(fx.frames().recNo(), 1);
    QCOMPARE(fx.frames().value("N").toInt(), 2);
    // The cursor must land on the very field at fault, not just on the row. The cast is there
    // because QCOMPARE wants both sides of one type.
    QCOMPARE(editor.frameGrid()->currentIndex().column(), int(frametable::gridFields().indexOf("N_Noy")));

    // Fixed in the editor, checked again: the report says the lesson is sound.
    fx.frames().setValue("N_Noy", 2);
    // Frame 2's new N_Noy has not been posted when the cursor moves away. The empty report below
    // holds only if the move keeps it.
    fx.frames().moveTo(0);
    fx.frames().setValue("Image1", "main.jpg");
    fx.frames().post();
    // The button is found by its object name, so the pointer is checked before it is used: a
    // renamed button then fails the test instead of crashing it.
    QVERIFY(report->findChild<QPushButton*>("checkAgainButton"));
    report->findChild<QPushButton*>("checkAgainButton")->click();
    // The same list is looked at again, so the second check must clear the old problems and not
    // add to them.
    QCOMPARE(list->count(), 0);
    QVERIFY(report->summary()->text().startsWith("Урок в порядке: кадров 3"));
    fx.stop();
}

// The editor test needs widgets, and QTEST_MAIN creates the QApplication for them when Qt Widgets
// is linked in. The moc file is included because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(LessonCheckTest)
#include "tst_lessoncheck.moc"
