/*
 * Builds a libpq connection string from a course folder's settings file, and turns away passwords
 * in a string given from elsewhere. Each line is checked, its value unquoted and then quoted anew
 * for libpq, and the pieces are joined once a database or service is known to be named. The first
 * problem throws, so no half-read settings reach the caller.
 */
#include "data/serversettings.h"

#include "app/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <libpq-fe.h>

namespace plat {

namespace {

// The libpq keywords a course folder may set. Anything else is refused by name, so that
// a misspelt key is not silently left out of the connection.
const QStringList& knownKeys()
{
    // password and passfile are absent because readServerSettings() answers them earlier with a
    // message of their own.
    static const QStringList keys = {
        QStringLiteral("host"),
        QStringLiteral("hostaddr"),
        QStringLiteral("port"),
        QStringLiteral("dbname"),
        QStringLiteral("user"),
        QStringLiteral("sslmode"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("service"),
        QStringLiteral("application_name"),
        // "-c search_path=urok2": several lessons in one database, a schema each.
        QStringLiteral("options"),
    };
    return keys;
}

// Ends without a full stop: fail() and refusePassword() add it.
const QString PasswordPlace = QStringLiteral(
    "его место — файл ~/.pgpass на каждом компьютере (или файл, названный в переменной PGPASSFILE)");

// A value as a connection string spells it: quoted, with quotes and backslashes escaped.
QString conninfoValue(QString value)
{
    // Backslashes are doubled first: the other way round, the backslash added before a quote would
    // be doubled too, and the quote would end the value early.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool isKey(const QString& key)
{
    if (key.isEmpty()) return false;
    for (const QChar c : key)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

} // namespace

std::optional<QString> readServerSettings(const QString& folder)
{
    const QString path =
        QDir::cleanPath(QDir(folder).absoluteFilePath(QString::fromLatin1(ServerSettingsFile)));
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Файл настроек сервера %1 не читается: %2")
                        .arg(QDir::toNativeSeparators(path),
                             info.isDir() ? QStringLiteral("это папка") : file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);

    // Always throws, so the code after a check may rely on it, as mid() below relies on close
    // being a real position.
    auto fail = [&](int line, const QString& what) {
        throw Error(QStringLiteral("Файл настроек сервера %1, строка %2: %3.")
                        .arg(QDir::toNativeSeparators(path), QString::number(line), what));
    };

    QStringList parts;
    QHash<QString, int> lineOf;
    // A newline byte never occurs inside a multi-byte UTF-8 character, so the split can come
    // before decoding, and bad text is reported with its line. The CR of a CRLF ending goes with
    // trimmed().
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Stateless makes a character cut off at the line's end an error instead of waiting for
        // more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(utf8.decode(lines.at(i))).trimmed();
        if (utf8.hasError())
            fail(lineNo, QStringLiteral("текст не в кодировке UTF-8 (сохраните файл в UTF-8)"));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;

        // The first equals sign divides, so "options = -c search_path=urok2" keeps the second one
        // in its value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals < 0 ? 0 : equals).trimmed().toLower();
        if (equals < 0 || !isKey(key))
            fail(lineNo, QStringLiteral("ожидается строка вида «параметр = значение»"));
        // Comes before the list of known keys, so that the message tells where the password
        // belongs.
        if (key == QLatin1String("password") || key == QLatin1String("passfile"))
            fail(lineNo, QStringLiteral("пароль не хранится в папке курса (её читает каждый ученик): ") +
                             PasswordPlace);
        if (!knownKeys().contains(key))
            fail(lineNo, QStringLiteral("неизвестный параметр «%1»; допустимы: %2")
                             .arg(key, knownKeys().join(QStringLiteral(", "))));

        // A value may be quoted ("..." or '...'), to keep spaces or a # in it; unquoted, it
        // ends where a comment begins.
        QString value = line.mid(equals + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) {
            // Only the same kind of quote closes the value, with no escape for it inside: "a'b" #
            // x gives a'b.
            const qsizetype close = value.indexOf(value.at(0), 1);
            if (close < 0) fail(lineNo, QStringLiteral("кавычка значения не закрыта"));
            const QString rest = value.mid(close + 1).trimmed();
            if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('#')))
                fail(lineNo, QStringLiteral("после закрывающей кавычки лишний текст «%1»").arg(rest));
            value = value.mid(1, close - 1);
        } else {
            // A # counts only at the start or after a space: db#1 # main gives db#1.
            for (qsizetype at = 0; at < value.size(); ++at) {
                if (value.at(at) == QLatin1Char('#') && (at == 0 || value.at(at - 1).isSpace())) {
                    value = value.left(at).trimmed();
                    break;
                }
            }
        }
        if (value.isEmpty()) fail(lineNo, QStringLiteral("у параметра «%1» нет значения").arg(key));
        if (lineOf.contains(key))
            fail(lineNo,
                 QStringLiteral("параметр «%1» уже задан в строке %2").arg(key).arg(lineOf.value(key)));
        lineOf.insert(key, lineNo);
        parts << key + QLatin1Char('=') + conninfoValue(value);
    }
    // Can be judged only after the last line, hence no line number; an empty file ends here too.
    if (!lineOf.contains(QStringLiteral("dbname")) && !lineOf.contains(QStringLiteral("service")))
        throw Error(QStringLiteral("Файл настроек сервера %1: не указана база данных: нужна строка "
                                   "«dbname = имя базы» (или «service = имя службы»).")
                        .arg(QDir::toNativeSeparators(path)));
    return parts.join(QLatin1Char(' '));
}

void refusePassword(const QString& connectionString)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.toUtf8().constData(), &error);
    PQfreemem(error);
    // A string libpq cannot read is reported when connecting; what matters here is only
    // that no password is taken from where others can see it.
    bool hasPassword = false;
    if (options) {
        // The array lists libpq's options, set or not, up to a null keyword; hence the test of
        // val. An empty password does not count as one.
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) hasPassword = true;
        // Freed before the throw below, which would otherwise leak the array.
        PQconninfoFree(options);
    }
    if (hasPassword)
        throw Error(
            QStringLiteral("Пароль в строке подключения к серверу не принимается: командную строку видят "
                           "все пользователи компьютера. Пароль не пишется в команду: ") +
            PasswordPlace + QLatin1Char('.'));
}

} // namespace plat
