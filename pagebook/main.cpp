// pagebook [FOLDER], pagebook-short [FOLDER]: the textbook of pages in a course folder, in
// its full or its short edition.

#include "pagecatalogue.h"
#include "program.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/messages.h"
#include "app/startup.h"
#include "web/webview.h"

#include <QApplication>

namespace {

#ifdef PAGEBOOK_SHORT_EDITION
constexpr catalogue::Edition ThisEdition = catalogue::Edition::Short;
#else
constexpr catalogue::Edition ThisEdition = catalogue::Edition::Full;
#endif

plat::CourseProgram describeProgram()
{
    plat::CourseProgram program;
    const bool full = ThisEdition == catalogue::Edition::Full;
    program.command = full ? QStringLiteral("pagebook") : QStringLiteral("pagebook-short");
    program.title =
        full ? QStringLiteral("Электронный учебник") : QStringLiteral("Электронный учебник (краткий)");
    program.summary =
        full ? QStringLiteral("Электронный учебник: меню открывает страницы учебника, есть окно видео.")
             : QStringLiteral("Краткая версия электронного учебника, без видео и проверки знаний.");
    // Any page of the book: a folder a teacher is still filling is the book's folder too.
    program.files = catalogue::pageFiles(ThisEdition);
    program.filesText = QStringLiteral("хотя бы одна страница учебника (начальная — %1)")
                            .arg(QLatin1String(catalogue::StartPage));
    program.package = QStringLiteral("pagebook");
    program.desktopId =
        full ? QStringLiteral("ru.courseware.PageBook") : QStringLiteral("ru.courseware.PageBookShort");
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
    app.setApplicationName(about.command);
    plat::loadRussianQtTranslations();
    plat::setApplicationTitle(QStringLiteral("Velnoras"));
    // Windows live for the whole run, hidden or not; the run ends by the program's own
    // decision (the entry screen or the catalogue closed, or "Выход из программы").
    app.setQuitOnLastWindowClosed(false);
    // The course folder becomes the current folder before any window; the files are found there.
    return plat::runInCourseFolder(about, fonts, [] {
        PageBookProgram program(PageBookProgram::Creation::EntryScreenFirst);
        program.start();
        return QApplication::exec();
    });
}
