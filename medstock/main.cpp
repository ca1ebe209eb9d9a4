// medstock [FOLDER]: the pharmacy's register of medicines in a folder.

#include "medicinestore.h"
#include "program.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/error.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/serversettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const char* const CopyOptionHelp =
    "  --copy-register-to СЕРВЕР [ПАПКА]  скопировать реестр лекарств vuviza.mdb папки\n"
    "                 (или текущей папки) в пустой реестр на сервере PostgreSQL и\n"
    "                 выйти, без окон. СЕРВЕР — строка подключения, например\n"
    "                 \"host=server dbname=apteka user=apteka\"; пароль берётся из\n"
    "                 ~/.pgpass. Копируются группы, производители и лекарства.\n";

// `medstock --copy-register-to SERVER [FOLDER]`; nullopt for any other command line.
std::optional<int> copyRegister(int argc, char* argv[])
{
    if (argc < 2 || qstrcmp(argv[1], "--copy-register-to") != 0) return std::nullopt;
    if (argc < 3 || argc > 4) {
        std::fputs("Использование: medstock --copy-register-to СЕРВЕР [ПАПКА]\n", stderr);
        return 2;
    }
    const QString server = QString::fromLocal8Bit(argv[2]);
    const QDir folder = argc == 4 ? QDir(QString::fromLocal8Bit(argv[3])) : QDir::current();
    const QString path = folder.absoluteFilePath(medstore::FileName);
    try {
        plat::refusePassword(server);
        const std::unique_ptr<plat::Connection> connection = plat::connectToServer(server);
        const int copied = medstore::copyToServer(path, *connection);
        std::fputs(QStringLiteral("Реестр лекарств %1 скопирован в реестр (%2): лекарств — %3.\n"
                                  "Чтобы программа работала с реестром на сервере, положите в папку файл %4 "
                                  "с параметрами подключения (host, port, dbname, user), без пароля.\n")
                       .arg(QFileInfo(path).absoluteFilePath(), connection->location())
                       .arg(copied)
                       .arg(QString::fromLatin1(plat::ServerSettingsFile))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return 0;
    } catch (const plat::Error& e) {
        std::fputs((e.message() + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return 1;
    }
}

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
    program.moreOptions = QString::fromUtf8(CopyOptionHelp);
    return program;
}

} // namespace

int main(int argc, char* argv[])
{
    const plat::CourseProgram about = describeProgram();
    if (const std::optional<int> code = plat::answerInfoOptions(argc, argv, about)) return *code;
    if (const std::optional<int> code = copyRegister(argc, argv)) return *code;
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
