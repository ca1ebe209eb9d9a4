// Start-up: from starting a program's process to its first window mapped on the X display,
// for every program on its demo folder, beside a bare Qt window measured in the same run.
// Runs are interleaved (program, bare, program, bare, …) so a change of load hits both.
// bench_startup [--runs N] [PROGRAM…] measures only the programs named, with N runs each
// (windowstart::Runs unless given).
#include "windowstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double Goal = 1.3;
constexpr int WindowTimeoutMs = 30000;

struct Program
{
    const char* name;
    const char* demo;      // the demo generator, empty for the bare window
    QStringList demoArgs;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    windowstart::MapWatch display;
    if (!display.ok()) {
        std::printf("start-up: no X display (run it under xvfb-run); skipped\n");
        return 0;
    }
    // The programs go to the X display, whatever platform the benchmarks around them use.
    qunsetenv("QT_QPA_PLATFORM");

    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir scratch;
    const std::vector<Program> programs = {
        {"lessonplayer", "lessonplayer-demo", {}}, {"radixbook", "radixbook-demo", {}},
        {"pagebook", "pagebook-demo", {}},         {"pagebook-short", "pagebook-demo", {"--short"}},
        {"medstock", "medstock-demo", {}},
    };

    QStringList wanted = app.arguments().mid(1);
    int runs = windowstart::Runs;
    if (const qsizetype at = wanted.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < wanted.size()) {
        runs = std::max(1, wanted.at(at + 1).toInt());
        wanted.remove(at, 2);
    }
    std::printf("start-up: process start to first window mapped, median of %d, interleaved with a bare Qt window\n",
                runs);
    std::printf("%-16s %10s %10s %7s  %s\n", "program", "ms", "bare ms", "ratio", "goal");
    bool allHold = true;
    // Named programs only, when some are named on the command line.
    for (const Program& program : programs) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(program.name))) continue;
        const QString binary = bin.filePath(QString::fromLatin1(program.name));
        if (!QFileInfo::exists(binary)) {
            std::printf("%-16s not built\n", program.name);
            continue;
        }
        const QString folder = scratch.filePath(QString::fromLatin1(program.name));
        QProcess demo;
        demo.setStandardOutputFile(QProcess::nullDevice());
        demo.start(bin.filePath(QString::fromLatin1(program.demo)), QStringList(program.demoArgs) << folder);
        if (!demo.waitForFinished(-1) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0) {
            std::printf("%-16s its demo folder could not be made\n", program.name);
            allHold = false;
            continue;
        }
        std::vector<double> own, bare;
        bool failed = false;
        failed = !display.warmUp(binary, bin.filePath(QStringLiteral("bench_bare_window")), folder, WindowTimeoutMs);
        for (int i = 0; i < runs && !failed; ++i) {
            const auto a = display.startOnce(binary, folder, WindowTimeoutMs);
            const auto b = display.startOnce(bin.filePath(QStringLiteral("bench_bare_window")), folder,
                                             WindowTimeoutMs);
            if (!a || !b) failed = true;
            else {
                own.push_back(*a);
                bare.push_back(*b);
            }
        }
        if (failed) {
            std::printf("%-16s no window within %d s\n", program.name, WindowTimeoutMs / 1000);
            allHold = false;
            continue;
        }
        const double ratio = median(own) / median(bare);
        const bool holds = ratio <= Goal;
        allHold = allHold && holds;
        std::printf("%-16s %10.1f %10.1f %7.2f  <= %.1f %s\n", program.name, median(own), median(bare), ratio, Goal,
                    holds ? "ok" : "NOT MET");
    }
    std::printf(allHold ? "All start-up goals hold.\n" : "Some start-up goals are not met.\n");
    return 0;
}
