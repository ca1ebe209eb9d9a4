/*
 * Carries out the command-line jobs that need no window. run() sorts the arguments and either
 * returns nothing, so that the lesson starts, or hands over to makeTeacher or copyRegister, whose
 * result becomes the exit code: 0 for done, 1 for a refused or failed job, 2 for wrong arguments.
 * The questions go through Console, so one dialogue serves both a person at a terminal and a
 * script feeding lines. A plat::Error thrown on the way ends as a message on the error stream.
 * savedTerminal links terminalEcho with the signal handler, which needs the settings saved before
 * the echo goes off.
 */
#include "teachercommand.h"

#include "paradoxconversion.h"
#include "registerstore.h"

#include "app/error.h"
#include "data/connection.h"
#include "data/serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace teachercommand {

namespace {

const char* const Usage = "Использование: lessonplayer --teacher [ПАПКА]\n"
                          "       lessonplayer --copy-register-to СЕРВЕР [ПАПКА]\n"
                          "Справка: lessonplayer --help\n";

void say(QIODevice& device, const QString& text)
{
    device.write((text + QLatin1Char('\n')).toUtf8());
}

// Keeps the end of input apart from a blank line: a blank line arrives as "\n", is not empty, and
// gives an empty string, while the end of input gives nullopt.
std::optional<QString> readLine(QIODevice& in)
{
    QByteArray line = in.readLine();
    if (line.isEmpty()) return std::nullopt;
    // The line feed has to go first, or the carriage return before it would not be the last
    // character: "abc\r\n" becomes "abc\r", then "abc".
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) // a script written on Windows
        line.chop(1);
    return QString::fromUtf8(line);
}

// Asks one question. Nothing returns between the two echo calls, so the echo comes back on even
// when the input ends in the middle of a code word.
std::optional<QString> ask(Console& c, const QString& prompt, bool secret)
{
    // An empty echo function means that the input is not a terminal, so the prompt is left out of
    // the output as well.
    if (!c.echo) return readLine(c.in);
    c.out.write(prompt.toUtf8());
    if (secret) c.echo(false);
    std::optional<QString> line = readLine(c.in);
    if (secret) c.echo(true);
    return line;
}

// The terminal's settings before the echo went off, restored if the person gives up with
// Ctrl+C while typing a code word.
termios savedTerminal;

// Puts the terminal back, then lets the signal take its default course, so the program still ends
// by that signal and its parent process can see that it was interrupted.
void restoreTerminalAndStop(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Off saves the current settings and on restores them, so the calls have to come in pairs, off
// first.
void terminalEcho(bool on)
{
    if (on) {
        // The terminal is restored while the handlers are still installed, so a Ctrl+C between
        // these steps also leaves the echo on.
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        return;
    }
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    // Installed after the settings are saved and before the echo goes off: the handler then has
    // real settings to restore at whatever moment it runs.
    std::signal(SIGINT, restoreTerminalAndStop);
    std::signal(SIGTERM, restoreTerminalAndStop);
    termios quiet = savedTerminal;
    // Only the echo is cleared; line editing and the Ctrl+C key work as they did before.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL; // the Enter still moves to the next line
    // TCSAFLUSH drops what was typed but not yet read, so keys pressed before the prompt do not
    // slip into the code word.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

} // namespace

// Prepares the register before asking anything, so a server or file that fails is reported before
// the person types. Nothing is stored until the three answers have passed their checks, though a
// register created on the way stays.
int makeTeacher(const QString& registerPath, Console& c)
{
    QString where = QFileInfo(registerPath).absoluteFilePath();
    try {
        // The course folder's server.conf puts the register on a server for the whole class.
        std::unique_ptr<plat::Connection> server;
        // When the folder has server settings, the local file is neither converted nor created.
        if (const std::optional<QString> settings =
                plat::readServerSettings(QFileInfo(registerPath).absolutePath())) {
            server = plat::connectToServer(*settings);
            registerstore::ensureOnServer(*server);
            where = server->location();
        } else {
            // A register from the Windows era is a Paradox table: it becomes SQLite first.
            if (const std::optional<QString> converted = paradoxconversion::convertIfParadox(
                    QFileInfo(registerPath).absolutePath(), paradoxconversion::Store::Register))
                say(c.out, *converted);
            // Comes after the Paradox step, because it needs a file that is SQLite already or not
            // there yet.
            const registerstore::EnsureReport report = registerstore::ensure(registerPath);
            if (report.converted()) say(c.out, registerstore::conversionNotice(registerPath, report));
        }

        const auto inputEnded = [&] {
            say(c.err,
                QStringLiteral("Ввод закончился раньше времени: нужны три строки — ФИО учителя, кодовое "
                               "слово и оно же ещё раз. Учитель не записан."));
            return 1;
        };
        const std::optional<QString> name = ask(c, QStringLiteral("ФИО учителя: "), false);
        if (!name) return inputEnded();
        // The name loses its outer spaces, so a name of spaces alone counts as empty. The code
        // word is taken exactly as typed: "abc" and "abc " are two different words.
        const QString fio = name->trimmed();
        if (fio.isEmpty()) {
            say(c.err, QStringLiteral("ФИО учителя не может быть пустым. Учитель не записан."));
            return 1;
        }
        const std::optional<QString> word = ask(c, QStringLiteral("Кодовое слово: "), true);
        if (!word) return inputEnded();
        if (word->isEmpty()) {
            say(c.err, QStringLiteral("Кодовое слово не может быть пустым. Учитель не записан."));
            return 1;
        }
        const std::optional<QString> again = ask(c, QStringLiteral("Повторите кодовое слово: "), true);
        if (!again) return inputEnded();
        if (*word != *again) {
            say(c.err, QStringLiteral("Кодовые слова не совпадают. Учитель не записан."));
            return 1;
        }
        // The server branch reuses the connection opened above; the other one works on the file by
        // its path.
        const registerstore::TeacherResult stored =
            server ? registerstore::storeTeacher(*server, fio, *word)
                   : registerstore::storeTeacher(registerPath, fio, *word);
        if (stored == registerstore::TeacherResult::WordTaken) {
            say(c.err, QStringLiteral("Это кодовое слово уже принадлежит другому учащемуся журнала %1. "
                                      "Выберите другое. Учитель не записан.")
                           .arg(where));
            return 1;
        }
        say(c.out, QStringLiteral("Учитель «%1» записан в журнал учащихся %2.").arg(fio, where));
        return 0;
    } catch (const plat::Error& e) {
        say(c.err, e.message());
        return 1;
    }
}

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would stay local to this file.
const char* const TeacherOptionHelp =
    "  --teacher [ПАПКА]  записать учителя в журнал учащихся reg.db папки курса\n"
    "                 (или в журнал на сервере, если в папке есть server.conf)\n"
    "                 (или текущей папки) и выйти, без окон. Программа спрашивает\n"
    "                 ФИО учителя и дважды кодовое слово; на терминале кодовое\n"
    "                 слово не отображается. Если ввод идёт не с терминала,\n"
    "                 читаются три строки: ФИО, кодовое слово и оно же ещё раз.\n"
    "                 Прежняя строка учителя (Nom = 1) заменяется, её рейтинг,\n"
    "                 страница и оценка сохраняются. Журнала нет — он создаётся.\n";

const char* const CopyOptionHelp =
    "  --copy-register-to СЕРВЕР [ПАПКА]  скопировать журнал учащихся reg.db папки\n"
    "                 курса (или текущей папки) в пустой журнал на сервере\n"
    "                 PostgreSQL и выйти, без окон. СЕРВЕР — строка подключения,\n"
    "                 например \"host=server dbname=urok1 user=klass\"; пароль\n"
    "                 берётся из ~/.pgpass. Копируются все записи с хешами\n"
    "                 кодовых слов и ключ журнала.\n";

int copyRegister(const QString& server, const QString& registerPath, QIODevice& out, QIODevice& err)
{
    try {
        // Runs before the connection is made, so a string refused here never reaches the server.
        plat::refusePassword(server);
        const std::unique_ptr<plat::Connection> connection = plat::connectToServer(server);
        const int copied = registerstore::copyToServer(registerPath, *connection);
        say(out, QStringLiteral("Журнал учащихся %1 скопирован в журнал (%2): записей — %3.\n"
                                "Чтобы урок хранил результаты на сервере, положите в папку курса файл %4 "
                                "с параметрами подключения (host, port, dbname, user), без пароля.")
                     .arg(QFileInfo(registerPath).absoluteFilePath(), connection->location())
                     .arg(copied)
                     .arg(QString::fromLatin1(plat::ServerSettingsFile)));
        return 0;
    } catch (const plat::Error& e) {
        say(err, e.message());
        return 1;
    }
}

std::optional<int> run(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Looked for before --teacher. It must be the first argument, followed by the server and at
    // most one folder: two arguments use the current folder, three name it, and one or four give
    // the usage text.
    const qsizetype copyAt = args.indexOf(QLatin1String("--copy-register-to"));
    if (copyAt >= 0) {
        QFile err;
        QFile out;
        out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
        err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
        if (copyAt + 1 >= args.size() || args.size() > copyAt + 3 || copyAt != 0) {
            err.write(Usage);
            return 2;
        }
        const QString server = args.at(copyAt + 1);
        const QDir folder = args.size() == copyAt + 3 ? QDir(args.at(copyAt + 2)) : QDir::current();
        return copyRegister(server, folder.absoluteFilePath(QString::fromLatin1(registerstore::FileName)),
                            out, err);
    }
    // The option may stand before or after the folder, since it is taken out wherever it is found.
    // A second --teacher stays in the list and is refused below for its leading dash.
    if (!args.removeOne(QLatin1String("--teacher"))) return std::nullopt;

    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Unbuffered, so that QFile does not hold back a prompt, which has no line end, while the
    // program waits for the answer.
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The register of the course folder given, or of the current folder.
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        err.write(Usage);
        return 2;
    }
    const QDir folder = args.isEmpty() ? QDir::current() : QDir(args.first());
    // Only the folder has to exist; a missing register is created later. Without this check a
    // mistyped folder name would surface as a less clear error.
    if (!folder.exists()) {
        err.write(QStringLiteral("Папка курса не найдена: %1\n")
                      .arg(QDir::toNativeSeparators(folder.absolutePath()))
                      .toUtf8());
        return 2;
    }
    Console console{in, out, err, {}};
    // The input decides, not the output: with the output sent to a file, a person at the keyboard
    // still types code words unseen.
    if (isatty(STDIN_FILENO)) console.echo = terminalEcho;
    return makeTeacher(folder.absoluteFilePath(QString::fromLatin1(registerstore::FileName)), console);
}

} // namespace teachercommand
