#include "program.h"

#include "app/application.h"

#include <QApplication>
#include <QFontDatabase>

#include <thread>

int main(int argc, char* argv[])
{
    // The menu stays in the window, where the pharmacist looks for it, whatever the desktop
    // does with menus; nor does the menu bar ask the session bus about a global menu first.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    // Reading the list of the system's fonts takes milliseconds; it runs on a worker while
    // the main window is made, rather than when the grid first measures its text.
    std::thread fontList([] { QFontDatabase::families(); });
    app.setApplicationName(QStringLiteral("medstock"));
    plat::loadRussianQtTranslations();
    // The run ends when the main window closes or "Выход" is chosen, not when the last
    // visible window happens to close.
    app.setQuitOnLastWindowClosed(false);

    PharmacyProgram program;
    program.start();
    fontList.join();
    return app.exec();
}
