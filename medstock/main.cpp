// medstock [FOLDER]: the pharmacy's register of medicines in a folder.

#include "medicinestore.h"
#include "program.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/startup.h"

#include <QApplication>

namespace {

plat::CourseProgram describeProgram()
{
    plat::CourseProgram program;
    program.command = QStringLiteral("medstock");
    program.title = QStringLiteral("Реестр лекарств");
    program.summary =
        QStringLiteral("Реестр лекарств аптеки: список, добавление, правка, удаление, сортировка, "
                       "выборка по группе или производителю, поиск.");
    program.files = {medstore::FileName};
    program.filesText = QStringLiteral("реестр лекарств %1").arg(medstore::FileName);
    program.package = QStringLiteral("medstock");
    program.desktopId = QStringLiteral("ru.courseware.MedStock");
    return program;
}

} // namespace

int main(int argc, char* argv[])
{
    const plat::CourseProgram about = describeProgram();
    if (const std::optional<int> code = plat::answerInfoOptions(argc, argv, about)) return *code;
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
    // The course folder becomes the current folder before any window; the files are found there.
    return plat::runInCourseFolder(about, fonts, [] {
        PharmacyProgram program;
        program.start();
        return QApplication::exec();
    });
}
