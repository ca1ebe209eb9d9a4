#include "paradoxconversion.h"
#include "program.h"
#include "teachercommand.h"

#include "app/application.h"
#include "app/messages.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The teacher command works on the register alone: no window, no display.
    if (const std::optional<int> code = teachercommand::run(argc, argv))
        return *code;
    if (const std::optional<int> code = paradoxconversion::run(argc, argv))
        return *code;
    plat::prepareWebEngine();
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    app.setApplicationName(QStringLiteral("lessonplayer"));
    plat::loadRussianQtTranslations();
    // Windows live for the whole run, hidden or not; the run ends by the program's own
    // decision, not when the last visible window closes.
    app.setQuitOnLastWindowClosed(false);
    plat::setApplicationTitle(QStringLiteral("Orvandel"));

    LessonProgram program(LessonProgram::Creation::SplashFirst);
    program.start();
    return app.exec();
}
