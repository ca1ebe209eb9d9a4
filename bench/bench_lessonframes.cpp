// The lesson player with full-HD photographs for pictures: how soon a frame is on screen
// after the answer that leads to it, with the pictures of the frames an answer can lead to
// decoded ahead and decoded on demand, in the same run over the same answers (passes
// interleaved, so a change of load hits both); and the player's peak memory on the demo
// lesson without its web page, offscreen and on an X display (xvfb-run), where the
// platform's OpenGL comes in.
//
// bench_lessonframes                   measures
// bench_lessonframes --memory FOLDER   runs the lesson in FOLDER as a student would (a child
//                                      process set up as the player's main() sets up its
//                                      own, so its peak memory is the player's)

#include "democourse.h"
#include "frametable.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "program.h"

#include "app/application.h"
#include "app/error.h"
#include "app/form.h"
#include "app/messages.h"
#include "app/placement.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "media/picturecache.h"
#include "web/webview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int Passes = 5;       // through the lesson, for each way of decoding
// A student reads a frame before answering it; meanwhile its sounds start and the next
// frames' pictures are decoded, and those do not compete with the next answer.
constexpr int ReadingMs = 150;
constexpr double GoalMs = 4.0;  // p95, decoded ahead
constexpr double MemoryGoalMb = 120;
constexpr qint64 PaintTimeoutNs = 20'000'000'000;

namespace frame = frametable::field;

QTextStream out(stdout);

// The answers of every pass, one a frame, over and over: mostly right, with a wrong one
// now and then and four in a row once, so the right, wrong and remedial (four wrong
// answers) jumps are all taken.
const QString Script = QStringLiteral("RRWRRWRWWWWRRRRWRRRRRRRRRRRRRRRR");

double percentile(QList<double> values, double p)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

// Peak and current resident memory of this process, in MB, from /proc.
double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Times the GUI thread has been taken off its processor while it could have gone on.
long involuntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The lesson window and the way a student answers it: a click on the picture, an item of
// the list or a typed answer, each a real input event to the control that takes it.
class Student
{
public:
    Student(LessonProgram& program) : m_program(program), m_lesson(program.lessonWindow())
    {
        m_lesson.pictureBox()->installEventFilter(&m_paints);
    }

    LessonWindow& lesson() { return m_lesson; }
    plat::Dataset& frames() { return m_program.frames(); }

    void startLesson()
    {
        LessonState& state = m_program.state();
        state.rightCount = state.wrongCount = state.wrongStreak = 0;
        frames().first();
        if (!m_lesson.isVisible()) m_lesson.showActive();
        m_lesson.presentCurrentFrame();
        settle();
        read();
    }

    bool ended() const { return !m_lesson.isVisible(); }
    bool showsNewPicture() const
    {
        const QVariant picture = m_program.frames().value(QString::fromLatin1(frame::Picture));
        return !picture.isNull() && picture.toString() != QLatin1String("w");
    }

    // Answers the current frame; gives the milliseconds from the answer's input event to
    // the paint of the picture it brings, or -1 when the frame keeps its picture.
    double answer(bool right)
    {
        m_paints.painted = false;
        const long switchesBefore = involuntarySwitches();
        const double cpuBefore = threadCpuMs();
        m_paints.clock.start();
        sendAnswer(right);
        // A list answer runs after the list is done with the key.
        while (!m_paints.painted && m_lesson.isVisible() && m_paints.clock.nsecsElapsed() < PaintTimeoutNs) {
            QCoreApplication::processEvents();
            if (!m_paints.painted && !showsNewPicture() && !m_lesson.isPrefetching()) break;
        }
        const double ms = m_paints.painted ? m_paints.at / 1e6 : -1;
        m_lastPreempted = m_paints.switches > switchesBefore;
        m_lastCpuMs = m_paints.cpuMs - cpuBefore;
        settle();
        m_lastSettleMs = m_paints.painted ? (m_paints.clock.nsecsElapsed() - m_paints.at) / 1e6 : 0;
        read();
        return ms;
    }
    // From the paint to the next frames' pictures decoded: how long a student reads before
    // an answer finds them ready.
    double lastSettleMs() const { return m_lastSettleMs; }
    // Whether another thread or process had the GUI thread's processor in the meantime.
    bool lastPreempted() const { return m_lastPreempted; }
    // The GUI thread's own processor time from the answer to the paint: the wall clock's
    // figure on a machine with nothing else to do.
    double lastCpuMs() const { return m_lastCpuMs; }

private:
    struct PaintWatch : QObject
    {
        bool painted = false;
        qint64 at = 0;
        long switches = 0;
        double cpuMs = 0;
        QElapsedTimer clock;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                at = clock.nsecsElapsed();
                switches = involuntarySwitches();
                cpuMs = threadCpuMs();
            }
            return false;
        }
    };

    void read()
    {
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < ReadingMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(ReadingMs - reading.elapsed()));
    }

    void settle()
    {
        while (m_lesson.isPrefetching()) {
            QCoreApplication::processEvents();
            m_lesson.pictureCache().waitUntilIdle();
        }
    }

    void sendAnswer(bool right)
    {
        plat::Dataset& t = frames();
        const QString expected = t.isNull(QString::fromLatin1(frame::RightAnswer))
                                     ? QString()
                                     : t.asString(QString::fromLatin1(frame::RightAnswer));
        if (QListWidget* list = m_lesson.answerList(); !list->size().isEmpty() && list->count() > 0) {
            int chosen = right ? -1 : 0;
            for (int i = 0; i < list->count(); ++i) {
                const bool isRight = list->item(i)->text().compare(expected, Qt::CaseInsensitive) == 0;
                if (isRight == right) {
                    chosen = i;
                    break;
                }
            }
            list->setCurrentRow(std::max(chosen, 0));
            pressReturn(list);
            return;
        }
        if (QLineEdit* box = m_lesson.answerBox(); !box->size().isEmpty()) {
            box->setText(right ? expected : QStringLiteral("?"));
            pressReturn(box);
            return;
        }
        const double x0 = t.isNull("Yes_x0") ? 0 : t.asFloat("Yes_x0"), x1 = t.isNull("Yes_x1") ? 0 : t.asFloat("Yes_x1");
        const double y0 = t.isNull("Yes_y0") ? 0 : t.asFloat("Yes_y0"), y1 = t.isNull("Yes_y1") ? 0 : t.asFloat("Yes_y1");
        plat::PictureBox* picture = m_lesson.pictureBox();
        // A wrong click goes to the picture's far corner, where no answer area lies.
        const QPoint at = right && x1 > x0 && y1 > y0 ? QPoint(int((x0 + x1) / 2), int((y0 + y1) / 2))
                                                      : QPoint(picture->width() - 4, picture->height() - 4);
        const QPoint global = picture->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &press);
        QCoreApplication::sendEvent(picture, &release);
    }

    static void pressReturn(QWidget* control)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(control, &press);
        QCoreApplication::sendEvent(control, &release);
    }

    LessonProgram& m_program;
    LessonWindow& m_lesson;
    PaintWatch m_paints;
    double m_lastSettleMs = 0;
    bool m_lastPreempted = false;
    double m_lastCpuMs = 0;
};

// Boxes and ends go nowhere: the benchmark answers for the student.
void quietHooks()
{
    plat::setMessageHook([](const plat::MessageRequest&) { return QMessageBox::Ok; });
    plat::setModalHook([](plat::Form* form) { form->show(); });
    plat::setEndProgramHook([] {});
}

// One pass of the script through the lesson, from its first frame to its end.
void runLesson(Student& student, const std::function<void(double ms, double cpuMs, bool preempted)>& timed)
{
    student.startLesson();
    for (int i = 0; i < 200 && !student.ended(); ++i) {
        const double ms = student.answer(Script.at(i % Script.size()) == QLatin1Char('R'));
        if (ms >= 0) timed(ms, student.lastCpuMs(), student.lastPreempted());
    }
}

// The child: the lesson from its first frame to its end, sounds and all, then the peak.
int measureMemory(const QString& folder)
{
    QDir::setCurrent(folder);
    const double before = statusMb("VmRSS:");
    int argc = 1;
    char name[] = "bench_lessonframes";
    char* argv[] = {name, nullptr};
    // As the lesson player's main() does.
    plat::prepareWebEngine();
    QApplication app(argc, argv);
    plat::loadRussianQtTranslations();
    quietHooks();
    const double withApplication = statusMb("VmRSS:");
    auto program = std::make_unique<LessonProgram>();
    const double withWindows = statusMb("VmRSS:");
    {
        Student student(*program);
        runLesson(student, [](double, double, bool) {});
    }
    const double afterLesson = statusMb("VmRSS:");
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", before, withApplication, withWindows, afterLesson,
                statusMb("VmHWM:"));
    return 0;
}

// The demo course without its web page: every frame's page field "w".
bool withoutPages(const QString& folder)
{
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(frametable::FileName)));
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "UPDATE wopr1 SET Html = 'w'", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform cannot raise windows and says so each time one is shown.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("does not support raise")))
            defaultHandler(type, context, message);
    });
    if (argc == 3 && QByteArray(argv[1]) == "--memory") return measureMemory(QString::fromLocal8Bit(argv[2]));

    QApplication app(argc, argv);
    QTemporaryDir slides, photographs;
    try {
        demo::writeCourse(slides.path(), demo::Pictures::Slides);
        demo::writeCourse(photographs.path(), demo::Pictures::Photographs);
    } catch (const plat::Error& e) {
        out << "bench_lessonframes: " << e.message() << Qt::endl;
        return 1;
    }
    if (!withoutPages(slides.path()) || !withoutPages(photographs.path())) {
        out << "bench_lessonframes: could not take the web page out of the demo lesson" << Qt::endl;
        return 1;
    }

    // Memory first, each course in a process of its own, offscreen and on an X display.
    struct Memory
    {
        QString course;
        QList<double> figures; // at start, with the application, with the windows, after the lesson, peak
    };
    QList<Memory> memory;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const struct
    {
        QString course;
        QString folder;
        bool onX;
    } memoryRuns[] = {{QStringLiteral("demo lesson, offscreen"), slides.path(), false},
                      {QStringLiteral("demo lesson, X display"), slides.path(), true},
                      {QStringLiteral("1080p photographs, offscreen"), photographs.path(), false},
                      {QStringLiteral("1080p photographs, X display"), photographs.path(), true}};
    for (const auto& run : memoryRuns) {
        if (run.onX && xvfb.isEmpty()) continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), run.onX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        const QStringList own{QStringLiteral("--memory"), run.folder};
        if (run.onX)
            child.start(xvfb, QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24 -noreset"),
                                          QCoreApplication::applicationFilePath()} +
                                  own);
        else
            child.start(QCoreApplication::applicationFilePath(), own);
        child.waitForFinished(-1);
        Memory m{run.course, {}};
        for (const QByteArray& figure : child.readAllStandardOutput().trimmed().split(' '))
            m.figures << figure.toDouble();
        if (child.exitCode() != 0 || m.figures.size() != 5) {
            out << "bench_lessonframes: the lesson run for memory failed (" << run.course << ")" << Qt::endl;
            return 1;
        }
        memory << m;
    }

    QDir::setCurrent(photographs.path());
    quietHooks();
    QList<double> onDemand, ahead, settling, onDemandCpu, aheadCpu, onDemandKept, aheadKept;
    int preemptedOnDemand = 0, preemptedAhead = 0;
    plat::PictureCache::Counts counts;
    {
        LessonProgram program;
        Student student(program);
        plat::PictureCache& cache = student.lesson().pictureCache();
        for (int pass = 0; pass < Passes; ++pass) {
            // The order alternates, so neither way always comes first after a pause.
            for (const bool decodeAhead : {pass % 2 == 0, pass % 2 != 0}) {
                cache.setEnabled(decodeAhead);
                const plat::PictureCache::Counts before = cache.counts();
                runLesson(student, [&](double ms, double cpuMs, bool preempted) {
                    (decodeAhead ? ahead : onDemand) << ms;
                    (decodeAhead ? aheadCpu : onDemandCpu) << cpuMs;
                    if (!preempted) (decodeAhead ? aheadKept : onDemandKept) << ms;
                    (decodeAhead ? preemptedAhead : preemptedOnDemand) += preempted ? 1 : 0;
                    if (decodeAhead) settling << student.lastSettleMs();
                });
                if (decodeAhead) {
                    const plat::PictureCache::Counts after = cache.counts();
                    counts.decodedAhead += after.decodedAhead - before.decodedAhead;
                    counts.usedAhead += after.usedAhead - before.usedAhead;
                    counts.decodedOnDemand += after.decodedOnDemand - before.decodedOnDemand;
                }
            }
        }
    }

    const double goalFigure = percentile(ahead, 0.95);
    const bool timeHolds = !ahead.isEmpty() && goalFigure <= GoalMs;
    out << "Frame on screen after the answer that leads to it, 1080p JPEG pictures (" << ahead.size()
        << " answers each way)\n";
    // The wall clock is what the student waits; the GUI thread's own processor time is what
    // the wall clock shows when nothing else runs on the machine.
    out << QStringLiteral("  %1 %2 %3 %4 %5\n")
               .arg(QString(), -24)
               .arg(QStringLiteral("p50 ms"), 8)
               .arg(QStringLiteral("p95 ms"), 8)
               .arg(QStringLiteral("cpu p50"), 8)
               .arg(QStringLiteral("cpu p95"), 8);
    const auto row = [&](const QString& name, const QList<double>& wall, const QList<double>& cpu) {
        out << QStringLiteral("  %1 %2 %3 %4 %5\n")
                   .arg(name, -24)
                   .arg(percentile(wall, 0.5), 8, 'f', 1)
                   .arg(percentile(wall, 0.95), 8, 'f', 1)
                   .arg(percentile(cpu, 0.5), 8, 'f', 1)
                   .arg(percentile(cpu, 0.95), 8, 'f', 1);
    };
    row(QStringLiteral("decoded on demand"), onDemand, onDemandCpu);
    row(QStringLiteral("decoded ahead"), ahead, aheadCpu);
    out << QStringLiteral("  ratio ahead / on demand (p95): %1\n")
               .arg(percentile(onDemand, 0.95) > 0 ? goalFigure / percentile(onDemand, 0.95) : 0, 0, 'f', 2);
    out << QStringLiteral("  pictures used as decoded ahead: %1, decoded on the spot: %2 (of %3 decoded ahead)\n")
               .arg(counts.usedAhead)
               .arg(counts.decodedOnDemand)
               .arg(counts.decodedAhead);
    out << QStringLiteral("  next frames' pictures ready after the paint: p50 %1 ms, p95 %2 ms\n")
               .arg(percentile(settling, 0.5), 0, 'f', 1)
               .arg(percentile(settling, 0.95), 0, 'f', 1);
    out << QStringLiteral("  answers during which the GUI thread lost its processor: on demand %1, ahead %2 "
                          "(other work on the machine: their times say more about it than about the player)\n")
               .arg(preemptedOnDemand)
               .arg(preemptedAhead);
    out << QStringLiteral("  the others, wall clock: on demand p50 %1 p95 %2 ms (%3), ahead p50 %4 p95 %5 ms (%6)\n")
               .arg(percentile(onDemandKept, 0.5), 0, 'f', 1)
               .arg(percentile(onDemandKept, 0.95), 0, 'f', 1)
               .arg(onDemandKept.size())
               .arg(percentile(aheadKept, 0.5), 0, 'f', 1)
               .arg(percentile(aheadKept, 0.95), 0, 'f', 1)
               .arg(aheadKept.size());
    out << QStringLiteral("  goal: decoded ahead p95 <= %1 ms (wall clock): %2\n")
               .arg(GoalMs, 0, 'f', 0)
               .arg(timeHolds ? QStringLiteral("holds") : QStringLiteral("NOT MET"));

    out << "\nLesson player memory through the whole lesson without web pages (MB)\n";
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
               .arg(QString(), -34)
               .arg(QStringLiteral("start"), 7)
               .arg(QStringLiteral("app"), 7)
               .arg(QStringLiteral("windows"), 7)
               .arg(QStringLiteral("after"), 7)
               .arg(QStringLiteral("peak"), 7);
    for (const Memory& m : memory) {
        QString line = QStringLiteral("  %1").arg(m.course, -34);
        for (double figure : m.figures)
            line += QStringLiteral(" %1").arg(figure, 7, 'f', 1);
        out << line << '\n';
    }
    // Judged where a school's computer shows it: on an X display when there is one.
    const Memory& judged = memory.size() > 2 ? memory.at(1) : memory.first();
    const bool memoryHolds = judged.figures.last() <= MemoryGoalMb;
    out << QStringLiteral("  goal: peak of the %1 <= %2 MB: %3\n")
               .arg(judged.course)
               .arg(MemoryGoalMb, 0, 'f', 0)
               .arg(memoryHolds ? QStringLiteral("holds") : QStringLiteral("NOT MET"));
    out.flush();
    return 0;
}
