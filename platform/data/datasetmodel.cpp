/*
 * Shows a Dataset in Qt's table views, one model column per field and one model row per record. Up
 * to m_threshold records the model holds them all; above that it exposes a window that starts at
 * m_top, and datasetRow() and modelRow() translate between the two numberings. The dataset's
 * signals drive the updates, while m_rows stays at the count the views were last told until a
 * reset or an insert or remove notice changes it. Edits travel the other way: setData() moves the
 * dataset's cursor to the row and sets the field there.
 */
#include "data/datasetmodel.h"

#include "app/error.h"
#include "app/guard.h"
#include "data/dataset.h"
#include "text/numberformat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

QString cellText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return formatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Text typed into a number column becomes a number, with the locale's decimal separator
// or a point; anything else is refused rather than stored as text a reader would choke on.
QVariant typedNumber(const Dataset& dataset, const QString& field, const QString& typed)
{
    const QString text = typed.trimmed();
    // An emptied cell becomes null, not 0.
    if (text.isEmpty()) return {};
    bool ok = false;
    double d = QLocale().toDouble(text, &ok);
    // The second try reads a comma as a point under the C locale, so "2.5" is accepted even where
    // the person's locale refuses it.
    if (!ok) d = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(d))
        throw Error(QStringLiteral("\"%1\" не число: поле \"%2\" таблицы %3.")
                        .arg(typed, field, dataset.tableName()));
    if (dataset.declaredType(field).contains(QLatin1String("INT"), Qt::CaseInsensitive)) {
        // 12.0 passes as 12 and 12.5 is refused. Up to 9.0e15 a double still holds every whole
        // number exactly, so the cast loses nothing.
        if (d != std::floor(d) || std::fabs(d) > 9.0e15)
            throw Error(QStringLiteral("\"%1\" не целое число: поле \"%2\" таблицы %3.")
                            .arg(typed, field, dataset.tableName()));
        return QVariant(qint64(d));
    }
    return QVariant(d);
}

} // namespace

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    m_columns = wantedColumns();
    noteColumnKinds();
    if (!m_dataset) return;
    m_total = m_dataset->recordCount();
    m_windowed = m_total > m_threshold;
    m_rows = wantedRowCount();
    m_lastCurrentRow = m_dataset->recNo();
    connect(m_dataset, &Dataset::rowsChanged, this, &DatasetModel::resetRows);
    connect(m_dataset, &Dataset::currentChanged, this, &DatasetModel::currentRowTouched);
    connect(m_dataset, &Dataset::valuesChanged, this, &DatasetModel::currentRowTouched);
    connect(m_dataset, &Dataset::stateChanged, this, &DatasetModel::currentRowTouched);
    // By the time destroyed is emitted the Dataset part of the object is gone, so the handler
    // touches the model's own fields alone.
    connect(m_dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_dataset = nullptr;
        m_rows = m_total = m_top = 0;
        m_windowed = false;
        m_columns.clear();
        m_numeric.clear();
        endResetModel();
    });
}

void DatasetModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    m_requested = columns;
    m_columns = wantedColumns();
    noteColumnKinds();
    endResetModel();
}

// m_requested stays apart from the result, so an empty request follows the fields of whatever
// table is open and is worked out again on each reset.
QVector<GridColumn> DatasetModel::wantedColumns() const
{
    QVector<GridColumn> columns = m_requested;
    if (columns.isEmpty() && m_dataset) {
        for (const QString& name : m_dataset->fieldNames())
            columns.append(GridColumn{name, {}, -1, false, {}, {}, {}});
    }
    for (GridColumn& c : columns) {
        if (c.title.isEmpty()) c.title = c.field;
    }
    return columns;
}

// m_numeric runs parallel to m_columns, so this must follow every change of m_columns.
void DatasetModel::noteColumnKinds()
{
    // Asked for every cell painted, so worked out once per table opened.
    m_numeric.clear();
    for (const GridColumn& c : std::as_const(m_columns))
        m_numeric.append(m_dataset && m_dataset->isOpen() && m_dataset->hasField(c.field) &&
                         m_dataset->isNumericField(c.field));
}

void DatasetModel::setWindowThreshold(int rows)
{
    m_threshold = std::max(0, rows);
    resetRows();
}

// 100000 rows and a capacity of 30 give 99970, which puts the last row at the bottom.
int DatasetModel::maxWindowTop() const
{
    return std::max(0, m_total - m_capacity);
}

int DatasetModel::wantedRowCount() const
{
    if (!m_windowed) return m_total;
    // The extra row is the one only partly shown at the bottom: with a capacity of 30, top 0 gives
    // 31 rows and the last window 30.
    return std::clamp(m_total - m_top, 0, m_capacity + 1);
}

int DatasetModel::modelRow(int datasetRow) const
{
    const int row = m_windowed ? datasetRow - m_top : datasetRow;
    return row >= 0 && row < m_rows ? row : -1;
}

void DatasetModel::fitRowCount()
{
    // Only the difference is announced: a few rows at the end of the window.
    const int wanted = wantedRowCount();
    if (wanted > m_rows) {
        beginInsertRows({}, m_rows, wanted - 1);
        m_rows = wanted;
        endInsertRows();
    } else if (wanted < m_rows) {
        beginRemoveRows({}, wanted, m_rows - 1);
        m_rows = wanted;
        endRemoveRows();
    }
}

void DatasetModel::refreshShownRows()
{
    if (m_rows == 0 || m_columns.isEmpty()) return;
    Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void DatasetModel::resetRows()
{
    const QVector<GridColumn> columns = wantedColumns();
    const int total = m_dataset ? m_dataset->recordCount() : 0;
    const bool windowed = total > m_threshold;
    bool sameFields = columns.size() == m_columns.size();
    for (int i = 0; sameFields && i < columns.size(); ++i)
        sameFields = columns[i].field == m_columns[i].field;

    // A reset makes views drop their selection, so it is avoided while a window stays a window
    // over the same fields.
    if (!windowed || !m_windowed || !sameFields) {
        // Opening or closing a table can change the fields as well as the rows; a dataset
        // small enough for a whole model is simply told again.
        beginResetModel();
        m_columns = columns;
        noteColumnKinds();
        m_total = total;
        m_windowed = windowed;
        // maxWindowTop() reads m_total, and wantedRowCount() also reads m_windowed and m_top, so
        // the order of these assignments matters.
        m_top = windowed ? std::clamp(m_top, 0, maxWindowTop()) : 0;
        m_rows = wantedRowCount();
        m_lastCurrentRow = m_dataset ? m_dataset->recNo() : -1;
        endResetModel();
        if (m_windowed) Q_EMIT windowMoved();
        return;
    }
    // Still windowed over the same fields: only the rows under the window changed.
    m_total = total;
    m_lastCurrentRow = m_dataset ? m_dataset->recNo() : -1;
    showWindowFrom(m_top);
}

// The row count is settled before the repaint, because refreshShownRows() announces rows up to
// m_rows - 1. windowMoved goes out even when the top is unchanged, since the total or the capacity
// may have changed.
void DatasetModel::showWindowFrom(int top)
{
    m_top = std::clamp(top, 0, maxWindowTop());
    fitRowCount();
    refreshShownRows();
    Q_EMIT windowMoved();
}

void DatasetModel::setWindowCapacity(int fullyShownRows)
{
    fullyShownRows = std::max(1, fullyShownRows);
    if (fullyShownRows == m_capacity) return;
    m_capacity = fullyShownRows;
    // A larger capacity can pull the top back: with 100 rows and top 70, going from 30 to 40 gives
    // top 60.
    if (m_windowed) showWindowFrom(m_top);
}

void DatasetModel::setWindowTop(int top)
{
    top = std::clamp(top, 0, maxWindowTop());
    if (m_windowed && top != m_top) showWindowFrom(top);
}

// Scrolls no further than needed. With top 100 and capacity 30, rows 100 to 129 move nothing, row
// 99 gives top 99 and row 130 gives top 101.
void DatasetModel::showDatasetRow(int row)
{
    if (!m_windowed || row < 0) return;
    if (row < m_top)
        setWindowTop(row);
    else if (row > m_top + m_capacity - 1)
        setWindowTop(row - m_capacity + 1);
}

void DatasetModel::currentRowTouched()
{
    // The row left and the row reached both repaint: the first may have been posted, the
    // second read again.
    const int current = m_dataset ? m_dataset->recNo() : -1;
    for (int touched : {m_lastCurrentRow, current}) {
        // append() signals its state before rowsChanged, so the new row can lie past m_rows here;
        // modelRow() gives -1 for it, as for rows outside the window.
        const int row = modelRow(touched);
        if (row >= 0 && columnCount() > 0) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            Q_EMIT headerDataChanged(Qt::Vertical, row, row);
        }
    }
    m_lastCurrentRow = current;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // The count the views were last told of: between a dataset change and the reset that
    // follows it (rowsChanged), the views must not see rows appear out of nowhere.
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataset || !index.isValid() || index.column() >= m_columns.size()) return {};
    const GridColumn& column = m_columns.at(index.column());
    if (column.warning &&
        (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        // The check is given the dataset's row, not the window's. A non-empty answer wins over the
        // column's own colours and doubles as the tooltip.
        const QString warning = column.warning(datasetRow(index.row()));
        if (!warning.isEmpty()) {
            if (role == Qt::ToolTipRole) return warning;
            return role == Qt::BackgroundRole ? WarningBackground : QColor(Qt::black);
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        break;
    case Qt::BackgroundRole:
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    case Qt::ForegroundRole:
        return column.foreground.isValid() ? QVariant(column.foreground) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() < m_numeric.size() && m_numeric.at(index.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
    // Painting must never throw: a row another program deleted, or a column naming no
    // field, shows as an empty cell.
    QString text;
    try {
        text = cellText(m_dataset->valueAt(datasetRow(index.row()), column.field));
    } catch (const Error&) {
        return {};
    }
    // The mask replaces the text for editing too, while the password character leaves EditRole the
    // real text; for the other roles "abc" becomes three of that character.
    if (!column.mask.isEmpty()) return text.isEmpty() ? QString() : column.mask;
    if (!column.passwordChar.isNull() && role != Qt::EditRole)
        return QString(text.size(), column.passwordChar);
    return text;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section).title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role != Qt::DisplayRole) return {};
    // The row indicator of the desktop grids: where the cursor is and in what state.
    if (!m_dataset || datasetRow(section) != m_dataset->recNo()) return QString();
    switch (m_dataset->state()) {
    case Dataset::State::Edit:
        return QStringLiteral("✎");
    case Dataset::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("▶");
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() < m_columns.size() && !m_columns.at(index.column()).readOnly) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_dataset || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QString field = m_columns.at(index.column()).field;
    return guarded([&] {
        // Taken before moveTo(), which can shift the window and give index.row() another meaning.
        const int row = datasetRow(index.row());
        // moveTo() posts a pending row, so it is skipped on the current row: several cells typed
        // there stay one edit.
        if (m_dataset->recNo() != row) m_dataset->moveTo(row);
        QVariant stored = value;
        if (value.typeId() == QMetaType::QString && m_dataset->isNumericField(field))
            stored = typedNumber(*m_dataset, field, value.toString());
        // setValue() begins the edit if needed; the value reaches the store when the row is
        // posted.
        m_dataset->setValue(field, stored);
    });
}

} // namespace plat
