#include "data/dataset.h"

#include "app/error.h"
#include "data/sqliteerror.h"
#include "text/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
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

} // namespace

struct Dataset::OrderKey
{
    std::vector<sqlite3_value*> values; // the row's sort fields, as stored
    qint64 rowId = -1;
    OrderKey() = default;
    OrderKey(const OrderKey&) = delete;
    OrderKey& operator=(const OrderKey&) = delete;
    ~OrderKey()
    {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
    }
};

// One disjoint piece of "the rows before (or after) a row": a condition on the sort
// fields whose parameters are the row's sort values (by index) or its rowid (-1).
struct Dataset::OrderPart
{
    QString condition;
    QVector<int> binds;
};

struct Dataset::Lookup
{
    LookupField field;
    // Key (as keyText) to the result, read whole from the lookup dataset on first use and
    // read again after that dataset's rows or values change.
    QHash<QString, QString> results;
    bool loaded = false;
};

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
        resetStoredRows();
        m_index = -1;
        reloadRowIds(-1);
    } catch (...) {
        releaseConnection();
        m_columns.clear();
        m_columnByLowerName.clear();
        resetStoredRows();
        m_index = -1;
        throw;
    }

    dropCaches();
    m_index = storedRows() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = storedRows() == 0;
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
    resetStoredRows();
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
    return m_columnByLowerName.contains(name.toLower()) || lookupField(name);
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
    if (!m_columnByLowerName.contains(field.toLower()) && lookupField(field)) return QStringLiteral("TEXT");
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
    return storedRows() + (m_state == State::Insert ? 1 : 0);
}

qint64 Dataset::rowIdAt(int index) const
{
    if (m_state == State::Insert) {
        if (index == m_insertIndex) return -1;
        if (index > m_insertIndex) --index;
    }
    return storedId(index);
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
    m_sortSources.clear();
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
        const int source = columnIndex(words[0]);
        const QString key = m_sortKeys.value(m_columns.at(source).name.toLower());
        m_sortColumns.append({key.isEmpty() ? source : columnIndex(key), descending});
        m_sortSources.append(source);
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

void Dataset::reloadRowIds(qint64 keepRowId, bool recount)
{
    const int oldIndex = m_index;
    const QVariant filterValue = normalised(m_filterValue);
    const bool bindFilter = !m_filterField.isEmpty() && !filterValue.isNull();

    // The count decides how the view is read: whole (a snapshot, as small tables always
    // were) or by pages. A new sort does not change it.
    qint64 count = m_pagedCount;
    if (recount || !m_paged) {
        Statement counter(m_db, QStringLiteral("SELECT count(*) FROM ") + quotedTable() + whereClause());
        if (!counter.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        if (bindFilter) bindValue(counter.get(), 1, filterValue);
        if (sqlite3_step(counter.get()) != SQLITE_ROW)
            throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        count = sqlite3_column_int64(counter.get(), 0);
    }
    m_rowCache.clear();
    m_runs.clear();
    m_dataVersion = dataVersion();

    if (count > m_wholeReadLimit) {
        m_paged = true;
        m_rowIds.clear();
        m_pagedCount = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
        int found = -1;
        if (keepRowId >= 0 && inView(keepRowId)) {
            if (const auto key = orderKeyOf(keepRowId)) {
                const qint64 before = countBefore(*key, m_pagedCount);
                if (before < m_pagedCount) {
                    found = int(before);
                    primeAround(found, *key);
                }
            }
        }
        m_index = found >= 0 ? found : std::clamp(oldIndex, 0, m_pagedCount - 1);
        return;
    }

    Statement select(m_db,
                     QStringLiteral("SELECT rowid FROM ") + quotedTable() + whereClause() + orderClause());
    if (!select.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
    if (bindFilter) bindValue(select.get(), 1, filterValue);
    QVector<qint64> ids;
    ids.reserve(int(count));
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(select.get(), 0));
    if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать записи"));

    m_paged = false;
    m_pagedCount = 0;
    m_rowIds = std::move(ids);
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
    const qint64 id = storedId(m_index);
    if (id != m_cachedRowId) {
        m_cachedValues = fetchRow(id);
        m_cachedRowId = id;
    }
    return m_cachedValues;
}

QVariant Dataset::value(const QString& field) const
{
    requireOpen();
    if (!m_lookups.empty() && !m_columnByLowerName.contains(field.toLower())) {
        for (const auto& lookup : m_lookups) {
            if (lookup->field.name.compare(field, Qt::CaseInsensitive) == 0)
                return lookupValue(*lookup, value(lookup->field.keyField));
        }
    }
    const int column = columnIndex(field);
    return currentValues().at(column);
}

QVariant Dataset::valueAt(int index, const QString& field) const
{
    requireOpen();
    if (!m_lookups.empty() && !m_columnByLowerName.contains(field.toLower())) {
        for (const auto& lookup : m_lookups) {
            if (lookup->field.name.compare(field, Qt::CaseInsensitive) == 0)
                return lookupValue(*lookup, valueAt(index, lookup->field.keyField));
        }
    }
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
    if (m_state == State::Insert && m_discardUntouchedInserts && !isModified()) {
        cancel();
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert) return;
    try {
        post();
    } catch (const Error& e) {
        // Without a way out, every later command would try the same store again and fail.
        if (!m_refusedStoreHandler || !m_refusedStoreHandler(e.message())) throw;
        dropCaches();
        cancel();
    }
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
    followOtherWriters();
    if (storedRows() == 0) return false;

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
    return moveToRowId(id);
}

bool Dataset::moveToRowId(qint64 id)
{
    requireOpen();
    leaveRow();
    followOtherWriters();
    int at = indexOfStored(id);
    if (at < 0) {
        // Another program may have added it since the ids were read.
        reloadRowIds(rowId());
        Q_EMIT rowsChanged();
        at = indexOfStored(id);
        if (at < 0) return false;
    }
    finishMove(at, false, false);
    return true;
}

// ---- writing ----

void Dataset::edit()
{
    requireOpen();
    if (m_state != State::Browse) return;
    // Editing a table without rows starts a new one, as the desktop table components did.
    if (storedRows() == 0) {
        append();
        return;
    }
    m_pending = currentValues();
    m_original = m_pending;
    m_modified = QVector<bool>(m_columns.size(), false);
    setState(State::Edit);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    requireOpen();
    if (!m_columnByLowerName.contains(field.toLower())) {
        if (const LookupField* lookup = lookupField(field)) {
            setValue(lookup->keyField, lookupKeyOf(*lookup, value));
            return;
        }
    }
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
    m_insertIndex = storedRows();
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
        movesRow = movesRow || i == filterColumn || m_sortSources.contains(i);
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
    if (!inserting && m_conflictHandler) {
        QVector<Conflict> conflicts;
        try {
            conflicts = conflictsWithStored();
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (!conflicts.isEmpty()) {
            // Nobody is asked while the file is held for writing.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!m_conflictHandler(conflicts)) {
                dropCaches();
                cancel();
                return;
            }
            // Theirs is now what was read: another change in the meantime is asked about again.
            for (const Conflict& c : std::as_const(conflicts))
                m_original[columnIndex(c.field)] = c.theirs;
            post();
            return;
        }
    }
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
    if (m_paged && (inserting || movesRow) && dataVersion() == m_dataVersion) {
        // A large view is not read again: the row leaves its place and takes its new one,
        // found by counting, and the rows between shift by one.
        const int fallback = inserting ? insertIndex : m_index;
        if (!inserting) removeStoredAt(m_index);
        std::unique_ptr<OrderKey> key;
        if (inView(keep)) key = orderKeyOf(keep);
        if (key) {
            const qint64 before = countBefore(*key, qint64(m_pagedCount) + 1);
            insertStoredAt(int(before), keep);
            m_index = int(before);
        } else {
            m_index = m_pagedCount == 0 ? -1 : std::clamp(fallback, 0, m_pagedCount - 1);
            if (m_pagedCount == 0) m_bof = m_eof = true;
        }
    } else if (inserting) {
        m_index = insertIndex; // nearest place should the filter leave the new row out
        if (!m_paged && m_sortColumns.isEmpty() && m_filterField.isEmpty() &&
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

QVector<Dataset::Conflict> Dataset::conflictsWithStored() const
{
    QVector<Conflict> conflicts;
    const qint64 id = rowIdAt(m_index);
    Statement read(m_db, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(quotedTable()));
    if (!read.ok()) throwSqlite(QStringLiteral("Не удалось прочитать запись"));
    sqlite3_bind_int64(read.get(), 1, id);
    const int rc = sqlite3_step(read.get());
    if (rc == SQLITE_DONE) return conflicts; // deleted: post() says so
    if (rc != SQLITE_ROW) throwSqlite(QStringLiteral("Не удалось прочитать запись"));
    // Compared in the form they are stored in, so a date set as a date equals its text.
    const auto same = [](const QVariant& a, const QVariant& b) {
        const QVariant x = normalised(a), y = normalised(b);
        if (x.isNull() || y.isNull()) return x.isNull() && y.isNull();
        return x.toString() == y.toString();
    };
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_modified.value(i) || i >= m_original.size()) continue;
        const QVariant stored = columnValue(read.get(), i);
        if (!same(stored, m_original[i]) && !same(stored, m_pending[i]))
            conflicts.append({m_columns[i].name, m_original[i], stored, m_pending[i]});
    }
    return conflicts;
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
        const int rows = storedRows();
        m_index = rows == 0 ? -1 : std::clamp(m_indexBeforeInsert, 0, rows - 1);
        if (rows == 0) m_bof = m_eof = true;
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
    const qint64 id = storedId(m_index);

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
    removeStoredAt(m_index);
    if (storedRows() == 0) {
        m_index = -1;
        m_bof = m_eof = true;
    } else {
        m_index = std::min(m_index, storedRows() - 1);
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
    // Taken before the order changes: a paged view reads ids in its current order.
    const qint64 keep = rowId();
    const QString old = m_sort;
    m_sort = fields;
    try {
        parseSortAndFilter();
    } catch (...) {
        m_sort = old;
        parseSortAndFilter();
        throw;
    }
    reloadRowIds(keep, false); // the same rows in another order: their count stands
    Q_EMIT rowsChanged();
    if (rowId() != keep) Q_EMIT currentChanged();
}

void Dataset::setSortKey(const QString& field, const QString& keyColumn)
{
    const QString name = field.toLower();
    const QString old = m_sortKeys.value(name);
    auto put = [&](const QString& key) {
        if (key.isEmpty())
            m_sortKeys.remove(name);
        else
            m_sortKeys.insert(name, key);
    };
    put(keyColumn);
    if (!isOpen() || m_sort.isEmpty()) return;
    try {
        setSort(m_sort);
    } catch (...) {
        put(old);
        parseSortAndFilter();
        throw;
    }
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
        m_bof = m_eof = storedRows() == 0;
        Q_EMIT currentChanged();
    }
}

// ---- modification flags and lookup fields ----

bool Dataset::isModified() const
{
    if (m_state != State::Edit && m_state != State::Insert) return false;
    return std::any_of(m_modified.cbegin(), m_modified.cend(), [](bool changed) { return changed; });
}

void Dataset::addLookupField(const LookupField& field)
{
    if (field.name.isEmpty() || field.keyField.isEmpty() || !field.lookupDataset)
        throw Error(QStringLiteral("Поле подстановки таблицы %1 задано не полностью.").arg(describeTable()));
    auto lookup = std::make_unique<Lookup>();
    lookup->field = field;
    Lookup* entry = lookup.get();
    const auto forget = [entry] {
        entry->loaded = false;
        entry->results.clear();
    };
    connect(field.lookupDataset, &Dataset::rowsChanged, this, forget);
    connect(field.lookupDataset, &Dataset::stateChanged, this, forget);
    connect(field.lookupDataset, &Dataset::valuesChanged, this, forget);
    connect(field.lookupDataset, &QObject::destroyed, this, [entry, forget] {
        entry->field.lookupDataset = nullptr;
        forget();
    });
    m_lookups.push_back(std::move(lookup));
}

const Dataset::LookupField* Dataset::lookupField(const QString& name) const
{
    for (const auto& lookup : m_lookups) {
        if (lookup->field.name.compare(name, Qt::CaseInsensitive) == 0) return &lookup->field;
    }
    return nullptr;
}

QString Dataset::keyText(const QVariant& key)
{
    const QVariant v = normalised(key);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    const QString text = v.toString();
    bool whole = false;
    const qint64 n = text.trimmed().toLongLong(&whole);
    return whole ? QString::number(n) : text;
}

namespace {

QString resultText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return formatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

} // namespace

QVariant Dataset::lookupValue(const Lookup& lookup, const QVariant& key) const
{
    const Dataset* list = lookup.field.lookupDataset;
    const QString wanted = keyText(key);
    if (wanted.isEmpty() || !list || !list->isOpen()) return {};
    if (!lookup.loaded) {
        auto& entry = const_cast<Lookup&>(lookup);
        entry.results.clear();
        const int rows = list->recordCount();
        for (int i = 0; i < rows; ++i) {
            const QString k = keyText(list->valueAt(i, lookup.field.lookupKeyField));
            if (k.isEmpty() || entry.results.contains(k)) continue; // the first row with a key wins
            QString result = resultText(list->valueAt(i, lookup.field.lookupResultField));
            if (lookup.field.size > 0) result.truncate(lookup.field.size);
            entry.results.insert(k, result);
        }
        entry.loaded = true;
    }
    const auto it = lookup.results.constFind(wanted);
    if (it == lookup.results.constEnd() || it->isEmpty()) return {};
    return *it;
}

QVariant Dataset::lookupKeyOf(const LookupField& field, const QVariant& result) const
{
    const QVariant wanted = normalised(result);
    if (wanted.isNull()) return {};
    const Dataset* list = field.lookupDataset;
    if (list && list->isOpen()) {
        const QString text = resultText(wanted);
        const int rows = list->recordCount();
        for (int i = 0; i < rows; ++i) {
            if (resultText(list->valueAt(i, field.lookupResultField)) == text)
                return list->valueAt(i, field.lookupKeyField);
        }
    }
    throw Error(
        QStringLiteral("Значения \"%1\" нет в таблице %2: поле \"%3\" таблицы %4 не изменено.")
            .arg(resultText(wanted), list ? list->describeTable() : QString(), field.name, describeTable()));
}

// ---- locating with letter case ignored ----

namespace {

bool hasCasedLetter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.toLower() != c.toUpper(); });
}

// The highest code point: any text that begins with a prefix sorts below the prefix
// followed by it, in SQLite's byte order of UTF-8.
const QString PrefixEnd = QString::fromUcs4(U"\U0010FFFF");

} // namespace

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const QVariant key = normalised(value);
    // Without a letter to fold, ignoring case changes nothing: the exact search it is.
    if (!options.testFlag(LocateOption::CaseInsensitive) || key.typeId() != QMetaType::QString ||
        !hasCasedLetter(key.toString()))
        return locate(field, value);
    requireOpen();
    const int column = columnIndex(field);
    leaveRow();
    followOtherWriters();
    if (storedRows() == 0) return false;
    const qint64 id = firstInOrder(caselessMatches(column, key.toString(), true));
    return id >= 0 && moveToRowId(id);
}

bool Dataset::containsValue(const QString& field, const QVariant& value, LocateOptions options) const
{
    requireOpen();
    const int column = columnIndex(field);
    const QVariant key = normalised(value);
    if (options.testFlag(LocateOption::CaseInsensitive) && key.typeId() == QMetaType::QString &&
        hasCasedLetter(key.toString()))
        return !caselessMatches(column, key.toString(), false).isEmpty();
    const QString name = quoted(m_columns.at(column).name);
    const QString condition = key.isNull() ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name)
                                           : QStringLiteral("%1 = ?1 COLLATE BINARY").arg(name);
    Statement find(m_db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(quotedTable(), condition));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    if (!key.isNull()) bindValue(find.get(), 1, key);
    const int rc = sqlite3_step(find.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    return rc == SQLITE_ROW;
}

QVector<qint64> Dataset::caselessMatches(int column, const QString& text, bool withinFilter) const
{
    // SQLite folds only ASCII letters, so the field's ordinary index is searched once per
    // spelling of the text's first letters ("аСП", "Асп", ...; at most 32), each a narrow
    // range, and every row found is compared with the case folded here. Another program's
    // rows need no extra column or collation for this.
    QStringList prefixes{QString()};
    int expanded = 0;
    for (const QChar c : text) {
        if (c.isSurrogate()) break;
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        const int spellings = lower == upper ? 1 : (c != lower && c != upper ? 3 : 2);
        if (prefixes.size() * spellings > 32) break;
        QStringList longer;
        for (const QString& p : std::as_const(prefixes)) {
            longer << p + lower;
            if (upper != lower) longer << p + upper;
            if (c != lower && c != upper) longer << p + c;
        }
        prefixes = longer;
        ++expanded;
    }
    const bool whole = expanded == text.size();

    const QString name = quoted(m_columns.at(column).name);
    const QVariant filterValue = normalised(m_filterValue);
    const bool filtered = withinFilter && !m_filterField.isEmpty();
    QString where = filtered ? whereClause() + QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    where += whole ? QStringLiteral("%1 = ?2 COLLATE BINARY").arg(name)
                   : QStringLiteral("%1 >= ?2 AND %1 < ?3").arg(name);
    Statement find(m_db, QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(name, quotedTable(), where));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    QVector<qint64> ids;
    for (const QString& prefix : std::as_const(prefixes)) {
        sqlite3_reset(find.get());
        if (filtered && !filterValue.isNull()) bindValue(find.get(), 1, filterValue);
        bindValue(find.get(), 2, prefix);
        if (!whole) bindValue(find.get(), 3, prefix + PrefixEnd);
        int rc;
        while ((rc = sqlite3_step(find.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(find.get(), 1) != SQLITE_TEXT) continue;
            const QVariant stored = columnValue(find.get(), 1);
            if (QString::compare(stored.toString(), text, Qt::CaseInsensitive) == 0)
                ids.append(sqlite3_column_int64(find.get(), 0));
        }
        if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    }
    return ids;
}

qint64 Dataset::firstInOrder(const QVector<qint64>& ids) const
{
    if (ids.isEmpty()) return -1;
    if (ids.size() == 1) return ids.first();
    // The dataset's order decides among several matches; a few hundred ids per query.
    constexpr int Chunk = 400;
    QVector<qint64> winners;
    for (int from = 0; from < ids.size(); from += Chunk) {
        const int n = std::min<int>(Chunk, int(ids.size()) - from);
        QStringList marks;
        for (int i = 0; i < n; ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        Statement first(m_db, QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2)%3 LIMIT 1")
                                  .arg(quotedTable(), marks.join(QLatin1Char(',')), orderClause()));
        if (!first.ok()) throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
        for (int i = 0; i < n; ++i)
            sqlite3_bind_int64(first.get(), i + 1, ids.at(from + i));
        const int rc = sqlite3_step(first.get());
        if (rc == SQLITE_ROW)
            winners.append(sqlite3_column_int64(first.get(), 0));
        else if (rc != SQLITE_DONE)
            throwSqlite(QStringLiteral("Не удалось выполнить поиск"));
    }
    if (winners.size() <= 1) return winners.isEmpty() ? -1 : winners.first();
    return firstInOrder(winners);
}

// ---- large tables: row ids read by pages ----
//
// A paged view knows its row count and keeps runs of consecutive row ids it has read
// (a few thousand ids at most). Rows next to a run are found from the run's edge row
// through the sort field's index (the rows after or before it in the order); rows far
// from every run by their offset from the nearer end. The position of a row (after a
// search, a post or a new sort) is the count of rows before it in the order, which the
// same index answers; a row added, moved or removed shifts the runs instead of throwing
// them away.

namespace {

// Conditions carry unnumbered parameter marks; they are numbered when a statement is
// made of them, after the filter's ?1.
const QChar Mark(0x01);

QString numbered(const QString& condition, int* next)
{
    QString text;
    text.reserve(condition.size() + 8);
    for (const QChar c : condition) {
        if (c == Mark)
            text += QStringLiteral("?%1").arg((*next)++);
        else
            text += c;
    }
    return text;
}

// At most this many row ids are kept in runs; beyond it the runs start afresh.
constexpr int RunLimit = 16384;

} // namespace

int Dataset::storedRows() const
{
    return m_paged ? m_pagedCount : int(m_rowIds.size());
}

qint64 Dataset::storedId(int index) const
{
    if (!m_paged) return m_rowIds.at(index);
    if (index < 0 || index >= m_pagedCount) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = m_runs.upperBound(index);
        if (it != m_runs.cbegin()) {
            --it;
            if (index < it.key() + it->size()) return it->at(index - it.key());
        }
        if (attempt == 0) loadAround(index);
    }
    // Rows another program deleted since the count show blank until refresh.
    return -1;
}

int Dataset::indexOfStored(qint64 id)
{
    if (!m_paged) {
        const auto at = std::find(m_rowIds.cbegin(), m_rowIds.cend(), id);
        return at == m_rowIds.cend() ? -1 : int(at - m_rowIds.cbegin());
    }
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const qsizetype at = it->indexOf(id);
        if (at >= 0) return it.key() + int(at);
    }
    if (!inView(id)) return -1;
    const auto key = orderKeyOf(id);
    if (!key) return -1;
    const qint64 before = countBefore(*key, m_pagedCount);
    if (before < 0 || before >= m_pagedCount) return -1; // the count is out of date: the caller reads again
    primeAround(int(before), *key);
    return int(before);
}

void Dataset::removeStoredAt(int index)
{
    if (!m_paged) {
        m_rowIds.removeAt(index);
        return;
    }
    --m_pagedCount;
    QMap<int, QVector<qint64>> shifted;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const int start = it.key();
        if (index >= start && index < start + it->size()) {
            QVector<qint64> ids = *it;
            ids.removeAt(index - start);
            if (!ids.isEmpty()) shifted.insert(start, ids);
        } else {
            shifted.insert(start > index ? start - 1 : start, *it);
        }
    }
    m_runs = shifted;
    addRun(0, {}); // joins runs that now touch
}

void Dataset::insertStoredAt(int index, qint64 id)
{
    ++m_pagedCount;
    QMap<int, QVector<qint64>> shifted;
    bool placed = false;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        const int start = it.key();
        if (index > start && index < start + it->size()) {
            QVector<qint64> ids = *it;
            ids.insert(index - start, id);
            shifted.insert(start, ids);
            placed = true;
        } else {
            shifted.insert(start >= index ? start + 1 : start, *it);
        }
    }
    m_runs = shifted;
    addRun(index, placed ? QVector<qint64>() : QVector<qint64>{id});
}

void Dataset::addRun(int start, const QVector<qint64>& ids) const
{
    int total = int(ids.size());
    for (const auto& run : std::as_const(m_runs))
        total += int(run.size());
    if (total > RunLimit) m_runs.clear();
    if (!ids.isEmpty()) m_runs.insert(start, ids);
    // Runs that touch become one, so a neighbour is found from either end.
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        auto next = std::next(it);
        if (next != m_runs.end() && it.key() + it->size() >= next.key()) {
            const int overlap = int(it.key() + it->size() - next.key());
            it->append(next->mid(overlap));
            m_runs.erase(next);
        } else {
            it = next;
        }
    }
}

void Dataset::resetStoredRows()
{
    m_rowIds.clear();
    m_paged = false;
    m_pagedCount = 0;
    m_runs.clear();
    m_dataVersion = -1;
}

void Dataset::setPaging(int wholeReadLimit, int pageSize)
{
    m_wholeReadLimit = std::max(0, wholeReadLimit);
    m_pageSize = std::max(1, pageSize);
}

QString Dataset::reverseOrderClause() const
{
    QStringList terms;
    for (const auto& [column, descending] : m_sortColumns)
        terms << quoted(m_columns.at(column).name) +
                     (descending ? QLatin1String("") : QLatin1String(" DESC"));
    terms << QStringLiteral("rowid DESC");
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
}

qint64 Dataset::dataVersion() const
{
    Statement version(m_db, QStringLiteral("PRAGMA data_version"));
    if (!version.ok() || sqlite3_step(version.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(version.get(), 0);
}

void Dataset::followOtherWriters()
{
    // Runs read at different times must agree on the order: when another connection has
    // committed since the view was counted, the view is read again around our row.
    if (!m_paged || dataVersion() == m_dataVersion) return;
    const qint64 keep = rowId();
    reloadRowIds(keep);
    Q_EMIT rowsChanged();
    if (rowId() != keep) Q_EMIT currentChanged();
}

std::unique_ptr<Dataset::OrderKey> Dataset::orderKeyOf(qint64 id) const
{
    QStringList names;
    for (const auto& sortColumn : m_sortColumns)
        names << quoted(m_columns.at(sortColumn.first).name);
    names << QStringLiteral("rowid");
    Statement read(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                             .arg(names.join(QLatin1String(", ")), quotedTable()));
    if (!read.ok()) throwSqlite(QStringLiteral("Не удалось прочитать запись"));
    sqlite3_bind_int64(read.get(), 1, id);
    const int rc = sqlite3_step(read.get());
    if (rc == SQLITE_DONE) return nullptr;
    if (rc != SQLITE_ROW) throwSqlite(QStringLiteral("Не удалось прочитать запись"));
    auto key = std::make_unique<OrderKey>();
    for (int i = 0; i < m_sortColumns.size(); ++i)
        key->values.push_back(sqlite3_value_dup(sqlite3_column_value(read.get(), i)));
    key->rowId = id;
    return key;
}

QVector<Dataset::OrderPart> Dataset::orderParts(const OrderKey& key, bool after) const
{
    // Rows are ordered by the sort fields, then rowid; NULL comes first in an ascending
    // field and last in a descending one. "After the row" is the union of: equal in the
    // first k fields and later in field k, for k from the last term back to the first.
    // The pieces are disjoint and listed nearest first, so their rows, each piece in
    // order, concatenate into the order itself. Each piece is one range of an index.
    QVector<OrderPart> parts;
    const int n = int(m_sortColumns.size());
    for (int k = n; k >= 0; --k) {
        QString prefix;
        QVector<int> prefixBinds;
        for (int j = 0; j < k; ++j) {
            const QString name = quoted(m_columns.at(m_sortColumns.at(j).first).name);
            if (sqlite3_value_type(key.values.at(j)) == SQLITE_NULL) {
                prefix += name + QStringLiteral(" IS NULL AND ");
            } else {
                prefix += name + QStringLiteral(" = ") + Mark + QStringLiteral(" AND ");
                prefixBinds << j;
            }
        }
        QVector<QPair<QString, bool>> pieces; // condition, whether it takes the value
        if (k == n) {
            pieces.append({(after ? QStringLiteral("rowid > ") : QStringLiteral("rowid < ")) + Mark, true});
        } else {
            const QString name = quoted(m_columns.at(m_sortColumns.at(k).first).name);
            const bool towardsLarger = after != m_sortColumns.at(k).second;
            if (sqlite3_value_type(key.values.at(k)) == SQLITE_NULL) {
                if (towardsLarger) pieces.append({name + QStringLiteral(" IS NOT NULL"), false});
            } else if (towardsLarger) {
                pieces.append({name + QStringLiteral(" > ") + Mark, true});
            } else {
                pieces.append({name + QStringLiteral(" < ") + Mark, true});
                pieces.append({name + QStringLiteral(" IS NULL"), false});
            }
        }
        for (const auto& [condition, takesValue] : pieces) {
            OrderPart part;
            part.condition = prefix + condition;
            part.binds = prefixBinds;
            if (takesValue) part.binds << (k == n ? -1 : k);
            parts.append(part);
        }
    }
    return parts;
}

namespace {

// Binds a piece's values from parameter `first` on: the row's sort values, or its rowid.
void bindOrderPart(sqlite3_stmt* stmt, int first, const QVector<int>& binds,
                   const std::vector<sqlite3_value*>& values, qint64 rowId)
{
    for (int i = 0; i < binds.size(); ++i) {
        if (binds[i] < 0)
            sqlite3_bind_int64(stmt, first + i, rowId);
        else
            sqlite3_bind_value(stmt, first + i, values.at(binds[i]));
    }
}

} // namespace

QVector<qint64> Dataset::idsBeside(const OrderKey& key, bool after, int limit) const
{
    QVector<qint64> ids;
    if (limit <= 0) return ids;
    const QVariant filterValue = normalised(m_filterValue);
    const QString filter = whereClause();
    const QString order = after ? orderClause() : reverseOrderClause();
    for (const OrderPart& part : orderParts(key, after)) {
        if (ids.size() >= limit) break;
        int next = 2;
        const QString condition = numbered(part.condition, &next);
        const QString where = filter.isEmpty() ? QStringLiteral(" WHERE ") + condition
                                               : filter + QStringLiteral(" AND ") + condition;
        Statement select(
            m_db,
            QStringLiteral("SELECT rowid FROM %1%2%3 LIMIT ?%4").arg(quotedTable(), where, order).arg(next));
        if (!select.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        if (!m_filterField.isEmpty() && !filterValue.isNull()) bindValue(select.get(), 1, filterValue);
        bindOrderPart(select.get(), 2, part.binds, key.values, key.rowId);
        sqlite3_bind_int(select.get(), next, limit - int(ids.size()));
        int rc;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
            ids.append(sqlite3_column_int64(select.get(), 0));
        if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
    }
    return ids;
}

qint64 Dataset::countParts(const QVector<OrderPart>& parts, const OrderKey& key) const
{
    const QVariant filterValue = normalised(m_filterValue);
    const QString filter = whereClause();
    qint64 total = 0;
    for (const OrderPart& part : parts) {
        int next = 2;
        const QString condition = numbered(part.condition, &next);
        const QString where = filter.isEmpty() ? QStringLiteral(" WHERE ") + condition
                                               : filter + QStringLiteral(" AND ") + condition;
        Statement count(m_db, QStringLiteral("SELECT count(*) FROM %1%2").arg(quotedTable(), where));
        if (!count.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        if (!m_filterField.isEmpty() && !filterValue.isNull()) bindValue(count.get(), 1, filterValue);
        bindOrderPart(count.get(), 2, part.binds, key.values, key.rowId);
        if (sqlite3_step(count.get()) != SQLITE_ROW)
            throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        total += sqlite3_column_int64(count.get(), 0);
    }
    return total;
}

qint64 Dataset::countBefore(const OrderKey& key, qint64 total) const
{
    // Counting walks the index entry by entry, so the shorter side is counted: the rows
    // after the row when a sample says it stands in the second half of the view.
    if (total > 4 * qint64(m_pageSize) && mostlyBefore(key))
        return total - 1 - countParts(orderParts(key, true), key);
    return countParts(orderParts(key, false), key);
}

bool Dataset::mostlyBefore(const OrderKey& key) const
{
    // Rows spread evenly over the rowids stand for the view; which of them come before
    // the row tells roughly where it stands. A wrong guess costs time, never the answer.
    // Two subqueries: SQLite finds a lone min() or max() at the end of the table's tree,
    // but scans the whole table for both in one.
    Statement span(
        m_db,
        QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(quotedTable()));
    if (!span.ok() || sqlite3_step(span.get()) != SQLITE_ROW) return false;
    const qint64 low = sqlite3_column_int64(span.get(), 0);
    const qint64 high = sqlite3_column_int64(span.get(), 1);
    constexpr int Samples = 48;
    if (high - low < Samples) return false;

    QStringList marks;
    for (int i = 0; i < Samples; ++i)
        marks << QStringLiteral("?%1").arg(i + 2);
    int next = Samples + 2;
    QStringList before;
    QVector<int> binds;
    for (const OrderPart& part : orderParts(key, false)) {
        before << QStringLiteral("(%1)").arg(numbered(part.condition, &next));
        binds << part.binds;
    }
    if (before.isEmpty()) return false;
    const QString filter = whereClause();
    const QString where = (filter.isEmpty() ? QStringLiteral(" WHERE ") : filter + QStringLiteral(" AND ")) +
                          QStringLiteral("rowid IN (%1)").arg(marks.join(QLatin1Char(',')));
    Statement sample(m_db, QStringLiteral("SELECT count(*), coalesce(sum(%1), 0) FROM %2%3")
                               .arg(before.join(QLatin1String(" OR ")), quotedTable(), where));
    if (!sample.ok()) return false;
    const QVariant filterValue = normalised(m_filterValue);
    if (!m_filterField.isEmpty() && !filterValue.isNull()) bindValue(sample.get(), 1, filterValue);
    for (int i = 0; i < Samples; ++i)
        sqlite3_bind_int64(sample.get(), i + 2, low + (high - low) * (2 * i + 1) / (2 * Samples));
    bindOrderPart(sample.get(), Samples + 2, binds, key.values, key.rowId);
    if (sqlite3_step(sample.get()) != SQLITE_ROW) return false;
    const qint64 seen = sqlite3_column_int64(sample.get(), 0);
    const qint64 earlier = sqlite3_column_int64(sample.get(), 1);
    return seen >= Samples / 4 && 2 * earlier > seen;
}

bool Dataset::inView(qint64 id) const
{
    const QVariant filterValue = normalised(m_filterValue);
    const QString filter = whereClause();
    const QString where =
        filter.isEmpty() ? QStringLiteral(" WHERE rowid = ?2") : filter + QStringLiteral(" AND rowid = ?2");
    Statement find(m_db, QStringLiteral("SELECT 1 FROM %1%2").arg(quotedTable(), where));
    if (!find.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
    if (!m_filterField.isEmpty() && !filterValue.isNull()) bindValue(find.get(), 1, filterValue);
    sqlite3_bind_int64(find.get(), 2, id);
    const int rc = sqlite3_step(find.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
    return rc == SQLITE_ROW;
}

void Dataset::primeAround(int index, const OrderKey& key)
{
    // The rows around a row just positioned are read through the index from it, so
    // showing it costs no walk over the rows before it.
    auto next = m_runs.upperBound(index);
    int gapStart = 0;
    if (next != m_runs.cbegin()) {
        const auto previous = std::prev(next);
        if (index < previous.key() + previous->size()) return; // already read
        gapStart = previous.key() + int(previous->size());
    }
    const int gapEnd = next == m_runs.cend() ? m_pagedCount : next.key();
    const int before = std::min(m_pageSize / 2, index - gapStart);
    const int after = std::min(m_pageSize / 2, gapEnd - index - 1);
    QVector<qint64> earlier = idsBeside(key, false, before);
    const QVector<qint64> later = idsBeside(key, true, after);
    if (earlier.size() != before || later.size() != after)
        return; // another program's change: by offset later
    std::reverse(earlier.begin(), earlier.end());
    earlier.append(key.rowId);
    earlier.append(later);
    addRun(index - before, earlier);
}

void Dataset::loadAround(int index) const
{
    auto next = m_runs.upperBound(index);
    const QVector<qint64>* previousRun = nullptr;
    int gapStart = 0;
    if (next != m_runs.cbegin()) {
        const auto previous = std::prev(next);
        previousRun = &previous.value();
        gapStart = previous.key() + int(previous->size());
    }
    const int gapEnd = next == m_runs.cend() ? m_pagedCount : next.key();

    QVector<qint64> ids;
    int start = index;
    int wanted = 0;
    // Next to a run, the ids follow from its edge row through the index.
    if (previousRun && !previousRun->isEmpty() && gapStart == index) {
        wanted = std::min(m_pageSize, gapEnd - index);
        if (const auto key = orderKeyOf(previousRun->last())) ids = idsBeside(*key, true, wanted);
    } else if (next != m_runs.cend() && !next->isEmpty() && gapEnd == index + 1) {
        wanted = std::min(m_pageSize, index + 1 - gapStart);
        if (const auto key = orderKeyOf(next->first())) {
            ids = idsBeside(*key, false, wanted);
            std::reverse(ids.begin(), ids.end());
        }
        start = index + 1 - int(ids.size());
    }
    if (wanted == 0 || ids.size() != wanted) {
        // Far from every run: a page by its offset, counted from the nearer end.
        start = std::max(gapStart, index - index % m_pageSize);
        const int end = std::min(gapEnd, start + m_pageSize);
        wanted = end - start;
        const bool fromStart = start <= m_pagedCount / 2;
        const int offset = fromStart ? start : m_pagedCount - end;
        const QVariant filterValue = normalised(m_filterValue);
        Statement select(
            m_db, QStringLiteral("SELECT rowid FROM %1%2%3 LIMIT ?2 OFFSET ?3")
                      .arg(quotedTable(), whereClause(), fromStart ? orderClause() : reverseOrderClause()));
        if (!select.ok()) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        if (!m_filterField.isEmpty() && !filterValue.isNull()) bindValue(select.get(), 1, filterValue);
        sqlite3_bind_int(select.get(), 2, wanted);
        sqlite3_bind_int(select.get(), 3, offset);
        ids.clear();
        int rc;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
            ids.append(sqlite3_column_int64(select.get(), 0));
        if (rc != SQLITE_DONE) throwSqlite(QStringLiteral("Не удалось прочитать записи"));
        if (!fromStart) {
            std::reverse(ids.begin(), ids.end());
            // Fewer rows than counted (another program deleted some): they are the last.
            start = end - int(ids.size());
        }
    }
    addRun(start, ids);
}

} // namespace plat
