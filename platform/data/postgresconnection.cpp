#include "data/postgresconnection.h"

#include "app/error.h"

#include <QLocale>
#include <QStringList>

#include <libpq-fe.h>
#include <poll.h>

#include <cmath>
#include <limits>
#include <utility>

namespace plat {

namespace {

// More distinct statements than the dataset's commands on a few tables use; past it the
// server forgets them all and the ones still in use are prepared again.
constexpr int CachedStatements = 100;

// A row held by another PC is waited for this long, as SQLite's busy timeout waits for
// another program's write; then the statement fails with "the row is busy".
constexpr const char* LockTimeout = "SET lock_timeout = '2s'";

// The type numbers of the server's built-in types (pg_type.oid), fixed since long ago.
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    VarcharOid = 1043,
    NumericOid = 1700,
};

// The current schema's table of that exact name, as an oid for the catalog queries.
const QString TableOid = QStringLiteral(
    "(SELECT c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
    " WHERE n.nspname = current_schema() AND c.relname = ?1 AND c.relkind IN ('r', 'p', 'v', 'm', 'f'))");

QString fromServer(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// libpq's message on one line: it spreads hints over several, indented with tabs.
QString oneLine(QString message)
{
    message.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) kept << line.trimmed();
    return kept.join(QLatin1Char(' '));
}

struct ConnInfo
{
    QHash<QString, QString> values;
    QString parseError;
    bool parsed = false;
    QString value(const QString& key) const { return values.value(key); }
};

ConnInfo parseConnInfo(const QString& connectionString)
{
    ConnInfo info;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.toUtf8().constData(), &error);
    if (!options) {
        info.parseError = oneLine(fromServer(error));
        PQfreemem(error);
        return info;
    }
    info.parsed = true;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) info.values.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return info;
}

// What libpq takes when the string does not say: the environment's PG* variables and its
// compiled-in defaults.
QHash<QString, QString> connectionDefaults()
{
    QHash<QString, QString> defaults;
    if (PQconninfoOption* options = PQconndefaults()) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && *o->val) defaults.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
        PQconninfoFree(options);
    }
    return defaults;
}

struct ServerName
{
    QString hostPort;
    QString database;
};

ServerName serverName(const ConnInfo& info)
{
    const QHash<QString, QString> defaults = connectionDefaults();
    auto pick = [&](const QString& key) {
        const QString given = info.value(key);
        return given.isEmpty() ? defaults.value(key) : given;
    };
    QString host = pick(QStringLiteral("host"));
    if (host.isEmpty()) host = pick(QStringLiteral("hostaddr"));
    const QString service = info.value(QStringLiteral("service"));
    if (host.isEmpty() && !service.isEmpty()) host = QStringLiteral("службы %1").arg(service);
    if (host.isEmpty()) host = QStringLiteral("localhost");
    QString port = pick(QStringLiteral("port"));
    if (port.isEmpty()) port = QStringLiteral("5432");
    QString database = pick(QStringLiteral("dbname"));
    if (database.isEmpty()) database = pick(QStringLiteral("user"));
    return {host + QLatin1Char(':') + port, database};
}

// A password the string holds never reaches a message, even where libpq quotes it back.
QString withoutPassword(QString message, const ConnInfo& info)
{
    const QString password = info.value(QStringLiteral("password"));
    if (!password.isEmpty()) message.replace(password, QStringLiteral("***"));
    return message;
}

bool containsAny(const QString& text, std::initializer_list<const char*> fragments)
{
    for (const char* fragment : fragments)
        if (text.contains(QString::fromUtf8(fragment), Qt::CaseInsensitive)) return true;
    return false;
}

// Why the server could not be reached or would not let us in. libpq says it in words
// only (no SQLSTATE before the session starts), in English or, for the server's own
// refusals, in the server's language: both are looked for.
QString connectFailure(PGconn* conn, const ConnInfo& info)
{
    const QString message = withoutPassword(oneLine(fromServer(PQerrorMessage(conn))), info);
    const QString database = QStringLiteral("\"%1\"").arg(serverName(info).database);
    QString why;
    if (PQconnectionNeedsPassword(conn)) {
        why = QStringLiteral("сервер не принял вход: нужен пароль, а для этого компьютера он не записан "
                             "(пароль хранится в файле ~/.pgpass или в файле, названном в PGPASSFILE)");
    } else if (containsAny(message, {"database ", "база данных "}) && message.contains(database) &&
               containsAny(message, {"does not exist", "не существует"})) {
        why = QStringLiteral("на сервере нет такой базы");
    } else if (containsAny(message, {"role \"", "роль \""}) &&
               containsAny(message, {"does not exist", "не существует"})) {
        why = QStringLiteral("сервер не принял вход: на сервере нет такого пользователя");
    } else if (containsAny(message, {"authentication failed", "не прошёл проверку подлинности"})) {
        why = QStringLiteral("сервер не принял вход: неверный пароль (пароль берётся из файла ~/.pgpass "
                             "или из файла, названного в PGPASSFILE)");
    } else if (containsAny(message, {"pg_hba.conf", "is not permitted to log in", "вход запрещён"})) {
        why = QStringLiteral("сервер не принял вход: этому пользователю вход с этого компьютера запрещён "
                             "настройками сервера");
    } else if (containsAny(message, {"too many clients", "too many connections",
                                     "connection slots are reserved", "слишком много клиентов",
                                     "слишком много подключений", "слоты подключений зарезервированы"})) {
        why = QStringLiteral("к серверу подключено слишком много компьютеров");
    } else if (containsAny(message,
                           {"the database system is starting up", "the database system is shutting down",
                            "the database system is in recovery mode", "система баз данных запускается",
                            "система баз данных останавливается"})) {
        why = QStringLiteral("сервер запускается или останавливается; попробуйте ещё раз через минуту");
    } else if (containsAny(message, {"could not translate host name", "преобразовать имя"})) {
        why = QStringLiteral("нет компьютера с таким именем");
    } else if (containsAny(message, {"FATAL:", "ВАЖНО:"})) {
        why = QStringLiteral("сервер отказал в подключении");
    } else {
        why = QStringLiteral("сервер не отвечает: он не запущен или недоступен по сети");
    }
    return message.isEmpty() ? why : QStringLiteral("%1 (%2)").arg(why, message);
}

bool isReadOnly(const QString& sql)
{
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// What to tell the person at the window when the server refused a statement, by the
// SQLSTATE the server gave; any other failure is the server's message alone.
QString statementFailure(const PGresult* result, PGconn* conn)
{
    const QString state = fromServer(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    QString message = fromServer(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (message.isEmpty()) message = oneLine(fromServer(result ? PQresultErrorMessage(result) : nullptr));
    if (message.isEmpty()) message = oneLine(fromServer(PQerrorMessage(conn)));
    auto said = [&](const QString& why) { return QStringLiteral("%1 (%2)").arg(why, message); };

    if (PQstatus(conn) != CONNECTION_OK || state == QLatin1String("08000") ||
        state == QLatin1String("08003") || state == QLatin1String("08006"))
        return said(QStringLiteral("нет связи с сервером"));
    if (state == QLatin1String("23505")) return said(QStringLiteral("такое значение в таблице уже есть"));
    if (state == QLatin1String("23502")) return said(QStringLiteral("поле должно быть заполнено"));
    if (state == QLatin1String("23503"))
        return said(QStringLiteral("значение не совпадает ни с одной связанной записью"));
    if (state.startsWith(QLatin1String("23")))
        return said(QStringLiteral("значение нарушает ограничение таблицы"));
    if (state == QLatin1String("22001")) return said(QStringLiteral("текст длиннее, чем вмещает поле"));
    if (state == QLatin1String("22P02") || state == QLatin1String("22003") ||
        state == QLatin1String("22P03") || state == QLatin1String("22007") || state == QLatin1String("22008"))
        return said(QStringLiteral("значение не подходит к типу поля"));
    if (state == QLatin1String("42501")) return said(QStringLiteral("нет прав на это действие на сервере"));
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return said(QStringLiteral("запись занята другим компьютером"));
    if (state.startsWith(QLatin1String("53")))
        return said(QStringLiteral("на сервере не хватает места на диске или памяти"));
    if (state == QLatin1String("57P01") || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return said(QStringLiteral("сервер остановлен или перезапускается"));
    if (state == QLatin1String("25P02"))
        return said(QStringLiteral("изменение отменено: в нём уже случилась ошибка"));
    return message;
}

bool succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

bool hasState(const PGresult* result, const char* state)
{
    const char* s = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return s && qstrcmp(s, state) == 0;
}

// Notices ("there is no transaction in progress", a terminated backend's farewell) are
// for a server's log, not for the program's output.
void ignoreNotice(void*, const char*) {}

// A result for the scope that holds it.
struct Result
{
    explicit Result(PGresult* r = nullptr) : r(r) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* release() { return std::exchange(r, nullptr); }
    PGresult* r;
};

} // namespace

QString describeServer(const QString& connectionString)
{
    const ServerName name = serverName(parseConnInfo(connectionString));
    return QStringLiteral("сервер %1, база %2").arg(name.hostPort, name.database);
}

// --- One statement -------------------------------------------------------------------

class PostgresQuery final : public QueryBackend
{
public:
    PostgresQuery(PostgresConnection* conn, QString sql, QVector<bool> used, bool ok)
        : m_conn(conn), m_sql(std::move(sql)), m_used(std::move(used)), m_values(m_used.size()), m_ok(ok)
    {
    }
    ~PostgresQuery() override { PQclear(m_result); }

    bool prepared() const override { return m_ok; }

    void bind(int index, const QVariant& value) override
    {
        if (index < 1 || index > m_values.size()) return;
        m_values[index - 1] = normalised(value);
    }

    bool next() override
    {
        if (!m_ran) {
            m_ran = true;
            if (!m_ok) {
                m_failed = true;
                return false;
            }
            run();
            if (m_failed) return false;
            m_row = 0;
        } else if (m_result) {
            ++m_row;
        }
        return m_result && m_row < PQntuples(m_result);
    }

    bool failed() const override { return m_failed; }

    void reset() override
    {
        PQclear(m_result);
        m_result = nullptr;
        m_ran = false;
        m_failed = false;
        m_row = -1;
    }

    QVariant storedValue(int column) const override
    {
        if (!m_result || m_row < 0 || m_row >= PQntuples(m_result) || column < 0 ||
            column >= PQnfields(m_result) || PQgetisnull(m_result, m_row, column))
            return {};
        const char* text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case BoolOid:
            return QVariant(qint64(text[0] == 't' ? 1 : 0));
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid:
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        case Float4Oid:
        case Float8Oid:
        case NumericOid:
            return QVariant(numberOf(QByteArray::fromRawData(text, length)));
        case ByteaOid: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return data;
        }
        default:
            // The empty text stays a (non-null) empty text: it orders and compares apart
            // from NULL in the store.
            return length == 0 ? QVariant(QStringLiteral("")) : QVariant(QString::fromUtf8(text, length));
        }
    }

    int changes() const override { return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : 0; }

    qint64 insertedRowId() const override
    {
        if (!m_result || PQntuples(m_result) < 1 || PQnfields(m_result) < 1 || PQgetisnull(m_result, 0, 0))
            return 0;
        return QByteArray(PQgetvalue(m_result, 0, 0)).toLongLong();
    }

private:
    static double numberOf(const QByteArray& text)
    {
        if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<double>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
        return text.toDouble();
    }

    void run()
    {
        QVector<QByteArray> texts(m_values.size());
        QVector<bool> binary(m_values.size(), false);
        QVector<bool> isNull(m_values.size(), true);
        for (int i = 0; i < m_values.size(); ++i) {
            const QVariant& v = m_values.at(i);
            if (v.isNull()) continue;
            isNull[i] = false;
            switch (v.typeId()) {
            case QMetaType::LongLong:
                texts[i] = QByteArray::number(v.toLongLong());
                break;
            case QMetaType::Double:
                // The shortest text that reads back as the same double: exact in a number
                // column, and the text people write when it meets a text column.
                texts[i] = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                break;
            case QMetaType::QByteArray:
                texts[i] = v.toByteArray();
                binary[i] = true;
                break;
            default:
                texts[i] = v.toString().toUtf8();
                break;
            }
        }
        m_result = m_conn->execute(m_sql, m_used, texts, isNull, binary);
        m_failed = !m_result;
    }

    PostgresConnection* m_conn;
    QString m_sql;
    QVector<bool> m_used;
    QVector<QVariant> m_values;
    bool m_ok;
    bool m_ran = false;
    bool m_failed = false;
    int m_row = -1;
    PGresult* m_result = nullptr;
};

// --- The connection ------------------------------------------------------------------

std::unique_ptr<PostgresConnection> PostgresConnection::connect(const QString& connectionString)
{
    const ConnInfo info = parseConnInfo(connectionString);
    const ServerName name = serverName(info);
    const QString failed = QStringLiteral("Не удалось подключиться к серверу %1 (база %2): %3")
                               .arg(name.hostPort, name.database, QStringLiteral("%1"));
    if (!info.parsed) {
        // libpq quotes the part it could not read, which may be the password.
        const bool mayHoldPassword =
            connectionString.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
            connectionString.contains(QLatin1Char('@'));
        // Nor can the server be named from it.
        throw Error(QStringLiteral("Не удалось подключиться к серверу: строка подключения записана неверно") +
                    (mayHoldPassword || info.parseError.isEmpty()
                         ? QString()
                         : QStringLiteral(" (%1)").arg(info.parseError)));
    }

    // Our defaults go first, so that the string's own values and the environment's win.
    QVector<QByteArray> keys;
    QVector<QByteArray> values;
    if (!info.values.contains(QStringLiteral("connect_timeout")) &&
        qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
        keys << "connect_timeout";
        values << "5";
    }
    keys << "fallback_application_name"
         << "dbname"
         << "client_encoding";
    values << "courseware" << connectionString.toUtf8() << "UTF8";
    QVector<const char*> keyPointers;
    QVector<const char*> valuePointers;
    for (int i = 0; i < keys.size(); ++i) {
        keyPointers << keys.at(i).constData();
        valuePointers << values.at(i).constData();
    }
    keyPointers << nullptr;
    valuePointers << nullptr;

    PGconn* conn = PQconnectdbParams(keyPointers.constData(), valuePointers.constData(), 1);
    if (!conn) throw Error(failed.arg(QStringLiteral("не хватает памяти")));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = connectFailure(conn, info);
        PQfinish(conn);
        throw Error(failed.arg(why));
    }
    std::unique_ptr<PostgresConnection> connection(
        new PostgresConnection(conn, QStringLiteral("сервер %1, база %2").arg(name.hostPort, name.database)));
    if (!connection->m_reason.isEmpty()) throw Error(failed.arg(connection->m_reason));
    return connection;
}

PostgresConnection::PostgresConnection(pg_conn* conn, QString location)
    : m_conn(conn), m_location(std::move(location))
{
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    setUpSession();
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_conn);
}

void PostgresConnection::setUpSession()
{
    Result result(PQexec(m_conn, LockTimeout));
    m_reason = succeeded(result.r) ? QString() : statementFailure(result.r, m_conn);
    m_inTransaction = false;
}

QString PostgresConnection::serverMarks(const QString& sql, QVector<bool>* used)
{
    QString out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    auto note = [&](int number) {
        highest = std::max(highest, number);
        if (!used) return;
        if (used->size() < number) used->resize(number);
        (*used)[number - 1] = true;
    };
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside closes and reopens the part, so it needs no case.
            const int end = int(sql.indexOf(c, i + 1));
            const int stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            const int stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            const int stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < n && sql.at(j).isDigit())
                ++j;
            const int number = j > i + 1 ? QStringView(sql).mid(i + 1, j - i - 1).toInt() : highest + 1;
            if (number > 0) {
                note(number);
                out += QLatin1Char('$') + QString::number(number);
            } else {
                out += QStringView(sql).mid(i, j - i);
            }
            i = j - 1;
        } else {
            out += c;
        }
    }
    if (used && used->size() < highest) used->resize(highest);
    return out;
}

bool PostgresConnection::checkAlive()
{
    if (m_transactionLost) {
        m_reason = QStringLiteral("связь с сервером прервалась посреди изменения, оно не сохранено");
        return false;
    }
    // A server that restarted (or ended this backend) has said so and closed the socket
    // while we were idle: read that now rather than lose the next statement to it.
    for (int i = 0; i < 4 && PQstatus(m_conn) == CONNECTION_OK; ++i) {
        pollfd fd{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) break;
        if (!PQconsumeInput(m_conn)) break;
    }
    if (PQstatus(m_conn) == CONNECTION_OK) return true;
    const bool wasInTransaction = m_inTransaction;
    if (!reconnect()) return false;
    if (wasInTransaction) {
        m_transactionLost = true;
        m_reason = QStringLiteral("связь с сервером прервалась посреди изменения, оно не сохранено");
        return false;
    }
    return true;
}

bool PostgresConnection::reconnect()
{
    m_prepared.clear();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_reason =
            QStringLiteral("нет связи с сервером (%1)").arg(oneLine(fromServer(PQerrorMessage(m_conn))));
        m_inTransaction = false;
        return false;
    }
    setUpSession();
    return m_reason.isEmpty();
}

void PostgresConnection::noteConnectionLost()
{
    if (m_inTransaction) m_transactionLost = true;
}

bool PostgresConnection::failedOn(pg_result* result)
{
    if (succeeded(result)) {
        m_reason.clear();
        return false;
    }
    m_reason = statementFailure(result, m_conn);
    return true;
}

void PostgresConnection::noteTransaction()
{
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_IDLE:
        m_inTransaction = false;
        break;
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        m_inTransaction = true;
        break;
    default:
        break;
    }
}

const PostgresConnection::Prepared* PostgresConnection::prepare(const QString& sql, const QVector<bool>& used,
                                                                pg_result** failure)
{
    const int parameters = int(used.size());
    const auto ready = m_prepared.constFind(sql);
    if (ready != m_prepared.cend()) return &*ready;
    if (m_prepared.size() >= CachedStatements) forgetPrepared();

    Prepared statement;
    statement.name = "courseware_" + QByteArray::number(++m_statementNo);
    statement.parameters = parameters;
    // The server takes each parameter's type from where it stands, so a number meets a
    // text column as its text; a number the SQL never names is given a type of its own,
    // or the server could not tell which it is.
    QVector<Oid> types(parameters, 0);
    for (int i = 0; i < parameters; ++i)
        if (i >= used.size() || !used.at(i)) types[i] = TextOid;
    PGresult* result = PQprepare(m_conn, statement.name.constData(), sql.toUtf8().constData(), parameters,
                                 types.isEmpty() ? nullptr : types.constData());
    if (!succeeded(result)) {
        PQclear(*failure);
        *failure = result;
        return nullptr;
    }
    PQclear(result);
    return &*m_prepared.insert(sql, statement);
}

void PostgresConnection::forgetPrepared()
{
    m_prepared.clear();
    // Outside a failed transaction the server forgets them too; inside one they stay
    // until the connection closes, which costs only the server's memory.
    if (PQtransactionStatus(m_conn) != PQTRANS_INERROR) PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
}

bool PostgresConnection::prepareChecked(const QString& sql, const QVector<bool>& used)
{
    for (int attempt = 0;; ++attempt) {
        if (!checkAlive()) return false;
        Result failure;
        if (prepare(sql, used, &failure.r)) {
            m_reason.clear();
            return true;
        }
        // Preparing changes nothing, so it is repeated on a new connection when the old
        // one broke outside a transaction.
        if (PQstatus(m_conn) != CONNECTION_OK && attempt == 0 && !m_inTransaction && reconnect()) continue;
        if (PQstatus(m_conn) != CONNECTION_OK) noteConnectionLost();
        failedOn(failure.r);
        noteTransaction();
        return false;
    }
}

pg_result* PostgresConnection::execute(const QString& sql, const QVector<bool>& used,
                                       const QVector<QByteArray>& values, const QVector<bool>& isNull,
                                       const QVector<bool>& binary)
{
    for (int attempt = 0;; ++attempt) {
        if (!checkAlive()) return nullptr;
        Result result;
        const Prepared* statement = prepare(sql, used, &result.r);
        if (statement) {
            QVector<const char*> pointers(values.size(), nullptr);
            QVector<int> lengths(values.size(), 0);
            QVector<int> formats(values.size(), 0);
            for (int i = 0; i < values.size(); ++i) {
                if (isNull.at(i)) continue;
                pointers[i] = values.at(i).constData();
                lengths[i] = int(values.at(i).size());
                formats[i] = binary.at(i) ? 1 : 0;
            }
            result.r = PQexecPrepared(m_conn, statement->name.constData(), statement->parameters,
                                      pointers.isEmpty() ? nullptr : pointers.constData(),
                                      lengths.isEmpty() ? nullptr : lengths.constData(),
                                      formats.isEmpty() ? nullptr : formats.constData(), 0);
            if (succeeded(result.r)) {
                m_reason.clear();
                noteTransaction();
                return result.release();
            }
        }
        const bool broken = PQstatus(m_conn) != CONNECTION_OK;
        // A SELECT runs again harmlessly on a new connection; a write may have been done
        // before the connection broke, and is not done twice.
        if (broken && attempt == 0 && !m_inTransaction && (!statement || isReadOnly(sql)) && reconnect())
            continue;
        // The server forgot the statement, or the table changed under its plan (another
        // program added a column): prepared afresh, it runs as the table is now.
        if (!broken && attempt == 0 && !m_inTransaction &&
            (hasState(result.r, "26000") || hasState(result.r, "0A000"))) {
            m_prepared.remove(sql);
            continue;
        }
        if (broken) noteConnectionLost();
        failedOn(result.r);
        noteTransaction();
        return nullptr;
    }
}

Query PostgresConnection::query(const QString& sql)
{
    QVector<bool> used;
    const QString serverSql = serverMarks(sql, &used);
    const bool ok = prepareChecked(serverSql, used);
    return Query(std::make_unique<PostgresQuery>(this, serverSql, used, ok));
}

bool PostgresConnection::exec(const QString& sql)
{
    if (!checkAlive()) return false;
    Result result(PQexec(m_conn, sql.toUtf8().constData()));
    if (PQstatus(m_conn) != CONNECTION_OK) noteConnectionLost();
    const bool ok = !failedOn(result.r);
    noteTransaction();
    return ok;
}

bool PostgresConnection::begin()
{
    m_transactionLost = false;
    return exec(QStringLiteral("BEGIN"));
}

bool PostgresConnection::commit()
{
    const QString lost = QStringLiteral("связь с сервером прервалась посреди изменения, оно не сохранено");
    if (m_transactionLost || !checkAlive()) {
        m_transactionLost = false;
        m_inTransaction = false;
        if (m_reason.isEmpty()) m_reason = lost;
        return false;
    }
    const bool wasInError = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    Result result(PQexec(m_conn, "COMMIT"));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server may have committed before the connection broke, or not: only the
        // rows read again can tell.
        m_inTransaction = false;
        m_reason =
            QStringLiteral("связь с сервером прервалась в момент сохранения: сохранилось ли изменение, "
                           "видно по данным после обновления (%1)")
                .arg(oneLine(fromServer(PQerrorMessage(m_conn))));
        return false;
    }
    const bool ok = !failedOn(result.r);
    noteTransaction();
    if (!ok) return false;
    // COMMIT of a failed transaction "succeeds" as a rollback: say so.
    if (wasInError) {
        m_reason = QStringLiteral("изменение отменено: в нём уже случилась ошибка");
        return false;
    }
    return true;
}

void PostgresConnection::rollback()
{
    const bool lost = std::exchange(m_transactionLost, false);
    if (lost || PQstatus(m_conn) != CONNECTION_OK) {
        // Nothing left to roll back: the server ended the transaction with the connection.
        m_inTransaction = false;
        return;
    }
    const QString reason = m_reason;
    Result result(PQexec(m_conn, "ROLLBACK"));
    noteTransaction();
    // The refusal that led to the rollback is what the person is to be told.
    m_reason = reason;
}

std::optional<QString> PostgresConnection::findTable(const QString& table)
{
    Query q = query(QStringLiteral(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f') ORDER BY c.relname"));
    // Letter case is compared here rather than by the server's lower(), which follows the
    // database's locale and may leave Cyrillic letters alone.
    // Of names differing only in case, the exact one first, then the one in lower case
    // (the name of a table created without quotes).
    QString found;
    while (q.next()) {
        const QString name = q.storedValue(0).toString();
        if (name == table) return name;
        if (name.compare(table, Qt::CaseInsensitive) != 0) continue;
        if (found.isEmpty() || (name == name.toLower() && found != found.toLower())) found = name;
    }
    if (q.failed()) return std::nullopt;
    return found;
}

std::optional<QVector<ColumnInfo>> PostgresConnection::columns(const QString& table)
{
    const QString stored = findTable(table).value_or(QString());
    if (stored.isEmpty()) {
        if (m_reason.isEmpty()) m_reason = QStringLiteral("нет такой таблицы: %1").arg(table);
        return std::nullopt;
    }
    Query q = query(QStringLiteral("SELECT a.attname, a.atttypid, a.atttypmod,"
                                   " pg_catalog.format_type(a.atttypid, a.atttypmod)"
                                   " FROM pg_catalog.pg_attribute a WHERE a.attrelid = %1"
                                   " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
                        .arg(TableOid));
    q.bind(1, stored);
    QVector<ColumnInfo> columns;
    while (q.next()) {
        const QString column = q.storedValue(0).toString();
        // The row key a table keeps for the dataset is no field of the course's.
        if (column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) continue;
        const qint64 modifier = q.int64(2);
        QString declared;
        switch (q.int64(1)) {
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
            declared = QStringLiteral("INTEGER");
            break;
        case Float4Oid:
        case Float8Oid:
            declared = QStringLiteral("REAL");
            break;
        case NumericOid:
            declared = QStringLiteral("NUMERIC");
            break;
        case BoolOid:
            declared = QStringLiteral("BOOLEAN");
            break;
        case ByteaOid:
            declared = QStringLiteral("BLOB");
            break;
        case TextOid:
            declared = QStringLiteral("TEXT");
            break;
        case VarcharOid:
            declared =
                modifier >= 4 ? QStringLiteral("VARCHAR(%1)").arg(modifier - 4) : QStringLiteral("VARCHAR");
            break;
        default:
            declared = q.storedValue(3).toString().toUpper();
            break;
        }
        columns.append({column, declared});
    }
    if (q.failed()) return std::nullopt;
    return columns;
}

QString PostgresConnection::rowIdColumn(const QString& table)
{
    const QString stored = findTable(table).value_or(QString());
    if (stored.isEmpty()) return {};
    // A column named rowid first (that very spelling before another case of it), then a
    // primary key of one whole-number column.
    Query q =
        query(QStringLiteral(
                  "WITH t(oid) AS (SELECT %1) SELECT name FROM ("
                  " SELECT a.attname AS name, CASE WHEN a.attname = 'rowid' THEN 0 ELSE 1 END AS rank"
                  " FROM pg_catalog.pg_attribute a, t WHERE a.attrelid = t.oid AND a.attnum > 0"
                  " AND NOT a.attisdropped AND lower(a.attname) = 'rowid'"
                  " UNION ALL SELECT a.attname, 2 FROM pg_catalog.pg_index i, t, pg_catalog.pg_attribute a"
                  " WHERE i.indrelid = t.oid AND i.indisprimary AND i.indnatts = 1 AND a.attrelid = t.oid"
                  " AND a.attnum = i.indkey[0] AND a.atttypid IN (20, 21, 23)) keys ORDER BY rank LIMIT 1")
                  .arg(TableOid));
    q.bind(1, stored);
    return q.next() ? q.storedValue(0).toString() : QString();
}

qint64 PostgresConnection::dataVersion(const QString& table)
{
    // The "<table>_version" sequence counts every write statement of every client (a
    // statement trigger moves it). It moves when the statement runs, before its
    // transaction commits, so a reader that refreshed at once would still see the old
    // rows and then no further change: while another client holds a write lock on the
    // table the number is odd, and it changes again when that lock goes with the commit.
    static const QString sql = QStringLiteral(
        "SELECT (SELECT coalesce(s.last_value, 0) FROM pg_catalog.pg_sequences s"
        "        WHERE s.schemaname = current_schema() AND s.sequencename = ?2),"
        " EXISTS (SELECT 1 FROM pg_catalog.pg_locks l WHERE l.locktype = 'relation' AND l.granted"
        "        AND l.pid <> pg_backend_pid()"
        "        AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = current_database())"
        "        AND l.relation = %1"
        "        AND l.mode IN ('RowExclusiveLock', 'ShareRowExclusiveLock', 'ExclusiveLock', "
        "'AccessExclusiveLock'))");
    auto name = m_versionedName.constFind(table);
    if (name == m_versionedName.cend()) {
        const QString stored = findTable(table).value_or(QString());
        name = m_versionedName.insert(table, stored.isEmpty() ? table : stored);
    }
    Query q = query(sql.arg(TableOid));
    q.bind(1, *name);
    q.bind(2, *name + QStringLiteral("_version"));
    if (!q.next() || q.storedValue(0).isNull()) return -1;
    const qint64 writes = q.int64(0) - m_ownWrites.value(table);
    return writes * 2 + (q.int64(1) ? 1 : 0);
}

std::unique_ptr<Connection> connectToServer(const QString& connectionString)
{
    return PostgresConnection::connect(connectionString);
}

} // namespace plat
