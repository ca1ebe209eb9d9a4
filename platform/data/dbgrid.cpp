#include "data/dbgrid.h"

#include "app/guard.h"
#include "data/dataset.h"

#include <QHeaderView>

namespace plat {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶▶")));
}

void DBGrid::setDataset(Dataset* dataset)
{
    QVector<GridColumn> columns;
    if (m_model) {
        if (Dataset* old = m_model->dataset()) disconnect(old, nullptr, this, nullptr);
        columns = m_model->columns();
        m_model->deleteLater();
    }
    m_model = new DatasetModel(dataset, this);
    if (!columns.isEmpty()) m_model->setColumns(columns);
    setModel(m_model);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentLineChosen(current); });
    // The model repaints itself; the grid only has to move its current line. The model was
    // connected first, so its rows are up to date when the grid follows.
    if (dataset) {
        connect(dataset, &Dataset::currentChanged, this, &DBGrid::followDataset);
        connect(dataset, &Dataset::rowsChanged, this, &DBGrid::followDataset);
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    applyWidths();
    followDataset();
}

void DBGrid::setColumns(const QVector<GridColumn>& columns)
{
    if (!m_model) setDataset(nullptr);
    m_model->setColumns(columns);
    applyWidths();
    followDataset();
}

void DBGrid::applyWidths()
{
    if (!m_model) return;
    const auto& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width >= 0) setColumnWidth(i, columns[i].width);
    }
}

void DBGrid::currentLineChosen(const QModelIndex& current)
{
    Dataset* ds = dataset();
    if (m_following || !ds || !current.isValid() || current.row() == ds->recNo()) return;
    guarded([&] { ds->moveTo(current.row()); });
    // After a refused post the dataset did not move; nor does the grid.
    followDataset();
}

void DBGrid::followDataset()
{
    Dataset* ds = dataset();
    if (!ds || !m_model) return;
    const int row = ds->recNo();
    const QModelIndex now = currentIndex();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) return;
    if (now.isValid() && now.row() == row) return;
    m_following = true;
    const int column = now.isValid() ? now.column() : 0;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

} // namespace plat
