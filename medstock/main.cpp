#include "mainwindow.h"
#include "program.h"

#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("medstock"));
    plat::loadRussianQtTranslations();
    // The run ends when the main window closes or "Выход" is chosen, not when the last
    // visible window happens to close.
    app.setQuitOnLastWindowClosed(false);

    program::createWindows();
    Form1->showActive();
    const int code = app.exec();
    program::destroyWindows();
    return code;
}
