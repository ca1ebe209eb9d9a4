#include "app/application.h"

#include <QCoreApplication>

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

} // namespace plat
