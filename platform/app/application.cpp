/*
 * Ends the program through a replaceable hook and installs Qt's Russian translations. The hook is
 * one function-local static shared by its setter and endProgram(); while it is empty, the event
 * loop is told to exit with code 0.
 */
#include "app/application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace plat {

namespace {
std::function<void()>& endHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void endProgram()
{
    if (endHook())
        endHook()();
    else
        QCoreApplication::exit(0);
}

void setEndProgramHook(std::function<void()> hook) { endHook() = std::move(hook); }

int loadRussianQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int loaded = 0;
    for (const char* catalogue : {"qtbase", "qtmultimedia", "qtwebengine"}) {
        // Owned by the application object, so an installed translator lives as long as that does.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue) + QStringLiteral("_ru"), folder) &&
            QCoreApplication::installTranslator(translator))
            ++loaded;
        else
            delete translator;
    }
    return loaded;
}

} // namespace plat
