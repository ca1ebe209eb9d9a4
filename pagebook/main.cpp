#include "program.h"

#include "app/application.h"
#include "app/startup.h"
#include "app/messages.h"
#include "web/webview.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    plat::prepareWebEngine();
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
#ifdef PAGEBOOK_SHORT_EDITION
    app.setApplicationName(QStringLiteral("pagebook-short"));
#else
    app.setApplicationName(QStringLiteral("pagebook"));
#endif
    plat::loadRussianQtTranslations();
    // Windows live for the whole run, hidden or not; the run ends by the program's own
    // decision (the entry screen or the catalogue closed, or "Выход из программы").
    app.setQuitOnLastWindowClosed(false);
    plat::setApplicationTitle(QStringLiteral("Velnoras"));

    PageBookProgram program(PageBookProgram::Creation::EntryScreenFirst);
    program.start();
    return app.exec();
}
