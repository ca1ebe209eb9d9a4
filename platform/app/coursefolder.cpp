/*
 * Settles which folder the program works in and makes it the process's current directory.
 * runInCourseFolder() drives it: enterCourseFolder() picks the folder, from the command line, the
 * current folder, the last one used or the person, and then the program's own run function is
 * called. Two values outlive the calls: the program's description, stored by enterCourseFolder(),
 * and the folder chosen for the next start. A folder chosen while the program runs leaves the
 * current directory alone; it is only noted, and a new process is started in it once run returns.
 */
#include "app/coursefolder.h"

#include "app/error.h"
#include "app/messages.h"
#include "app/startup.h"

#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace plat {

namespace {

// The organisation part of the settings' place; the application part is the program's command, so
// programs with different commands remember their folders apart.
const QString SettingsOrganisation = QStringLiteral("courseware");
const QString LastFolderKey = QStringLiteral("lastCourseFolder");

// The program as main() described it, for the chooser a window opens later.
CourseProgram& runningProgram()
{
    // Holds default values until enterCourseFolder() fills it, so chooseAnotherCourseFolder()
    // checks for an empty command before it writes settings.
    static CourseProgram program;
    return program;
}

QString& folderChosenForNextStart()
{
    // Empty means no new start is wanted. chooseAnotherCourseFolder() sets it;
    // cancelAnotherCourseFolder() and startAgainInChosenFolder() clear it.
    static QString folder;
    return folder;
}

QString folderInWords(const CourseProgram& program)
{
    return QStringLiteral("Папка курса — та, в которой лежит %1.").arg(program.filesText);
}

void printError(const QString& text)
{
    QTextStream(stderr) << text << '\n';
}

// The folder chooser: folders, and within them the files that make a course folder, so the
// person sees which folder is the one; the line below says what is looked for.
QString askForFolder(QWidget* parent, const CourseProgram& program, const QString& start)
{
    // Goes round again only after "No" to the question below. The result is an absolute path, or
    // empty when the person cancelled.
    for (;;) {
        QFileDialog dialog(parent, QStringLiteral("Открыть папку курса"), start);
        // Qt's own dialog is needed for the hint: a native one has no grid layout to add a row to.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        // Patterns in a name filter are separated by spaces, so the files a.htm and b.htm become
        // "a.htm b.htm", which shows both.
        if (!program.files.isEmpty()) dialog.setNameFilter(program.files.join(QLatin1Char(' ')));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* hint = new QLabel(folderInWords(program), &dialog);
            hint->setWordWrap(true);
            // Rows count from 0, so rowCount() is the first free row under the dialog's own; the
            // label spans all columns.
            grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString folder = QDir(dialog.selectedFiles().constFirst()).absolutePath();
        if (isCourseFolder(folder, program.files)) return folder;
        MessageRequest ask;
        ask.caption = QStringLiteral("Открыть папку курса");
        ask.text = QStringLiteral("В папке\n%1\nне найдено файлов курса (%2).\n\nОткрыть её всё равно?")
                       .arg(QDir::toNativeSeparators(folder), program.filesText);
        ask.icon = QMessageBox::Question;
        ask.buttons = QMessageBox::Yes | QMessageBox::No;
        ask.defaultButton = QMessageBox::No;
        // "Yes" lets through a folder without any of the files, so callers can't rely on
        // isCourseFolder() holding for the result. Such a folder is remembered too, but
        // chooseCourseFolder() passes over it at a later start without an argument.
        if (showMessage(parent, ask) == QMessageBox::Yes) return folder;
    }
}

// The start dialog, when neither the command line, the current folder nor the last one
// gives a course folder. Returns the folder, or empty when the person closed it.
QString askAtStart(const CourseProgram& program)
{
    const QString demo = installedDemoFolder(program);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A cancelled chooser or a failed copy comes back to this question; only a folder or leaving
    // ends the loop.
    for (;;) {
        QMessageBox box(QMessageBox::Question, program.title,
                        QStringLiteral("Выберите папку курса.\n%1").arg(folderInWords(program)));
        QPushButton* open = box.addButton(QStringLiteral("Открыть папку курса…"), QMessageBox::AcceptRole);
        QPushButton* copy = nullptr;
        // Without an installed demo, copy stays null, and the default button and the checks below
        // allow for that.
        if (!demo.isEmpty()) {
            box.setInformativeText(
                QStringLiteral("Демонстрационный курс можно скопировать в папку «Документы» (%1) и открыть: "
                               "программа пишет в папку курса, а установленная копия только для чтения.")
                    .arg(QDir::toNativeSeparators(documents)));
            copy =
                box.addButton(QStringLiteral("Скопировать демонстрационный курс"), QMessageBox::ActionRole);
        }
        QPushButton* leave = box.addButton(QStringLiteral("Выход"), QMessageBox::RejectRole);
        box.setDefaultButton(copy ? copy : open);
        // Closing the box or pressing Esc then counts as this button, which gives the empty
        // result.
        box.setEscapeButton(leave);
        box.exec();
        if (box.clickedButton() == open) {
            // The documents folder may be named by the system and yet not exist, so the chooser
            // falls back to the home folder.
            const QString folder =
                askForFolder(nullptr, program, QFileInfo(documents).isDir() ? documents : QDir::homePath());
            if (!folder.isEmpty()) return folder;
        } else if (copy && box.clickedButton() == copy) {
            try {
                return copyDemoCourse(demo, documents,
                                      QStringLiteral("%1 (демонстрация)").arg(program.title));
            } catch (const Error& e) {
                reportError(e.message());
            }
        } else {
            return {};
        }
    }
}

// Copies the contents of from into to, folder by folder, and throws Error at the first failure.
// The files must not exist in to yet, as QFile::copy() refuses to overwrite.
void copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw Error(QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(to)));
    // Lists one level only; the call below goes deeper. Leaving out "." and ".." keeps the
    // recursion from running into the folder itself or its parent.
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
            continue;
        }
        if (!QFile::copy(entry.filePath(), target))
            throw Error(
                QStringLiteral("Не удалось скопировать файл %1 в %2")
                    .arg(QDir::toNativeSeparators(entry.filePath()), QDir::toNativeSeparators(target)));
        // The installed copy is read-only; the programs write into their folder.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

// One of the files is enough, and a folder of that name doesn't count. With an empty list no
// folder qualifies.
bool isCourseFolder(const QString& folder, const QStringList& files)
{
    // QDir takes an empty path for the current folder, so it has to be turned away first.
    if (folder.isEmpty()) return false;
    const QDir dir(folder);
    for (const QString& file : files) {
        if (QFileInfo(dir.filePath(file)).isFile()) return true;
    }
    return false;
}

// The first source that fits wins. An argument is taken without a test, so the caller must check
// that it is a folder; the other two must pass isCourseFolder. lastUsed is called only when
// neither the argument nor the current folder decided, which spares reading the settings.
FolderChoice chooseCourseFolder(const QString& argument, const QString& current,
                                const std::function<QString()>& lastUsed,
                                const std::function<bool(const QString&)>& isCourseFolder)
{
    // A relative argument counts from current: "../b" in /home/a gives /home/b.
    if (!argument.isEmpty())
        return {FolderSource::Argument, QDir::cleanPath(QDir(current).absoluteFilePath(argument))};
    if (isCourseFolder(current)) return {FolderSource::Current, QDir::cleanPath(current)};
    const QString last = lastUsed();
    // A relative path would mean a different folder in each current directory, so it is not
    // accepted.
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && isCourseFolder(last))
        return {FolderSource::LastUsed, QDir::cleanPath(last)};
    return {FolderSource::Person, {}};
}

// Works on the plain argv, so it needs no application object. A value is the exit status; nullopt
// means the program should go on. Other options are passed over here.
std::optional<int> answerInfoOptions(int argc, char* argv[], const CourseProgram& program)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // What follows "--" is a folder name, even if it looks like an option: "-- -h" opens the
        // folder -h.
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") {
            QTextStream out(stdout);
            out << QStringLiteral("Использование: %1 [ПАПКА]\n%2\n\n").arg(program.command, program.summary);
            out << QStringLiteral("ПАПКА — папка курса, в ней лежит %1. Без неё программа открывает текущую "
                                  "папку, если это папка курса, иначе последнюю открытую, иначе предлагает "
                                  "выбрать папку.\n\n")
                       .arg(program.filesText);
            out << QStringLiteral("Параметры:\n");
            if (!program.moreOptions.isEmpty()) out << program.moreOptions;
            out << QStringLiteral("  -h, --help     показать эту справку.\n"
                                  "  -v, --version  показать версию программы.\n");
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            QTextStream(stdout) << program.command << ' ' << QStringLiteral(COURSEWARE_VERSION) << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

// Returns nullopt once the folder is the current directory, otherwise the exit status: 0 when the
// person closed the start dialog, 2 for wrong arguments, 1 when the folder can't be entered.
std::optional<int> enterCourseFolder(const CourseProgram& program)
{
    runningProgram() = program;
    // The desktop matches the windows to the menu entry (and its icon) by this name.
    if (!program.desktopId.isEmpty()) QGuiApplication::setDesktopFileName(program.desktopId);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("ПАПКА"), QStringLiteral("папка курса"));
    const QString tryHelp = QStringLiteral("Справка: %1 --help").arg(program.command);
    // parse() reports an error instead of ending the process as process() would. No options are
    // declared, so one left among the arguments fails here.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText() + QLatin1Char('\n') + tryHelp);
        return 2;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        printError(QStringLiteral("Указано больше одной папки курса.\n") + tryHelp);
        return 2;
    }

    // Empty when no folder was given, which chooseCourseFolder() takes as no argument.
    const QString argument = positional.value(0);
    const QString current = QDir::currentPath();
    const FolderChoice choice = chooseCourseFolder(
        argument, current, [&] { return lastUsedCourseFolder(program.command); },
        [&](const QString& folder) { return isCourseFolder(folder, program.files); });
    QString folder = choice.folder;
    if (choice.source == FolderSource::Person) {
        folder = askAtStart(program);
        if (folder.isEmpty()) return 0;
    }
    // Only the argument arrives untested. The message goes to the terminal and to a window, as the
    // program may have been started from either.
    if (choice.source == FolderSource::Argument && !QFileInfo(folder).isDir()) {
        QString text = QFileInfo::exists(folder) ? QStringLiteral("Указан файл, а не папка курса: %1")
                                                 : QStringLiteral("Папка курса не найдена: %1");
        text = text.arg(QDir::toNativeSeparators(folder));
        printError(text);
        reportError(text);
        return 2;
    }
    if (!QDir::setCurrent(folder)) {
        const QString text =
            QStringLiteral("Не удалось открыть папку курса %1").arg(QDir::toNativeSeparators(folder));
        printError(text);
        reportError(text);
        return 1;
    }
    // Remembered once the first window is on screen: the settings file is not read (nor
    // perhaps written) while the window waits.
    if (choice.source != FolderSource::LastUsed) {
        // Runs after this function has returned, so command and folder are captured by value. A
        // last used folder is skipped because the settings already hold it.
        whenWindowsShown(QCoreApplication::instance(),
                         [command = program.command, folder] { rememberCourseFolder(command, folder); });
    }
    return std::nullopt;
}

// Empty when nothing was remembered yet, which chooseCourseFolder() skips.
QString lastUsedCourseFolder(const QString& command)
{
    return QSettings(SettingsOrganisation, command).value(LastFolderKey).toString();
}

void rememberCourseFolder(const QString& command, const QString& folder)
{
    QSettings settings(SettingsOrganisation, command);
    // Written only when it changes: most starts are in the same folder as the last one.
    if (settings.value(LastFolderKey).toString() != folder) settings.setValue(LastFolderKey, folder);
}

// Looks beside the program's own folder: a program in /usr/bin finds /usr/share/PACKAGE/demo.
// Empty if no package is named or none of the course files is there.
QString installedDemoFolder(const CourseProgram& program)
{
    if (program.package.isEmpty()) return {};
    const QString demo =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") +
                        program.package + QStringLiteral("/demo"));
    return isCourseFolder(demo, program.files) ? demo : QString();
}

QString copyDemoCourse(const QString& demo, const QString& documents, const QString& name)
{
    QString target = QDir(documents).filePath(name);
    // Finds a free name, as copyTree() needs a new folder: if "Demo" and "Demo 2" exist, the copy
    // becomes "Demo 3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(documents).filePath(QStringLiteral("%1 %2").arg(name).arg(n));
    copyTree(demo, target);
    return target;
}

// Returns true when a folder was chosen; the caller then has to end the program for the new start
// to happen. On cancel, an earlier choice stays as it was.
bool chooseAnotherCourseFolder(QWidget* parent)
{
    const QString folder = askForFolder(parent, runningProgram(), QDir::currentPath());
    if (folder.isEmpty()) return false;
    folderChosenForNextStart() = folder;
    if (!runningProgram().command.isEmpty()) rememberCourseFolder(runningProgram().command, folder);
    return true;
}

QAction* addOpenCourseFolderAction(QWidget* window, std::function<void()> end)
{
    auto* action = new QAction(QStringLiteral("Открыть папку курса…"), window);
    action->setObjectName(QStringLiteral("openCourseFolderAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Makes the shortcut work in the window even if the action is in no menu. The window owns the
    // action.
    window->addAction(action);
    // With window as the context, the connection goes when the window does. end runs only after a
    // folder was chosen.
    QObject::connect(action, &QAction::triggered, window, [window, end = std::move(end)] {
        if (chooseAnotherCourseFolder(window)) end();
    });
    return action;
}

// Calls off the new start only; the folder stays remembered in the settings.
void cancelAnotherCourseFolder()
{
    folderChosenForNextStart().clear();
}

void startAgainInChosenFolder()
{
    // A copy, because the stored value is cleared before the folder is used; clearing it keeps a
    // second call from starting another process.
    const QString folder = folderChosenForNextStart();
    if (folder.isEmpty()) return;
    folderChosenForNextStart().clear();
    // The folder is both argument and working directory. As an argument it is opened even if it
    // holds none of the course files, and being absolute it can't be mistaken for an option.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {folder}, folder))
        printError(QStringLiteral("Не удалось запустить программу снова в папке %1")
                       .arg(QDir::toNativeSeparators(folder)));
}

int runInCourseFolder(const CourseProgram& program, FontsAhead& fonts, const std::function<int()>& run)
{
    // A value means no folder was entered: run is not called, and fonts is waited for before
    // returning.
    if (const std::optional<int> code = enterCourseFolder(program)) {
        fonts.wait();
        return *code;
    }
    const int code = run();
    // Must come after run() has returned, since the choice is made while it runs. The exit status
    // stays that of run(), whether or not the new process starts.
    startAgainInChosenFolder();
    return code;
}

} // namespace plat
