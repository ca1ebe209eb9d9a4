#pragma once

#include "app/error.h"
#include "app/messages.h"

#include <exception>
#include <new>
#include <utility>

namespace plat {

// Runs one event handler (or timer tick, or creation handler). An error thrown inside
// stops the handler at the failing step, is shown in the error box and the program goes
// on: this is the behaviour every window relies on. Returns false when it caught one.
template <class F>
bool guarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const Error& e) {
        reportError(e.message());
    } catch (const std::bad_alloc&) {
        reportError(QStringLiteral("Недостаточно памяти."));
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

// Wraps a handler for connect(): connect(b, &QPushButton::clicked, this, plat::guard([this] { ... })).
template <class F>
auto guard(F handler)
{
    return [handler = std::move(handler)]() mutable { guarded(handler); };
}

} // namespace plat
