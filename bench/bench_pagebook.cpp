// Page book: from a menu item's trigger to its page loaded and to the page painted in the
// catalogue window, over every page of the demo book, five rounds; and the main process's
// memory after them. Runs the real program's windows on an X display (bench.sh starts
// xvfb-run for it), so the page view composites as it does on a pupil's screen.
//
// "Painted" is measured on both sides of the engine: a script of our own world, run when the
// new document is ready, asks for two animation frames and puts the time the first began
// into the page's title (the renderer and this process share the wall clock); the page is
// painted at the view's first render after that time, i.e. when the window first draws a
// frame that the new document laid out (PaintProbe::paintedAt). loadFinished alone says
// nothing of the screen: a page is often painted before its last picture has loaded.
// The first round opens every archive for the first time (read and parsed); later rounds
// find them parsed, and the first round's figures are printed beside them as the baseline.
#include "cataloguewindow.h"
#include "pagecatalogue.h"
#include "program.h"

#include "web/webview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QPointer>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr double PaintGoalMs = 150;
constexpr double MemoryGoalMb = 250;
constexpr int WaitLimitMs = 30000;

// Milliseconds since the epoch: the one clock the engine's renderer and this process share.
double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

constexpr char TitleMark[] = "frame-at:";

// Records when the view's render widget draws a frame, and the page's report of the first
// frame that holds its laid-out document.
class PaintProbe : public QObject
{
public:
    explicit PaintProbe(QWebEngineView* view) : m_view(view)
    {
        // Our own world runs even where the page's scripts may not (archives). The first
        // animation frame after the document is ready is the one that lays it out; the
        // second begins once that one has gone to the compositor.
        QWebEngineScript script;
        script.setName(QStringLiteral("benchFirstFrame"));
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(QStringLiteral("requestAnimationFrame(function () {"
                                            "  var began = performance.timeOrigin + performance.now();"
                                            "  requestAnimationFrame(function () {"
                                            "    document.title = '%1' + began + ' ' + performance.timeOrigin; }); });")
                                 .arg(QLatin1String(TitleMark)));
        view->page()->scripts().insert(script);
        connect(view, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            if (!title.startsWith(QLatin1String(TitleMark))) return;
            const QString times = title.mid(int(qstrlen(TitleMark)));
            m_frameBegan = times.section(QLatin1Char(' '), 0, 0).toDouble();
            m_navigationStart = times.section(QLatin1Char(' '), 1, 1).toDouble();
            m_reportedAt = wallMs();
        });
        watchRenderWidget();
    }

    void reset()
    {
        m_frameBegan = m_navigationStart = m_reportedAt = 0;
        m_renders.clear();
        watchRenderWidget();
    }

    bool reported()
    {
        watchRenderWidget();
        return m_reportedAt > 0;
    }

    // When the window first drew the new page: the view's first render after the frame
    // that laid out the ready document began. A document painted whole before it was ready
    // gives that frame nothing new to draw; then it is the view's last render before it,
    // once the navigation had started. Nothing while a render may still come.
    std::optional<double> paintedAt(bool& early)
    {
        watchRenderWidget();
        for (double at : m_renders)
            if (at >= m_frameBegan) return at;
        if (wallMs() - m_reportedAt < 500) return std::nullopt;
        early = true;
        for (auto it = m_renders.rbegin(); it != m_renders.rend(); ++it)
            if (*it >= m_navigationStart) return *it;
        return m_reportedAt;
    }

private:
    // The view makes a render widget for each renderer process a page is shown from.
    void watchRenderWidget()
    {
        auto* render = qobject_cast<QQuickWidget*>(m_view->focusProxy());
        if (!render || m_watched.contains(render)) return;
        m_watched << render;
        connect(render->quickWindow(), &QQuickWindow::afterRendering, this,
                [this] { m_renders.push_back(wallMs()); }, Qt::DirectConnection);
    }

    QWebEngineView* m_view;
    QList<QPointer<QQuickWidget>> m_watched;
    double m_frameBegan = 0;
    double m_navigationStart = 0;
    double m_reportedAt = 0;
    std::vector<double> m_renders;
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > WaitLimitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile95(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
}

// A field of /proc/<pid>/status, in megabytes.
double statusMb(const QString& pid, const char* field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).simplified().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The engine's helper processes (renderer, GPU, zygotes): children of this process and theirs.
double helperProcessesRssMb()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    QStringList parents{self};
    double total = 0;
    bool grew = true;
    QStringList seen;
    while (grew) {
        grew = false;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toInt() == 0 || seen.contains(pid) || parents.contains(pid)) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (parents.contains(QString::fromLatin1(fields.value(1)))) {
                parents << pid;
                seen << pid;
                total += statusMb(pid, "VmRSS:");
                grew = true;
            }
        }
    }
    return total;
}

struct Opening
{
    double loaded = 0;  // trigger → loadFinished
    double painted = 0; // trigger → first paint of the new page
};

} // namespace

int main(int argc, char** argv)
{
    plat::prepareWebEngine();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // Written by the demo generator's own process: what it allocates drawing the pictures
    // and the video is no part of the viewer's memory.
    QTemporaryDir book;
    const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/pagebook-demo");
    if (QProcess::execute(generator, {book.path()}) != 0) {
        std::printf("%s could not write the demo book\n", qPrintable(generator));
        return 1;
    }
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(book.path());

    std::printf("pagebook: menu item → page painted, the demo book, %d rounds\n", Rounds);
    {
        PageBookProgram program;
        CatalogueWindow& catalogue = program.catalogueWindow();
        plat::WebView* pageView = catalogue.pageView();
        int loads = 0;
        QObject::connect(pageView, &plat::WebView::loadFinished, [&loads](bool) { ++loads; });
        catalogue.showActive();
        if (!waitFor([&] { return pageView->engine() && loads > 0; })) {
            std::printf("the start page did not load\n");
            return 1;
        }
        PaintProbe probe(pageView->engine());

        std::vector<std::pair<QString, QAction*>> items;
        for (const catalogue::Item& item : catalogue::items(catalogue::Edition::Full)) {
            if (item.command == catalogue::Command::OpenPage)
                items.emplace_back(item.page, catalogue.menuItem(item.name));
        }

        std::vector<std::vector<Opening>> rounds(Rounds);
        int paintedEarly = 0;
        for (int round = 0; round < Rounds; ++round) {
            for (const auto& [page, action] : items) {
                probe.reset();
                loads = 0;
                const double triggered = wallMs();
                action->trigger();
                Opening opening;
                const bool loaded = waitFor([&] { return loads > 0; });
                opening.loaded = wallMs() - triggered;
                const bool reported = loaded && waitFor([&] { return probe.reported(); });
                std::optional<double> paintedAt;
                bool early = false;
                if (reported) waitFor([&] { return (paintedAt = probe.paintedAt(early)).has_value(); });
                if (!paintedAt) {
                    std::printf("  %s: %s\n", qPrintable(page), !loaded ? "not loaded" : "no frame reported");
                    return 1;
                }
                opening.painted = *paintedAt - triggered;
                paintedEarly += early;
                rounds[round].push_back(opening);
            }
        }

        const auto figures = [&](int from, int to, auto field) {
            std::vector<double> v;
            for (int r = from; r < to; ++r)
                for (const Opening& o : rounds[r]) v.push_back(o.*field);
            return v;
        };
        const auto line = [](const char* what, const std::vector<double>& v) {
            std::printf("  %-44s median %6.1f ms   p95 %6.1f ms\n", what, median(v), percentile95(v));
        };
        std::printf("  %zu pages a round; %d of %zu openings painted whole before their document was ready\n",
                    items.size(), paintedEarly, items.size() * Rounds);
        line("first round (archives read): loaded", figures(0, 1, &Opening::loaded));
        line("first round (archives read): painted", figures(0, 1, &Opening::painted));
        line("later rounds (archives kept): loaded", figures(1, Rounds, &Opening::loaded));
        line("later rounds (archives kept): painted", figures(1, Rounds, &Opening::painted));
        line("all rounds: loaded", figures(0, Rounds, &Opening::loaded));
        line("all rounds: painted", figures(0, Rounds, &Opening::painted));
        std::vector<double> roundMedians;
        for (int r = 0; r < Rounds; ++r) {
            std::vector<double> v;
            for (const Opening& o : rounds[r]) v.push_back(o.painted);
            roundMedians.push_back(median(v));
        }
        std::printf("  painted, median of each round:");
        for (double m : roundMedians) std::printf(" %.1f", m);
        std::printf(" ms\n");
        const double paintMedian = median(figures(0, Rounds, &Opening::painted));
        const bool paintHolds = paintMedian <= PaintGoalMs;
        std::printf("  menu click → page painted, median of all rounds: %.1f ms (goal ≤ %.0f ms) %s\n", paintMedian,
                    PaintGoalMs, paintHolds ? "holds" : "MISSED");

        const QString self = QStringLiteral("self");
        const double rss = statusMb(self, "VmRSS:");
        const double hwm = statusMb(self, "VmHWM:");
        const bool memoryHolds = rss <= MemoryGoalMb && hwm <= MemoryGoalMb;
        std::printf("  main process after %d rounds: VmRSS %.0f MB, VmHWM %.0f MB (goal ≤ %.0f MB) %s\n", Rounds,
                    rss, hwm, MemoryGoalMb, memoryHolds ? "holds" : "MISSED");
        std::printf("  the engine's helper processes: %.0f MB resident (not the goal's)\n", helperProcessesRssMb());
        std::printf("%s\n", paintHolds && memoryHolds ? "all hold" : "not all hold");
    }
    QDir::setCurrent(previousDir);
    return 0;
}
