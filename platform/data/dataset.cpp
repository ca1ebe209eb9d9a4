// The table's fields and reading their values: the current row, any row for grids, and
// the typed reads with their conversion errors.

#include "data/dataset_p.h"

#include "app/error.h"
#include "text/numberformat.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace plat {

namespace {

// Rows kept for grids; a screenful is a few dozen, so this covers scrolling back and forth.
constexpr int RowCacheLimit = 512;
// Rows read together for a grid: more than a screenful.
constexpr int RowBatch = 64;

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

QVector<QVariant> Dataset::fetchRow(qint64 rowId) const
{
    if (m_fetchSql.isEmpty()) {
        QStringList names;
        for (const Column& c : m_columns)
            names << quoted(c.name);
        m_fetchSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                         .arg(names.join(QLatin1String(", ")), quotedTable(), m_rowIdColumn);
    }
    Query read = m_conn->query(m_fetchSql);
    if (!read.ok()) throwStore(QStringLiteral("Не удалось прочитать запись"));
    read.bindInt64(1, rowId);
    QVector<QVariant> values(m_columns.size());
    if (read.next()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = read.value(i);
    } else if (read.failed()) {
        throw Error(QStringLiteral("Не удалось прочитать запись таблицы %1 (%2): %3.")
                        .arg(describeTable(), location(), m_conn->reason()));
    }
    // A row another program deleted since the ids were read shows as blank until refresh.
    return values;
}

void Dataset::fetchRowsFrom(int index) const
{
    // A grid asks for its rows top to bottom: the rows after this one whose ids are known
    // already are read with it, in one statement. Each statement is a read transaction of
    // its own, and locking and checking the file took longer than reading a row.
    QVector<qint64> ids;
    for (int i = index; i < recordCount() && ids.size() < RowBatch; ++i) {
        const qint64 id = knownRowIdAt(i);
        if (id < 0) break;
        if (!m_rowCache.contains(id)) ids.append(id);
    }
    if (ids.size() < 2) return;
    if (m_rowCache.size() + ids.size() > RowCacheLimit) m_rowCache.clear();
    if (m_batchSql.isEmpty()) {
        QStringList names{m_rowIdColumn};
        for (const Column& c : m_columns)
            names << quoted(c.name);
        QStringList marks;
        for (int i = 1; i <= RowBatch; ++i)
            marks << QStringLiteral("?%1").arg(i);
        m_batchSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                         .arg(names.join(QLatin1String(", ")), quotedTable(), m_rowIdColumn,
                              marks.join(QLatin1Char(',')));
    }
    Query read = m_conn->query(m_batchSql);
    if (!read.ok()) throwStore(QStringLiteral("Не удалось прочитать запись"));
    // Marks beyond the ids take the first id again: every mark has a value on every store.
    for (int i = 0; i < RowBatch; ++i)
        read.bindInt64(i + 1, ids[i < ids.size() ? i : 0]);
    while (read.next()) {
        QVector<QVariant> values(m_columns.size());
        for (int c = 0; c < values.size(); ++c)
            values[c] = read.value(c + 1);
        m_rowCache.insert(read.int64(0), values);
    }
    if (read.failed()) throwStore(QStringLiteral("Не удалось прочитать запись"));
    // A row another program deleted since the ids were read shows as blank until refresh.
    for (const qint64 id : std::as_const(ids))
        if (!m_rowCache.contains(id)) m_rowCache.insert(id, QVector<QVariant>(m_columns.size()));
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
        fetchRowsFrom(index);
        it = m_rowCache.constFind(id);
        if (it == m_rowCache.constEnd()) {
            if (m_rowCache.size() >= RowCacheLimit) m_rowCache.clear();
            it = m_rowCache.insert(id, fetchRow(id));
        }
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

} // namespace plat
