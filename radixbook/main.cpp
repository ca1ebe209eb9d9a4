// radixbook: the number-systems textbook with its theory and practice tests. It reads
// its pages, question files and help text from the folder it is started in.

#include "program.h"

#include "app/application.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    plat::prepareWebEngine();
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    app.setApplicationName(QStringLiteral("radixbook"));
    plat::loadRussianQtTranslations();
    // The windows live for the whole run, hidden or not; the run ends only through the
    // textbook window's exit question.
    app.setQuitOnLastWindowClosed(false);
    // Messages and menus are read by children from a few steps away.
    QFont font = app.font();
    font.setPixelSize(15);
    app.setFont(font);

    TextbookProgram program;
    program.start();
    return app.exec();
}
