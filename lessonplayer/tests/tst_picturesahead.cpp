// The pictures of the frames the next answer can lead to, decoded while the student reads
// the current one: the frame after an answer shows the picture its file holds then, along
// every way an answer can go, with the frame table as the teacher has just edited it, and
// a picture that cannot be shown is reported when its frame is shown, in the same words.
#include "fixture.h"

#include "frameeditorwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"

#include "app/guard.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "media/picturecache.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

class PicturesAheadTest : public QObject
{
    Q_OBJECT

private:
    static void present(LessonFixture& fx)
    {
        plat::guarded([&] { fx.lessonWindow().presentCurrentFrame(); });
    }
    // What a student reading the frame leaves time for.
    static void readFrame(LessonFixture& fx)
    {
        QTRY_VERIFY(!fx.lessonWindow().isPrefetching());
    }
    static plat::PictureCache::Counts counts(LessonFixture& fx)
    {
        return fx.lessonWindow().pictureCache().counts();
    }
    static QSize shownSize(LessonFixture& fx) { return fx.lessonWindow().pictureBox()->picture().size(); }
    static void answerRight(LessonFixture& fx)
    {
        plat::guarded([&] { fx.lessonWindow().answerWithClick(Qt::LeftButton, 150, 150); });
    }
    static void editInGrid(LessonFixture& fx, int row, const QString& field, const QVariant& value);

private Q_SLOTS:
    void pictureAsItsFileHoldsIt_data();
    void pictureAsItsFileHoldsIt();
    void picturesAlongEveryPath_data();
    void picturesAlongEveryPath();
    void framesAsTheTeacherEditsThem_data();
    void framesAsTheTeacherEditsThem();
};

void PicturesAheadTest::editInGrid(LessonFixture& fx, int row, const QString& field, const QVariant& value)
{
    plat::DBGrid* grid = fx.frameEditorWindow().frameGrid();
    const auto& columns = grid->datasetModel()->columns();
    int column = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field == field) column = i;
    }
    QVERIFY2(column >= 0, qPrintable(field));
    QVERIFY(grid->model()->setData(grid->model()->index(row, column), value, Qt::EditRole));
}

void PicturesAheadTest::pictureAsItsFileHoldsIt_data()
{
    QTest::addColumn<QString>("before");   // the file while the student reads frame 1
    QTest::addColumn<QString>("change");   // what happens to it before the answer
    QTest::addColumn<QSize>("shown");      // the picture of frame 2 after the answer
    QTest::addColumn<QColor>("colour");    // in its middle, when it is a real picture
    QTest::addColumn<QString>("message");  // %1 the full path; ending in "(" the reader's reason follows
    QTest::addColumn<bool>("usedAhead");

    const QSize builtin(610, 383);
    const QString missing = "Кадр 2: Не найден файл рисунка: %1";
    const QString broken = "Кадр 2: Не удалось прочитать рисунок: %1 (";
    QTest::newRow("unchanged: shown as decoded ahead")
        << "picture" << "" << QSize(500, 300) << QColor(Qt::red) << "" << true;
    QTest::newRow("replaced by another picture")
        << "picture" << "another" << QSize(520, 320) << QColor(Qt::blue) << "" << false;
    // The same length and modification time: only the bytes tell the pictures apart.
    QTest::newRow("rewritten, same size and time stamp")
        << "picture" << "recoloured" << QSize(500, 300) << QColor(Qt::blue) << "" << false;
    QTest::newRow("removed") << "picture" << "removed" << builtin << QColor() << missing << false;
    QTest::newRow("broken") << "picture" << "broken" << builtin << QColor() << broken << false;
    QTest::newRow("missing all along") << "missing" << "" << builtin << QColor() << missing << false;
    QTest::newRow("broken all along") << "broken" << "" << builtin << QColor() << broken << false;
    QTest::newRow("put there after the reading ahead")
        << "missing" << "another" << QSize(520, 320) << QColor(Qt::blue) << "" << false;
    QTest::newRow("mended after the reading ahead")
        << "broken" << "another" << QSize(520, 320) << QColor(Qt::blue) << "" << false;
}

void PicturesAheadTest::pictureAsItsFileHoldsIt()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QSize, shown);
    QFETCH(QColor, colour);
    QFETCH(QString, message);
    QFETCH(bool, usedAhead);
    LessonFixture fx;
    // BMP: a picture of the same size in other colours is a file of the same length.
    const QString file = "jpg/two.bmp";
    const QByteArray path = QFile::encodeName(fx.path(file));
    if (before == "picture") fx.writePicture(file, QSize(500, 300), Qt::red);
    if (before == "broken") fx.writeText(file, "BM это не рисунок");
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2, {{"Image1", "two.bmp"}})});
    fx.writeRegister({});
    fx.start();
    present(fx);
    readFrame(fx);
    // Nothing is said about frame 2 while frame 1 is on screen, whatever its picture.
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(counts(fx).decodedAhead, before == "picture" ? 1 : 0);

    struct stat read{};
    stat(path.constData(), &read);
    if (change == "another") {
        QFile::remove(fx.path(file));
        fx.writePicture(file, QSize(520, 320), Qt::blue);
    } else if (change == "recoloured") {
        fx.writePicture(file, QSize(500, 300), Qt::blue);
        const timespec times[2] = {read.st_atim, read.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        struct stat now{};
        stat(path.constData(), &now);
        QCOMPARE(now.st_size, read.st_size);
        QCOMPARE(now.st_mtim.tv_sec, read.st_mtim.tv_sec);
        QCOMPARE(now.st_mtim.tv_nsec, read.st_mtim.tv_nsec);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(fx.path(file)));
    } else if (change == "broken") {
        fx.writeText(file, "BM это не рисунок");
    }
    const plat::PictureCache::Counts ahead = counts(fx);

    answerRight(fx);
    QCOMPARE(int(fx.frames().asInteger("N")), 2);
    QCOMPARE(shownSize(fx), shown);
    if (colour.isValid())
        QCOMPARE(fx.lessonWindow().pictureBox()->picture().pixelColor(shown.width() / 2, shown.height() / 2), colour);
    QCOMPARE(counts(fx).usedAhead - ahead.usedAhead, usedAhead ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(fx.messages, QStringList());
    } else {
        QCOMPARE(fx.messages.size(), 1);
        const QString expected = message.arg(fx.path(file));
        if (expected.endsWith('('))
            QVERIFY2(fx.messages.first().startsWith(expected), qPrintable(fx.messages.first()));
        else
            QCOMPARE(fx.messages.first(), expected);
    }
}

void PicturesAheadTest::picturesAlongEveryPath_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("streak"); // wrong answers in a row before it
    QTest::addColumn<int>("frame");  // shown after it
    QTest::addColumn<int>("scored"); // Kk of frame 1
    // Frame 1 leads to 2 when right and to 3 when wrong; four wrong answers in a row lead
    // to 4 from frame 1 and to 5 from frame 3 (No_x0 of the frame the answer reaches).
    QTest::newRow("right click") << "right click" << 0 << 2 << 1;
    QTest::newRow("wrong click") << "wrong click" << 0 << 3 << 1;
    QTest::newRow("fourth wrong click in a row") << "wrong click" << 3 << 5 << 1;
    // A wrong click counts when the frame it leads to is scored, whatever the frame answered.
    QTest::newRow("fourth wrong click, from a frame not scored") << "wrong click" << 3 << 5 << 0;
    QTest::newRow("help label") << "help" << 3 << 3 << 1;
    QTest::newRow("right item of the list") << "right item" << 0 << 2 << 1;
    QTest::newRow("wrong item: the frame again") << "wrong item" << 0 << 1 << 1;
    QTest::newRow("fourth wrong item in a row") << "wrong item" << 3 << 4 << 1;
    QTest::newRow("right typed answer") << "right typed" << 0 << 2 << 1;
    QTest::newRow("fourth wrong typed answer in a row") << "wrong typed" << 3 << 4 << 1;
}

void PicturesAheadTest::picturesAlongEveryPath()
{
    QFETCH(QString, answer);
    QFETCH(int, streak);
    QFETCH(int, frame);
    QFETCH(int, scored);
    LessonFixture fx;
    // Each frame's picture has a size of its own; frame 2 has a second picture as well.
    for (int n = 1; n <= 5; ++n)
        fx.writePicture(QStringLiteral("jpg/%1.jpg").arg(n), QSize(400 + n, 300 + n));
    fx.writePicture("jpg/second.jpg", QSize(41, 31));
    QVariantMap first{{"Image1", "1.jpg"}, {"N_werno", 2}, {"N_Noy", 3}, {"No_x0", 4}, {"Zedit", "NIL"}, {"Kk", scored}};
    if (answer.endsWith("item"))
        first.insert({{"List1_x", 20}, {"List1_y", 300}, {"List1_w", 200}, {"List1_h", 80}, {"Memo2", "HEAD\r\nNIL"}});
    if (answer.endsWith("typed"))
        first.insert({{"Edit_x", 20}, {"Edit_y", 300}, {"Edit_w", 200}, {"Edit_h", 24}});
    fx.writeFrames({LessonFixture::frame(1, first),
                    LessonFixture::frame(2, {{"Image1", "2.jpg"}, {"Image2", "second.jpg"}}),
                    LessonFixture::frame(3, {{"Image1", "3.jpg"}, {"No_x0", 5}}),
                    LessonFixture::frame(4, {{"Image1", "4.jpg"}}), LessonFixture::frame(5, {{"Image1", "5.jpg"}})});
    fx.writeRegister({});
    fx.start();
    present(fx);
    fx.state().wrongStreak = streak;
    readFrame(fx);
    const plat::PictureCache::Counts before = counts(fx);

    LessonWindow& lesson = fx.lessonWindow();
    if (answer == "right click") {
        answerRight(fx);
    } else if (answer == "wrong click") {
        plat::guarded([&] { lesson.answerWithClick(Qt::LeftButton, 10, 10); });
    } else if (answer == "help") {
        plat::guarded([&] { lesson.openHelp(); });
    } else if (answer.endsWith("item")) {
        const auto items = lesson.answerList()->findItems(answer == "right item" ? "NIL" : "HEAD", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        lesson.answerList()->setCurrentItem(items.first());
        QTest::keyClick(lesson.answerList(), Qt::Key_Return);
    } else {
        lesson.answerBox()->setText(answer == "right typed" ? "nil" : "head");
        QTest::keyClick(lesson.answerBox(), Qt::Key_Return);
    }
    // Every picture the answer brought was one decoded ahead (a list answer runs once the
    // list is done with the key).
    const int pictures = frame == 2 ? 2 : 1;
    QTRY_COMPARE(counts(fx).usedAhead - before.usedAhead, pictures);
    QCOMPARE(counts(fx).decodedOnDemand, before.decodedOnDemand);
    QCOMPARE(int(fx.frames().asInteger("N")), frame);
    QCOMPARE(shownSize(fx), QSize(400 + frame, 300 + frame));
    if (frame == 2) QCOMPARE(lesson.glidingPicture()->size(), QSize(41, 31));
    QCOMPARE(fx.messages, QStringList());
}

void PicturesAheadTest::framesAsTheTeacherEditsThem_data()
{
    QTest::addColumn<int>("row");       // edited in the editor's grid
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("backToFirst"); // the teacher moves back to frame 1 before the answer
    QTest::addColumn<int>("frame");        // shown after the right answer
    QTest::addColumn<QSize>("shown");
    QTest::newRow("next frame given another picture") << 1 << "Image1" << QVariant("other.jpg") << true << 2
                                                      << QSize(540, 340);
    QTest::newRow("next frame keeps the picture") << 1 << "Image1" << QVariant("w") << true << 2 << QSize(640, 400);
    QTest::newRow("right jump to another frame") << 0 << "N_werno" << QVariant(3) << false << 3 << QSize(520, 320);
    // The frame moved to in the editor is shown when the teacher comes back to the lesson,
    // with the edit not yet stored.
    QTest::newRow("frame shown while its edit is pending") << 1 << "Image1" << QVariant("other.jpg") << false << 2
                                                           << QSize(540, 340);
}

void PicturesAheadTest::framesAsTheTeacherEditsThem()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, backToFirst);
    QFETCH(int, frame);
    QFETCH(QSize, shown);
    LessonFixture fx;
    fx.writePicture("jpg/2.jpg", QSize(500, 300));
    fx.writePicture("jpg/3.jpg", QSize(520, 320));
    fx.writePicture("jpg/other.jpg", QSize(540, 340));
    fx.writeFrames({LessonFixture::frame(1), LessonFixture::frame(2, {{"Image1", "2.jpg"}}),
                    LessonFixture::frame(3, {{"Image1", "3.jpg"}})});
    fx.writeRegister({});
    fx.start();
    fx.state().teacherMode = true;
    present(fx);
    readFrame(fx);
    QCOMPARE(counts(fx).decodedAhead, 1); // frame 2's picture, read ahead of the edit

    editInGrid(fx, row, field, value);
    if (backToFirst) {
        fx.frames().moveTo(0);
        answerRight(fx);
    } else if (fx.frames().recNo() == 0) {
        answerRight(fx);
    } else {
        present(fx);
    }
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(int(fx.frames().asInteger("N")), frame);
    QCOMPARE(shownSize(fx), shown);
    QCOMPARE(fx.frames().valueAt(row, field).toString(), value.toString());
}

QTEST_MAIN(PicturesAheadTest)
#include "tst_picturesahead.moc"
