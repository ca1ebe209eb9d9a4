#include "media/gstreamer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>
#include <thread>

namespace plat::gst {

namespace {

// Where the module lies: in the programs' library folder beside their own folder
// (/usr/bin/x → /usr/lib/courseware/, build/bin/x → build/lib/courseware/).
QStringList moduleCandidates()
{
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(QStringLiteral("../lib/courseware/") + QLatin1String(ModuleFile)),
            programs.filePath(QLatin1String(ModuleFile))};
}

struct Loaded
{
    const Module* module = nullptr;
    QString reason; // why there is none
};

Loaded load(const QStringList& candidates)
{
    Loaded loaded;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) continue;
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.reason = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        loaded.module = static_cast<const Module*>(::dlsym(handle, ModuleSymbol));
        if (loaded.module) break;
        loaded.reason = QStringLiteral("%1: нет символа %2").arg(path, QLatin1String(ModuleSymbol));
    }
    if (!loaded.module) {
        if (loaded.reason.isEmpty())
            loaded.reason = QStringLiteral("не найден файл %1 (искали: %2)")
                                .arg(QLatin1String(ModuleFile), candidates.join(QStringLiteral(", ")));
    } else if (QString reason; !loaded.module->start(&reason)) {
        loaded = {nullptr, reason};
    }
    if (!loaded.module) qWarning("GStreamer is not available: %s", qPrintable(loaded.reason));
    return loaded;
}

std::once_flag loadOnce;
Loaded result;

// Whoever comes first loads; a second caller waits for the first. The places to look are
// worked out by the caller, on the GUI thread: the program's folder is not for a worker to
// ask about.
const Loaded& loaded(const QStringList& candidates)
{
    std::call_once(loadOnce, [&candidates] { result = load(candidates); });
    return result;
}

const Loaded& loaded()
{
    std::call_once(loadOnce, [] { result = load(moduleCandidates()); });
    return result;
}

// The worker of prepareAhead(), waited for at exit: unloading libraries under a thread
// still starting GStreamer would crash the exit.
struct AheadWorker
{
    std::once_flag started;
    std::thread thread;
    ~AheadWorker()
    {
        if (thread.joinable()) thread.join();
    }
};

AheadWorker& aheadWorker()
{
    static AheadWorker worker;
    return worker;
}

} // namespace

bool ready()
{
    return loaded().module != nullptr;
}

const Module& module()
{
    return *loaded().module;
}

QString unavailableReason()
{
    return loaded().reason;
}

void prepareAhead()
{
    AheadWorker& worker = aheadWorker();
    std::call_once(worker.started, [&worker] {
        worker.thread = std::thread([candidates = moduleCandidates()] { loaded(candidates); });
    });
}

QString failureMessage(const QString& path, const QString& reason)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    return reason.isEmpty() ? QStringLiteral("Не удалось воспроизвести файл: %1").arg(full)
                            : QStringLiteral("Не удалось воспроизвести файл: %1 (%2)").arg(full, reason);
}

quint64 scale(quint64 value, quint64 numerator, quint64 denominator)
{
    return quint64((unsigned __int128)value * numerator / denominator);
}

quint64 scaleRound(quint64 value, quint64 numerator, quint64 denominator)
{
    return quint64(((unsigned __int128)value * numerator + denominator / 2) / denominator);
}

} // namespace plat::gst
