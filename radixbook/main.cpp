// radixbook [FOLDER]: the number-systems textbook with its theory and practice tests. It
// reads its pages, question files and help text from its course folder.

#include "coursefiles.h"
#include "program.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QApplication>

namespace {

plat::CourseProgram describeProgram()
{
    plat::CourseProgram program;
    program.command = QStringLiteral("radixbook");
    program.title = QStringLiteral("Системы счисления");
    program.summary = QStringLiteral("Учебник по системам счисления с теоретическим и практическим тестами.");
    program.files = {coursefiles::StartPage, coursefiles::TheoryQuestions, coursefiles::PracticeQuestions};
    program.filesText =
        QStringLiteral("начальная страница %1 или файл вопросов %2 или %3")
            .arg(coursefiles::StartPage, coursefiles::TheoryQuestions, coursefiles::PracticeQuestions);
    program.package = QStringLiteral("radixbook");
    program.desktopId = QStringLiteral("ru.courseware.RadixBook");
    return program;
}

} // namespace

int main(int argc, char* argv[])
{
    const plat::CourseProgram about = describeProgram();
    if (const std::optional<int> code = plat::answerInfoOptions(argc, argv, about)) return *code;
    plat::prepareWebEngine();
    plat::FontsAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    app.setApplicationName(QStringLiteral("radixbook"));
    plat::loadRussianQtTranslations();
    // Messages and menus are read by children from a few steps away.
    QFont font = app.font();
    font.setPixelSize(15);
    app.setFont(font);
    // The windows live for the whole run, hidden or not; the run ends only through the
    // textbook window's exit question.
    app.setQuitOnLastWindowClosed(false);
    // The course folder becomes the current folder before any window; the files are found there.
    return plat::runInCourseFolder(about, fonts, [] {
        TextbookProgram program;
        program.start();
        return QApplication::exec();
    });
}
