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

    PharmacyProgram program;
    program.start();
    return app.exec();
}
