// radixbook-demo <folder>: lays out the demo course folder of the number-systems textbook.

#include "democourse.h"

#include "app/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

// Exit codes: 0 when the course is written, 1 when writing fails, 2 for a wrong call.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    // The first argument is the program's own name, so two means exactly one folder.
    if (args.size() != 2) {
        err << QStringLiteral("Использование: radixbook-demo <папка>\n"
                              "Создаёт в папке демонстрационный учебник: страницы, файлы вопросов и ответов "
                              "обоих тестов, справку.\n");
        return 2;
    }
    // A relative folder is resolved against the current directory, so messages show the full path.
    const QString folder = QDir(args[1]).absolutePath();
    try {
        demo::writeCourse(folder);
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
    // The temporary stream flushes when this statement ends.
    QTextStream(stdout) << QStringLiteral("Демонстрационный учебник записан в папку %1\n")
                               .arg(QDir::toNativeSeparators(folder));
    return 0;
}
