// lessonplayer-demo <folder>: lays out the demo course folder of the lesson player.

#include "democourse.h"

#include "app/error.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <exception>

int main(int argc, char* argv[])
{
    // The generator draws into images and shows no window, so it needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << QStringLiteral(
            "Использование: lessonplayer-demo <папка>\n"
            "Создаёт в папке демонстрационный урок: wopr1.db, reg.db, jpg, html, mid, wav, exe.\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    try {
        demo::writeCourse(folder);
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << QStringLiteral("Не удалось создать урок в папке %1: %2\n")
                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(e.what()));
        return 1;
    }
    QTextStream(stdout)
        << QStringLiteral("Демонстрационный урок записан в папку %1\n").arg(QDir::toNativeSeparators(folder));
    return 0;
}
