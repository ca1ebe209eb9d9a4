#pragma once

// What every fuzz target shares: a check that stops the run like a crash, so libFuzzer
// keeps the input that broke a promise of the reader, not only one that crashed it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                                              \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition); \
            fuzzcheck::explain(__VA_ARGS__);                                                    \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

namespace fuzzcheck {

inline void explain() {}

template <typename... Rest>
void explain(const QString& text, const Rest&... rest)
{
    std::fprintf(stderr, "  %s\n", text.toUtf8().constData());
    explain(rest...);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzcheck
