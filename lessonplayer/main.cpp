// lessonplayer [FOLDER]: the branching lesson of a course folder, with the student register.

#include "frametable.h"
#include "lessoncheck.h"
#include "paradoxconversion.h"
#include "program.h"
#include "teachercommand.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/messages.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QApplication>

namespace {

plat::CourseProgram describeProgram()
{
    plat::CourseProgram program;
    program.command = QStringLiteral("lessonplayer");
    program.title = QStringLiteral("Урок");
    program.summary =
        QStringLiteral("Урок из кадров: вход по кодовому слову, ответы, рейтинг и оценка, журнал и "
                       "редактор кадров для учителя.");
    program.files = {QString::fromLatin1(frametable::FileName)};
    program.filesText =
        QStringLiteral("таблица кадров урока %1").arg(QString::fromLatin1(frametable::FileName));
    program.package = QStringLiteral("lessonplayer");
    program.desktopId = QStringLiteral("ru.courseware.LessonPlayer");
    program.moreOptions =
        QString::fromUtf8(teachercommand::TeacherOptionHelp) +
        QString::fromUtf8(teachercommand::CopyOptionHelp) +
        QStringLiteral("  --convert ПАПКА  перевести таблицы Paradox wopr1.db и reg.db папки урока\n"
                       "                 в SQLite (подлинники уходят в paradox-original/)\n"
                       "                 и выйти, без окон.\n") +
        QString::fromUtf8(lessoncheck::CheckOptionHelp);
    return program;
}

} // namespace

int main(int argc, char* argv[])
{
    const plat::CourseProgram about = describeProgram();
    if (const std::optional<int> code = plat::answerInfoOptions(argc, argv, about)) return *code;
    // The teacher command works on the register alone: no window, no display.
    if (const std::optional<int> code = teachercommand::run(argc, argv)) return *code;
    if (const std::optional<int> code = paradoxconversion::run(argc, argv)) return *code;
    if (const std::optional<int> code = lessoncheck::run(argc, argv)) return *code;
    plat::prepareWebEngine();
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    app.setApplicationName(QStringLiteral("lessonplayer"));
    plat::loadRussianQtTranslations();
    plat::setApplicationTitle(QStringLiteral("Orvandel"));
    // Windows live for the whole run, hidden or not; the run ends by the program's own
    // decision, not when the last visible window closes.
    app.setQuitOnLastWindowClosed(false);
    // The course folder becomes the current folder before any window; the files are found there.
    return plat::runInCourseFolder(about, fonts, [] {
        LessonProgram program(LessonProgram::Creation::SplashFirst);
        program.start();
        return QApplication::exec();
    });
}
