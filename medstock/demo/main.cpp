// medstock-demo <folder>: lays out the demo folder of the pharmacy register.

#include "demoregister.h"

#include "app/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

#include <exception>

// Exit codes: 0 when the register is in place, new or already there, 1 when making or checking it
// failed, 2 for wrong usage.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    // The program name counts as the first argument, so 2 means exactly one folder was given.
    if (args.size() != 2) {
        err << QStringLiteral("Использование: medstock-demo <папка>\n"
                              "Создаёт в папке демонстрационный реестр лекарств vuviza.mdb (группы, "
                              "производители и 2000 лекарств). Существующий реестр не изменяется.\n");
        return 2;
    }
    // A relative folder is resolved against the working directory, so that messages show the full
    // path.
    const QString folder = QDir(args[1]).absolutePath();
    try {
        demoregister::writeRegister(folder);
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // what() returns narrow characters, decoded here in the system's local encoding.
        err << QStringLiteral("Не удалось создать реестр в папке %1: %2\n")
                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(e.what()));
        return 1;
    }
    QTextStream(stdout) << QStringLiteral("Демонстрационный реестр лекарств: %1\n")
                               .arg(QDir::toNativeSeparators(
                                   QDir(folder).filePath(QStringLiteral("vuviza.mdb"))));
    return 0;
}
