#include "data/dataset.h"

#include "app/error.h"
#include "text/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace plat {

namespace {

// A lock held by another program is waited for this long before the operation fails
// with a clear message instead of hanging the window.
constexpr int BusyTimeoutMs = 2000;

// Rows kept for grids; a screenful is a few dozen, so this covers scrolling back and forth.
constexpr int RowCacheLimit = 512;

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Owns one prepared statement for the length of a scope.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// A blank field is a null value however it is written: an empty text is stored as NULL
// so that every reader (and an ordinary SQLite tool) sees one kind of blank.
QVariant normalised(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isEmpty() ? QVariant() : v;
    case QMetaType::QByteArray:
        return v.toByteArray().isEmpty() ? QVariant() : v;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isnan(d) ? QVariant() : QVariant(d);
    }
    // Dates are stored as ISO 8601 text, which sorts correctly and any tool can read.
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    default: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0) return {};
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), bytes);
    }
    case SQLITE_BLOB: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0) return {};
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)), bytes);
    }
    default:
        return {};
    }
}

bool isNumber(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Numbers kept as text (typed by hand in a grid, or from an older table) are read with
// either decimal separator: the point of SQL or the comma of the Russian locale.
bool parseNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        QString commaless = t;
        commaless.replace(QLatin1Char(','), QLatin1Char('.'));
        if (commaless.count(QLatin1Char('.')) <= 1) d = QLocale::c().toDouble(commaless, &ok);
    }
    if (!ok || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

QString sqliteReason(sqlite3* db)
{
    const int code = sqlite3_errcode(db) & 0xff;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("файл занят другой программой (%1)").arg(message);
    case SQLITE_READONLY:
        return QStringLiteral("файл доступен только для чтения (%1)").arg(message);
    case SQLITE_CONSTRAINT:
        return QStringLiteral("значение нарушает ограничение таблицы (%1)").arg(message);
    case SQLITE_FULL:
        return QStringLiteral("на диске нет места (%1)").arg(message);
    case SQLITE_NOTADB:
        return QStringLiteral("файл не является базой данных SQLite (%1)").arg(message);
    case SQLITE_CORRUPT:
        return QStringLiteral("файл базы данных повреждён (%1)").arg(message);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("ошибка чтения или записи файла (%1)").arg(message);
    default:
        return message;
    }
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset()
{
    // A row left in edit state is stored as on any other close; a refused write can only
    // be reported, since a destructor cannot throw.
    if (m_state == State::Edit || m_state == State::Insert) {
        try {
            post();
        } catch (const Error& e) {
            qWarning().noquote() << e.message();
        }
    }
    releaseConnection();
}

void Dataset::setDatabaseFile(const QString& path)
{
    if (path == m_file) return;
    close();
    m_file = path;
}

void Dataset::setTableName(const QString& table)
{
    if (table == m_table) return;
    close();
    m_table = table;
}

QString Dataset::describeTable() const
{
    return m_table.isEmpty() ? QFileInfo(m_file).fileName() : m_table;
}

QString Dataset::quotedTable() const
{
    return quoted(m_table);
}

void Dataset::throwSqlite(const QString& what) const
{
    throw Error(QStringLiteral("%1 таблицы %2 (%3): %4.")
                    .arg(what, describeTable(), QFileInfo(m_file).absoluteFilePath(), sqliteReason(m_db)));
}

void Dataset::releaseConnection()
{
    if (m_fetchStatement) {
        sqlite3_finalize(m_fetchStatement);
        m_fetchStatement = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Dataset::open()
{
    if (isOpen()) return;
    const QString path = QFileInfo(m_file).absoluteFilePath();
    if (m_table.isEmpty()) throw Error(QStringLiteral("Не задано имя таблицы для файла %1.").arg(path));
    if (m_file.isEmpty()) throw Error(QStringLiteral("Не задан файл таблицы %1.").arg(m_table));
    const QFileInfo info(path);
    // The table is never created here: a missing file means a wrong course folder, and an
    // empty database made in its place would hide that.
    if (!info.exists()) throw Error(QStringLiteral("Не найден файл таблицы: %1").arg(path));
    if (info.isDir())
        throw Error(QStringLiteral("Вместо файла таблицы %1 найдена папка: %2").arg(m_table, path));

    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString reason = m_db ? sqliteReason(m_db) : QStringLiteral("нет памяти");
        releaseConnection();
        throw Error(QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, reason));
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    try {
        {
            // The first read of the schema is where SQLite notices a file that is no database.
            Statement find(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "name = ?1 COLLATE NOCASE"));
            if (!find.ok())
                throw Error(
                    QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, sqliteReason(m_db)));
            bindValue(find.get(), 1, m_table);
            const int rc = sqlite3_step(find.get());
            if (rc == SQLITE_DONE)
                throw Error(QStringLiteral("В файле %1 нет таблицы %2.").arg(path, m_table));
            if (rc != SQLITE_ROW)
                throw Error(
                    QStringLiteral("Не удалось открыть файл таблицы %1: %2.").arg(path, sqliteReason(m_db)));
        }
        m_columns.clear();
        m_columnByLowerName.clear();
        {
            Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedTable()));
            if (!info.ok()) throwSqlite(QStringLiteral("Не удалось прочитать поля"));
            int rc;
            while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
                Column c;
                c.name = columnValue(info.get(), 1).toString();
                c.declaredType = columnValue(info.get(), 2).toString();
                m_columnByLowerName.insert(c.name.toLower(), int(m_columns.size()));
                m_columns.append(c);
            }
            if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать поля"));
        }
        parseSortAndFilter();
        m_rowIds.clear();
        m_index = -1;
        reloadRowIds(-1);
    } catch (...) {
        releaseConnection();
        m_columns.clear();
        m_columnByLowerName.clear();
        m_rowIds.clear();
        m_index = -1;
        throw;
    }

    dropCaches();
    m_index = m_rowIds.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rowIds.isEmpty();
    setState(State::Browse);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::close()
{
    if (!isOpen()) return;
    // A refused post throws here and leaves the table open, so the typed values stay.
    leaveRow();
    releaseConnection();
    dropCaches();
    m_rowIds.clear();
    m_columns.clear();
    m_columnByLowerName.clear();
    m_pending.clear();
    m_modified.clear();
    m_index = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::setState(State state)
{
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Dataset::dropCaches()
{
    m_cachedRowId = -1;
    m_cachedValues.clear();
    m_rowCache.clear();
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

bool Dataset::hasField(const QString& name) const
{
    return m_columnByLowerName.contains(name.toLower());
}

void Dataset::requireOpen() const
{
    if (!isOpen()) throw Error(QStringLiteral("Таблица не открыта: %1").arg(describeTable()));
}

int Dataset::columnIndex(const QString& field) const
{
    const auto it = m_columnByLowerName.constFind(field.toLower());
    if (it == m_columnByLowerName.constEnd())
        throw Error(QStringLiteral("Нет поля \"%1\" в таблице %2").arg(field, describeTable()));
    return it.value();
}

QString Dataset::declaredType(const QString& field) const
{
    return m_columns.at(columnIndex(field)).declaredType;
}

bool Dataset::isNumericField(const QString& field) const
{
    // By the declared type, not SQLite's affinity alone: a DATE or BOOLEAN column has
    // numeric affinity but holds ISO dates and flags that are typed as text.
    const QString t = declaredType(field).toUpper();
    for (const char* word : {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC"}) {
        if (t.contains(QLatin1String(word))) return true;
    }
    return false;
}

int Dataset::recordCount() const
{
    if (!isOpen()) return 0;
    return int(m_rowIds.size()) + (m_state == State::Insert ? 1 : 0);
}

qint64 Dataset::rowIdAt(int index) const
{
    if (m_state == State::Insert) {
        if (index == m_insertIndex) return -1;
        if (index > m_insertIndex) --index;
    }
    return m_rowIds.at(index);
}

qint64 Dataset::rowId() const
{
    if (!isOpen() || m_index < 0 || m_state == State::Insert) return -1;
    return rowIdAt(m_index);
}

// ---- order, filter and row ids ----

void Dataset::parseSortAndFilter()
{
    m_sortColumns.clear();
    const QStringList parts = m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        bool descending = false;
        if (words.size() == 2 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (words.size() != 1 &&
                 !(words.size() == 2 && words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0))
            throw Error(QStringLiteral("Неверный порядок сортировки таблицы %1: \"%2\"")
                            .arg(describeTable(), m_sort));
        m_sortColumns.append({columnIndex(words[0]), descending});
    }
    if (!m_filterField.isEmpty()) columnIndex(m_filterField);
}

QString Dataset::orderClause() const
{
    QStringList terms;
    for (const auto& [column, descending] : m_sortColumns)
        terms << quoted(m_columns.at(column).name) +
                     (descending ? QLatin1String(" DESC") : QLatin1String(""));
    terms << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
}

QString Dataset::whereClause() const
{
    if (m_filterField.isEmpty()) return {};
    const QString column = quoted(m_columns.at(columnIndex(m_filterField)).name);
    if (normalised(m_filterValue).isNull())
        return QStringLiteral(" WHERE (%1 IS NULL OR %1 = '')").arg(column);
    // BINARY keeps text comparison exact even on a column declared with NOCASE.
    return QStringLiteral(" WHERE %1 = ?1 COLLATE BINARY").arg(column);
}

void Dataset::reloadRowIds(qint64 keepRowId)
{
    Statement select(m_db,
                     QStringLiteral("SELECT rowid FROM ") + quotedTable() + whereClause() + orderClause());
    if (!select.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
    if (!m_filterField.isEmpty() && !normalised(m_filterValue).isNull())
        bindValue(select.get(), 1, normalised(m_filterValue));
    QVector<qint64> ids;
    ids.reserve(m_rowIds.size());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(select.get(), 0));
    if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать записи"));

    const int oldIndex = m_index;
    m_rowIds = std::move(ids);
    m_rowCache.clear();
    const auto found =
        keepRowId < 0 ? m_rowIds.cend() : std::find(m_rowIds.cbegin(), m_rowIds.cend(), keepRowId);
    if (found != m_rowIds.cend())
        m_index = int(found - m_rowIds.cbegin());
    else if (m_rowIds.isEmpty())
        m_index = -1;
    else
        m_index = std::clamp(oldIndex, 0, int(m_rowIds.size()) - 1);
    if (m_rowIds.isEmpty()) m_bof = m_eof = true;
}

// ---- reading ----

QVector<QVariant> Dataset::fetchRow(qint64 rowId) const
{
    if (!m_fetchStatement) {
        QStringList names;
        for (const Column& c : m_columns)
            names << quoted(c.name);
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                   .arg(names.join(QLatin1String(", ")), quotedTable())
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_fetchStatement, nullptr) !=
            SQLITE_OK) {
            m_fetchStatement = nullptr;
            throwSqlite(QStringLiteral("Не удалось прочитать запись"));
        }
    }
    sqlite3_stmt* stmt = m_fetchStatement;
    sqlite3_bind_int64(stmt, 1, rowId);
    QVector<QVariant> values(m_columns.size());
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = columnValue(stmt, i);
    } else if (rc != SQLITE_DONE) {
        // The reason is taken before the reset, which would leave the statement ready but
        // the message of its own.
        const QString reason = sqliteReason(m_db);
        sqlite3_reset(stmt);
        throw Error(QStringLiteral("Не удалось прочитать запись таблицы %1 (%2): %3.")
                        .arg(describeTable(), QFileInfo(m_file).absoluteFilePath(), reason));
    }
    // A row another program deleted since the ids were read shows as blank until refresh.
    sqlite3_reset(stmt);
    return values;
}

const QVector<QVariant>& Dataset::currentValues() const
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) return m_pending;
    if (m_index < 0) {
        // An empty table reads as one row of blanks, as the desktop table components did:
        // a fresh register has no saved page, which is not an error. Typed reads still
        // throw the blank-field error.
        m_emptyRow = QVector<QVariant>(m_columns.size());
        return m_emptyRow;
    }
    const qint64 id = m_rowIds.at(m_index);
    if (id != m_cachedRowId) {
        m_cachedValues = fetchRow(id);
        m_cachedRowId = id;
    }
    return m_cachedValues;
}

QVariant Dataset::value(const QString& field) const
{
    requireOpen();
    const int column = columnIndex(field);
    return currentValues().at(column);
}

QVariant Dataset::valueAt(int index, const QString& field) const
{
    requireOpen();
    const int column = columnIndex(field);
    if (index < 0 || index >= recordCount())
        throw Error(QStringLiteral("Нет записи %1 в таблице %2.").arg(index + 1).arg(describeTable()));
    if (index == m_index) return currentValues().at(column);
    const qint64 id = rowIdAt(index);
    auto it = m_rowCache.constFind(id);
    if (it == m_rowCache.constEnd()) {
        if (m_rowCache.size() >= RowCacheLimit) m_rowCache.clear();
        it = m_rowCache.insert(id, fetchRow(id));
    }
    return it.value().at(column);
}

qint64 Dataset::asInteger(const QString& field) const
{
    const QVariant v = value(field);
    // Messages name the field as the table spells it, whatever case the caller used.
    const QString& name = m_columns.at(columnIndex(field)).name;
    if (v.isNull())
        throw Error(
            QStringLiteral("Поле \"%1\" таблицы %2 пусто: нужно целое число.").arg(name, describeTable()));
    if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
    double d = 0;
    if (v.typeId() == QMetaType::Double)
        d = v.toDouble();
    else if (!parseNumber(v.toString(), &d))
        throw Error(QStringLiteral("Поле \"%1\" таблицы %2 содержит \"%3\": это не целое число.")
                        .arg(name, describeTable(), v.toString()));
    // rint rounds in the default mode, to nearest with halves to the even neighbour.
    const double r = std::rint(d);
    if (!(r >= -9.2e18 && r <= 9.2e18))
        throw Error(QStringLiteral("Поле \"%1\" таблицы %2: число %3 слишком велико для целого.")
                        .arg(name, describeTable(), formatGeneral(d)));
    return qint64(r);
}

double Dataset::asFloat(const QString& field) const
{
    const QVariant v = value(field);
    const QString& name = m_columns.at(columnIndex(field)).name;
    if (v.isNull())
        throw Error(QStringLiteral("Поле \"%1\" таблицы %2 пусто: нужно число.").arg(name, describeTable()));
    if (isNumber(v)) return v.toDouble();
    double d = 0;
    if (!parseNumber(v.toString(), &d))
        throw Error(QStringLiteral("Поле \"%1\" таблицы %2 содержит \"%3\": это не число.")
                        .arg(name, describeTable(), v.toString()));
    return d;
}

QString Dataset::asString(const QString& field) const
{
    const QVariant v = value(field);
    const QString& name = m_columns.at(columnIndex(field)).name;
    if (v.isNull())
        throw Error(QStringLiteral("Поле \"%1\" таблицы %2 пусто: нужен текст.").arg(name, describeTable()));
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return formatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// ---- navigation ----

void Dataset::leaveRow()
{
    if (m_state == State::Edit || m_state == State::Insert) post();
}

void Dataset::setCurrent(int index)
{
    const int count = recordCount();
    const int target = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (target == m_index) return;
    m_index = target;
    Q_EMIT currentChanged();
}

void Dataset::finishMove(int index, bool bof, bool eof)
{
    // The flags are set before the signal so a handler sees where the cursor stands.
    const int count = recordCount();
    const int target = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    m_bof = bof || count == 0;
    m_eof = eof || count == 0;
    setCurrent(target);
}

void Dataset::first()
{
    requireOpen();
    leaveRow();
    finishMove(0, true, false);
}

void Dataset::last()
{
    requireOpen();
    leaveRow();
    finishMove(recordCount() - 1, false, true);
}

void Dataset::next()
{
    requireOpen();
    leaveRow();
    if (m_index < recordCount() - 1)
        finishMove(m_index + 1, false, false);
    else
        finishMove(m_index, false, true);
}

void Dataset::prior()
{
    requireOpen();
    leaveRow();
    if (m_index > 0)
        finishMove(m_index - 1, false, false);
    else
        finishMove(m_index, true, false);
}

void Dataset::moveTo(int index)
{
    requireOpen();
    leaveRow();
    finishMove(index, false, false);
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    requireOpen();
    const int column = columnIndex(field);
    leaveRow();
    if (m_rowIds.isEmpty()) return false;

    // The search runs in SQLite over the same filter and order as the row ids, so the
    // first match in SQL order is the first match in the dataset's order.
    const QString name = quoted(m_columns.at(column).name);
    const QVariant key = normalised(value);
    QString condition = key.isNull() ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name)
                                     : QStringLiteral("%1 = ?2 COLLATE BINARY").arg(name);
    QString where = whereClause();
    where =
        where.isEmpty() ? QStringLiteral(" WHERE ") + condition : where + QStringLiteral(" AND ") + condition;
    Statement find(m_db, QStringLiteral("SELECT rowid FROM ") + quotedTable() + where + orderClause() +
                             QStringLiteral(" LIMIT 1"));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    if (!m_filterField.isEmpty() && !normalised(m_filterValue).isNull())
        bindValue(find.get(), 1, normalised(m_filterValue));
    if (!key.isNull()) bindValue(find.get(), 2, key);
    const int rc = sqlite3_step(find.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    const qint64 id = sqlite3_column_int64(find.get(), 0);

    auto at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
    if (at == m_rowIds.cend()) {
        // Another program added the row since the ids were read: read them again.
        const qint64 current = rowId();
        reloadRowIds(current);
        Q_EMIT rowsChanged();
        at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
        if (at == m_rowIds.cend()) return false;
    }
    finishMove(int(at - m_rowIds.cbegin()), false, false);
    return true;
}

bool Dataset::moveToRowId(qint64 id)
{
    requireOpen();
    leaveRow();
    auto at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
    if (at == m_rowIds.cend()) {
        reloadRowIds(rowId());
        Q_EMIT rowsChanged();
        at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
        if (at == m_rowIds.cend()) return false;
    }
    finishMove(int(at - m_rowIds.cbegin()), false, false);
    return true;
}

// ---- writing ----

void Dataset::edit()
{
    requireOpen();
    if (m_state != State::Browse) return;
    // Editing a table without rows starts a new one, as the desktop table components did.
    if (m_rowIds.isEmpty()) {
        append();
        return;
    }
    m_pending = currentValues();
    m_modified = QVector<bool>(m_columns.size(), false);
    setState(State::Edit);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    requireOpen();
    const int column = columnIndex(field);
    if (m_state == State::Browse) edit();
    m_pending[column] = normalised(value);
    m_modified[column] = true;
    Q_EMIT valuesChanged();
}

void Dataset::insert()
{
    requireOpen();
    leaveRow();
    m_indexBeforeInsert = m_index;
    m_insertIndex = std::max(m_index, 0);
    m_pending = QVector<QVariant>(m_columns.size());
    m_modified = QVector<bool>(m_columns.size(), false);
    m_index = m_insertIndex;
    m_bof = m_eof = false;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::append()
{
    requireOpen();
    leaveRow();
    m_indexBeforeInsert = m_index;
    m_insertIndex = int(m_rowIds.size());
    m_pending = QVector<QVariant>(m_columns.size());
    m_modified = QVector<bool>(m_columns.size(), false);
    m_index = m_insertIndex;
    m_bof = false;
    m_eof = true;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::post()
{
    requireOpen();
    if (m_state == State::Browse) return;

    QStringList names;
    QVector<QVariant> values;
    // A change to a sort or filter field can move the row or take it out of the dataset.
    bool movesRow = false;
    const int filterColumn = m_filterField.isEmpty() ? -1 : columnIndex(m_filterField);
    for (int i = 0; i < m_columns.size(); ++i) {
        // An insert writes only the fields given, so the table's defaults and its
        // AUTOINCREMENT key fill the rest.
        const bool write = m_state == State::Insert ? !m_pending[i].isNull() || m_modified[i] : m_modified[i];
        if (!write) continue;
        names << quoted(m_columns[i].name);
        values << m_pending[i];
        movesRow = movesRow || i == filterColumn;
        for (const auto& sortColumn : std::as_const(m_sortColumns))
            movesRow = movesRow || sortColumn.first == i;
    }

    const bool inserting = m_state == State::Insert;
    if (!inserting && names.isEmpty()) {
        m_pending.clear();
        m_modified.clear();
        setState(State::Browse);
        return;
    }

    QString sql;
    if (inserting) {
        QStringList params;
        for (int i = 0; i < names.size(); ++i)
            params << QStringLiteral("?%1").arg(i + 1);
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable())
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quotedTable(), names.join(QLatin1String(", ")),
                                         params.join(QLatin1String(", ")));
    } else {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(quotedTable(), sets.join(QLatin1String(", ")))
                  .arg(names.size() + 1);
    }

    // One transaction per post: the row is stored whole or not at all. IMMEDIATE takes the
    // write lock at once, so a file held by another program fails here, before any change.
    const QString failure = QStringLiteral("Не удалось сохранить запись");
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) throwSqlite(failure);
    qint64 newRowId = -1;
    int changes = 0;
    {
        Statement write(m_db, sql);
        bool ok = write.ok();
        if (ok) {
            for (int i = 0; i < values.size(); ++i)
                bindValue(write.get(), i + 1, values[i]);
            if (!inserting) sqlite3_bind_int64(write.get(), int(values.size()) + 1, rowIdAt(m_index));
            ok = sqlite3_step(write.get()) == SQLITE_DONE;
        }
        if (ok) {
            newRowId = sqlite3_last_insert_rowid(m_db);
            changes = sqlite3_changes(m_db);
            ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (!ok) {
            // Keep SQLite's reason before the rollback replaces it.
            const QString reason = sqliteReason(m_db);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw Error(QStringLiteral("%1 таблицы %2 (%3): %4.")
                            .arg(failure, describeTable(), QFileInfo(m_file).absoluteFilePath(), reason));
        }
    }
    if (!inserting && changes == 0)
        throw Error(
            QStringLiteral("Не удалось сохранить запись таблицы %1 (%2): запись удалена другой программой.")
                .arg(describeTable(), QFileInfo(m_file).absoluteFilePath()));

    const qint64 keep = inserting ? newRowId : rowIdAt(m_index);
    const int insertIndex = m_insertIndex;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse; // signalled below, once the row ids are right again
    dropCaches();
    if (inserting) {
        m_index = insertIndex; // nearest place should the filter leave the new row out
        if (m_sortColumns.isEmpty() && m_filterField.isEmpty() &&
            (m_rowIds.isEmpty() || keep > m_rowIds.last())) {
            // Table order is rowid order, and a new rowid is normally the largest: no need
            // to read a million ids again.
            m_rowIds.append(keep);
            m_index = int(m_rowIds.size()) - 1;
        } else {
            reloadRowIds(keep);
        }
    } else if (movesRow) {
        reloadRowIds(keep);
    }
    Q_EMIT stateChanged(m_state);
    if (inserting || movesRow) Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::cancel()
{
    requireOpen();
    if (m_state == State::Browse) return;
    const bool inserting = m_state == State::Insert;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse;
    if (inserting) {
        m_index = m_rowIds.isEmpty() ? -1 : std::clamp(m_indexBeforeInsert, 0, int(m_rowIds.size()) - 1);
        if (m_rowIds.isEmpty()) m_bof = m_eof = true;
    }
    Q_EMIT stateChanged(m_state);
    if (inserting) Q_EMIT rowsChanged();
    Q_EMIT valuesChanged();
    Q_EMIT currentChanged();
}

void Dataset::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_index < 0) throw Error(QStringLiteral("Таблица %1 пуста: удалять нечего.").arg(describeTable()));
    const qint64 id = m_rowIds.at(m_index);

    const QString failure = QStringLiteral("Не удалось удалить запись");
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) throwSqlite(failure);
    {
        Statement del(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quotedTable()));
        bool ok = del.ok();
        if (ok) {
            sqlite3_bind_int64(del.get(), 1, id);
            ok = sqlite3_step(del.get()) == SQLITE_DONE;
        }
        if (ok) ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            const QString reason = sqliteReason(m_db);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw Error(QStringLiteral("%1 таблицы %2 (%3): %4.")
                            .arg(failure, describeTable(), QFileInfo(m_file).absoluteFilePath(), reason));
        }
    }

    // A row being edited is dropped with its pending values.
    const bool wasEditing = m_state == State::Edit;
    m_pending.clear();
    m_modified.clear();
    m_state = State::Browse;
    dropCaches();
    m_rowIds.removeAt(m_index);
    if (m_rowIds.isEmpty()) {
        m_index = -1;
        m_bof = m_eof = true;
    } else {
        m_index = std::min(m_index, int(m_rowIds.size()) - 1);
        m_bof = m_eof = false;
    }
    if (wasEditing) Q_EMIT stateChanged(m_state);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::refresh()
{
    requireOpen();
    leaveRow();
    dropCaches();
    reloadRowIds(rowId());
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::setSort(const QString& fields)
{
    if (!isOpen()) {
        m_sort = fields;
        return;
    }
    leaveRow(); // stored under the order it was edited in
    const QString old = m_sort;
    m_sort = fields;
    try {
        parseSortAndFilter();
    } catch (...) {
        m_sort = old;
        parseSortAndFilter();
        throw;
    }
    const qint64 keep = rowId();
    reloadRowIds(keep);
    Q_EMIT rowsChanged();
    if (rowId() != keep) Q_EMIT currentChanged();
}

void Dataset::setFilter(const QString& field, const QVariant& value)
{
    if (!isOpen()) {
        m_filterField = field;
        m_filterValue = value;
        return;
    }
    if (!field.isEmpty()) columnIndex(field);
    leaveRow();
    const qint64 keep = rowId();
    m_filterField = field;
    m_filterValue = value;
    reloadRowIds(keep);
    Q_EMIT rowsChanged();
    if (rowId() != keep) {
        m_bof = m_eof = m_rowIds.isEmpty();
        Q_EMIT currentChanged();
    }
}

} // namespace plat
