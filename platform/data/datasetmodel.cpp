#include "data/datasetmodel.h"

#include "app/error.h"
#include "app/guard.h"
#include "data/dataset.h"
#include "text/numberformat.h"

#include <QLocale>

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
    if (text.isEmpty()) return {};
    bool ok = false;
    double d = QLocale().toDouble(text, &ok);
    if (!ok) d = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(d))
        throw Error(QStringLiteral("\"%1\" не число: поле \"%2\" таблицы %3.")
                        .arg(typed, field, dataset.tableName()));
    if (dataset.declaredType(field).contains(QLatin1String("INT"), Qt::CaseInsensitive)) {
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
    rebuildColumns();
    if (!m_dataset) return;
    m_rows = m_dataset->recordCount();
    connect(m_dataset, &Dataset::rowsChanged, this, &DatasetModel::resetRows);
    connect(m_dataset, &Dataset::currentChanged, this, &DatasetModel::currentRowTouched);
    connect(m_dataset, &Dataset::valuesChanged, this, &DatasetModel::currentRowTouched);
    connect(m_dataset, &Dataset::stateChanged, this, &DatasetModel::currentRowTouched);
    connect(m_dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_dataset = nullptr;
        m_rows = 0;
        m_columns.clear();
        endResetModel();
    });
}

void DatasetModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    m_requested = columns;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::rebuildColumns()
{
    if (!m_requested.isEmpty()) {
        m_columns = m_requested;
    } else {
        m_columns.clear();
        if (m_dataset) {
            for (const QString& name : m_dataset->fieldNames())
                m_columns.append(GridColumn{name, {}, -1, false, {}, {}, {}});
        }
    }
    for (GridColumn& c : m_columns) {
        if (c.title.isEmpty()) c.title = c.field;
    }
}

void DatasetModel::resetRows()
{
    // Opening a table (or closing it) changes the fields as well as the rows.
    beginResetModel();
    rebuildColumns();
    m_lastCurrentRow = m_dataset ? m_dataset->recNo() : -1;
    m_rows = m_dataset ? m_dataset->recordCount() : 0;
    endResetModel();
}

void DatasetModel::currentRowTouched()
{
    // The row left and the row reached both repaint: the first may have been posted, the
    // second read again.
    const int rows = rowCount();
    const int current = m_dataset ? m_dataset->recNo() : -1;
    for (int row : {m_lastCurrentRow, current}) {
        if (row >= 0 && row < rows && columnCount() > 0) {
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
        if (m_dataset->hasField(column.field) && m_dataset->isNumericField(column.field))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
    // Painting must never throw: a row another program deleted, or a column naming no
    // field, shows as an empty cell.
    QString text;
    try {
        text = cellText(m_dataset->valueAt(index.row(), column.field));
    } catch (const Error&) {
        return {};
    }
    if (!column.mask.isEmpty())
        return text.isEmpty() ? QString() : column.mask;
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
    if (!m_dataset || section != m_dataset->recNo()) return QString();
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
        if (m_dataset->recNo() != index.row()) m_dataset->moveTo(index.row());
        QVariant stored = value;
        if (value.typeId() == QMetaType::QString && m_dataset->isNumericField(field))
            stored = typedNumber(*m_dataset, field, value.toString());
        m_dataset->setValue(field, stored);
    });
}

} // namespace plat
