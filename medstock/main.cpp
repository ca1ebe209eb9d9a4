#include "program.h"

#include "app/application.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The menu stays in the window, where the pharmacist looks for it, whatever the desktop
    // does with menus; nor does the menu bar ask the session bus about a global menu first.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    app.setApplicationName(QStringLiteral("medstock"));
    plat::loadRussianQtTranslations();
    // The run ends when the main window closes or "Выход" is chosen, not when the last
    // visible window happens to close.
    app.setQuitOnLastWindowClosed(false);

    PharmacyProgram program;
    program.start();
    return app.exec();
}
