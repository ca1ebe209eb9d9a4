// Where a lesson's branches lead: jumps to frames that are not there, frames that no
// path reaches, and how the frame editor shows both to the teacher.
#include "fixture.h"

#include "frameeditorwindow.h"
#include "lessonmap.h"
#include "lessonwindow.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"

#include <QLabel>
#include <QtTest>

namespace {

// A lesson written compactly: "N>right/wrong/streak", "_" for a blank field, then "k0"
// for a frame with Kk 0 or "E" for an end-of-lesson frame; frames separated by blanks.
QVector<lessonmap::Frame> lessonOf(const QString& text)
{
    // A blank field becomes an invalid QVariant, which is not the same as frame number 0. Text
    // that is not a number would turn into 0 without complaint, so the suffix has to be off before
    // this runs.
    auto value = [](const QString& v) { return v == "_" ? QVariant() : QVariant(v.toInt()); };
    QVector<lessonmap::Frame> frames;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        QString body = word;
        lessonmap::Frame f;
        f.kk = 1;
        // The suffix is cut before the split, as toInt would read "99k0" as 0. For "1>1/1/99k0" kk
        // becomes 0, the body "1>1/1/99" remains, and streak is 99. A word carries one suffix at
        // most.
        if (body.endsWith("k0")) {
            f.kk = 0;
            body.chop(2);
        } else if (body.endsWith('E')) {
            f.endsLesson = true;
            body.chop(1);
        }
        const QStringList parts = body.split('>');
        // Jumps left off the end count as blank: "2>3" gives right 3, with wrong and streak blank.
        const QStringList jumps = parts.value(1).split('/');
        f.n = value(parts.at(0));
        f.right = value(jumps.value(0, "_"));
        f.wrong = value(jumps.value(1, "_"));
        f.streak = value(jumps.value(2, "_"));
        frames << f;
    }
    return frames;
}

} // namespace

// Tests the map twice: check() feeds bare frames to lessonmap::check row by row, and
// editorMarksWhatItFinds() looks for the same findings in the editor's summary, tooltips and cell
// colours.
class LessonMapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
    void editorMarksWhatItFinds();
};

void LessonMapTest::check_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("broken");      // "frame: what" per broken jump, in order
    QTest::addColumn<QString>("unreachable"); // numbers of frames no path reaches
    QTest::newRow("every jump lands") << "1>2/1/1 2>3/2/1 3>_/_/_E" << "" << "";
    // Frame 2 is jumped to by itself alone, which does not make it reachable from frame 1.
    QTest::newRow("right jump to a missing frame")
        << "1>42/1/1 2>2/2/2" << "1: N_werno → 42 (такого кадра нет)" << "2";
    // A blank jump is broken here because no frame has a blank N; the last row has one, and there
    // the blank jump lands.
    QTest::newRow("blank wrong jump") << "1>1/_/1" << "1: N_Noy пусто" << "";
    // Frame 99 does not exist, yet nothing is reported, since the streak jump is ignored when Kk
    // is 0.
    QTest::newRow("Kk 0 never takes No_x0") << "1>1/1/99k0" << "" << "";
    QTest::newRow("end of lesson takes no jump") << "1>2/1/1 2>_/_/_E" << "" << "";
    // Frame 3 has a jump leading to it from frame 2, but the walk from frame 1 never gets to 2, so
    // both are listed.
    QTest::newRow("reached only from an unreachable frame") << "1>1/1/1 2>3/2/2 3>3/3/3" << "" << "2 3";
    QTest::newRow("streak jump reaches a frame") << "1>1/1/3 3>1/3/3" << "" << "";
    QTest::newRow("blank N is found by a blank jump") << "1>_/1/1 _>1/1/1" << "" << "";
}

void LessonMapTest::check()
{
    QFETCH(QString, lesson);
    QFETCH(QString, broken);
    QFETCH(QString, unreachable);
    const QVector<lessonmap::Frame> frames = lessonOf(lesson);
    const lessonmap::Report report = lessonmap::check(frames);
    QStringList brokenSeen, unreachableSeen;
    // The report's lists run parallel to the frames, so one index serves all three. Findings are
    // gathered in frame order, and the expected strings must keep that order.
    for (int i = 0; i < frames.size(); ++i) {
        for (const lessonmap::BrokenJump& jump : report.broken.at(i))
            brokenSeen << frames.at(i).n.toString() + ": " + lessonmap::describe(jump);
        if (report.unreachable.at(i)) unreachableSeen << frames.at(i).n.toString();
    }
    QCOMPARE(brokenSeen.join("; "), broken);
    QCOMPARE(unreachableSeen.join(' '), unreachable);
    // The summary flag has to agree with the lists: set when either one has an entry, clear when
    // both are empty.
    QCOMPARE(report.hasProblems(), !broken.isEmpty() || !unreachable.isEmpty());
}

void LessonMapTest::editorMarksWhatItFinds()
{
    LessonFixture fx;
    // One wrong number makes both findings: frame 1 jumps to 42, which is missing, and so nothing
    // leads to frame 2. Frame 2's own jumps all land on frame 1.
    fx.writeFrames({LessonFixture::frame(1, {{"N_werno", 42}, {"N_Noy", 1}, {"No_x0", 1}}),
                    LessonFixture::frame(2, {{"N_werno", 1}, {"N_Noy", 1}, {"No_x0", 1}})});
    fx.writeRegister({});
    fx.start();
    fx.frameEditorWindow().show();
    const QLabel* summary = fx.frameEditorWindow().jumpSummary();
    QVERIFY(summary->text().contains("Переходов в никуда: 1, недостижимых кадров: 1"));
    QVERIFY(fx.frameEditorWindow().jumpSummary()->toolTip().contains("кадр 1: N_werno → 42"));

    const QAbstractItemModel* grid = fx.frameEditorWindow().frameGrid()->model();
    // Columns are looked up by field name, so the test does not depend on their order in the grid.
    auto column = [&](const QString& field) {
        const auto& columns = fx.frameEditorWindow().frameGrid()->datasetModel()->columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).field == field) return i;
        }
        return -1;
    };
    const int right = column("N_werno");
    const int number = column("N");
    // A broken jump is marked in the cell of the jump itself, an unreachable frame in its N cell.
    // The neighbouring row is checked too, so that marking a whole column would fail.
    QCOMPARE(grid->data(grid->index(0, right), Qt::BackgroundRole).value<QColor>(), plat::WarningBackground);
    QVERIFY(grid->data(grid->index(0, right), Qt::ToolTipRole).toString().contains("42"));
    QVERIFY(grid->data(grid->index(1, right), Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!grid->data(grid->index(1, number), Qt::ToolTipRole).toString().isEmpty()); // frame 2, unreached
    QVERIFY(grid->data(grid->index(0, number), Qt::ToolTipRole).toString().isEmpty());
    const QAbstractItemModel* numbers = fx.frameEditorWindow().numberGrid()->model();
    QCOMPARE(numbers->data(numbers->index(1, 0), Qt::BackgroundRole).value<QColor>(), plat::WarningBackground);

    // The teacher mends the jump in the grid: the marks go as the value is typed.
    fx.frames().first();
    // This single value clears both findings, as 1 → 2 also makes frame 2 reachable. The value is
    // not posted, and the checks follow without a wait, so the report must be renewed during the
    // edit itself.
    fx.frames().setValue("N_werno", 2);
    QCOMPARE(fx.frameEditorWindow().jumpSummary()->text(), QString("Переходы в порядке"));
    QVERIFY(grid->data(grid->index(0, right), Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!fx.frameEditorWindow().jumpReport().hasProblems());
}

QTEST_MAIN(LessonMapTest)
#include "tst_lessonmap.moc"
