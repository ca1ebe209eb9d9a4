// pagebook-demo [--short] <folder>: lays out the demo book folder of the page-book viewer.

#include "demobook.h"

#include "app/error.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <exception>

// The exit status tells a calling script what happened: 2 for wrong arguments, 1 when writing
// failed, 0 when the book is complete.
int main(int argc, char* argv[])
{
    // The generator draws into images and shows no window, so it needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    // The option is taken out wherever it stands, so "--short book" and "book --short" mean the
    // same and one argument, the folder, must remain. "--full x" leaves two and is refused; a lone
    // "-x" is refused for its dash.
    const bool shortEdition = args.removeAll(QStringLiteral("--short")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << QStringLiteral(
            "Использование: pagebook-demo [--short] <папка>\n"
            "Создаёт в папке демонстрационный учебник: страницы (веб-архивы .mht и Test.html), "
            "run.bmp и видео Dizezudaver/Ruzudizedod.avi;\n"
            "с --short — для краткой версии, без видео, Test.html и ruc.mht.\n");
        return 2;
    }
    // Made absolute so that messages show the full folder even when a relative one was typed.
    const QString folder = QDir(args.first()).absolutePath();
    try {
        demo::writeBook(folder, shortEdition ? catalogue::Edition::Short : catalogue::Edition::Full);
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << QStringLiteral("Не удалось создать учебник в папке %1: %2\n")
                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(e.what()));
        return 1;
    }
    QTextStream(stdout) << QStringLiteral("Демонстрационный учебник записан в папку %1\n")
                               .arg(QDir::toNativeSeparators(folder));
    return 0;
}
