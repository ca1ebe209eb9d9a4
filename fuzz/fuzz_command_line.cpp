// The command line of an outside program named in course data.

#include "files/paths.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList arguments = plat::splitCommandLine(QString::fromUtf8(fuzzcheck::bytes(data, size)));

    // Quoting each argument by the same rules and splitting again gives the same
    // arguments: a quote inside quotes is written "", spaces inside quotes stay.
    QStringList quoted;
    for (const QString& argument : arguments) {
        QString q = argument;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        quoted << QStringLiteral("\"%1\"").arg(q);
    }
    const QString line = quoted.join(u' ');
    const QStringList again = plat::splitCommandLine(line);
    FUZZ_CHECK(again == arguments, line, arguments.join(QStringLiteral(" | ")), again.join(QStringLiteral(" | ")));
    return 0;
}
