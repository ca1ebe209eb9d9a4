#include "data/dbgrid.h"

#include "app/guard.h"
#include "data/dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace plat {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶▶")));
    // The window of a large dataset moves by whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_delayedFollow.setSingleShot(true);
    connect(&m_delayedFollow, &QTimer::timeout, this, &DBGrid::followDataset);
}

void DBGrid::setDataset(Dataset* dataset)
{
    attach(dataset, m_model ? m_model->columns() : QVector<GridColumn>());
}

void DBGrid::attach(Dataset* dataset, const QVector<GridColumn>& columns)
{
    int threshold = DatasetModel::DefaultWindowThreshold;
    if (m_model) {
        if (Dataset* old = m_model->dataset()) disconnect(old, nullptr, this, nullptr);
        threshold = m_model->windowThreshold();
        m_model->deleteLater();
    }
    m_model = new DatasetModel(dataset, this);
    if (threshold != DatasetModel::DefaultWindowThreshold) m_model->setWindowThreshold(threshold);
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
    connect(m_model, &DatasetModel::windowMoved, this, &DBGrid::windowMoved);
    applyWidths();
    updateGeometries();
    followDataset();
}

void DBGrid::setColumns(const QVector<GridColumn>& columns)
{
    // A grid without a model gets one with these columns: its headers are laid out once,
    // not once empty and again with the columns.
    if (!m_model) return attach(nullptr, columns);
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
    if (m_following || !ds || !current.isValid()) return;
    const int row = m_model->datasetRow(current.row());
    if (row == ds->recNo()) return;
    // A line chosen with the mouse may be the one partly shown at the bottom. The window
    // moves up to it only after a double-click could have come, as Qt's views scroll: a
    // second click must land on the same row.
    const bool byMouse = windowed() && QGuiApplication::mouseButtons() != Qt::NoButton;
    m_holdWindow = byMouse;
    guarded([&] { ds->moveTo(row); });
    m_holdWindow = false;
    // After a refused post the dataset did not move; nor does the grid.
    follow(!byMouse);
    // A mouse press selects the clicked line after this signal; the highlight goes back
    // to the current row once the press is over.
    if (ds->recNo() != row) QTimer::singleShot(0, this, [this] { markCurrentLine(); });
    if (byMouse) m_delayedFollow.start(QApplication::doubleClickInterval() + 100);
}

void DBGrid::followDataset()
{
    follow(!m_holdWindow);
}

void DBGrid::follow(bool moveWindow)
{
    Dataset* ds = dataset();
    if (!ds || !m_model) return;
    const int row = ds->recNo();
    if (row < 0 || row >= m_model->datasetRowCount() || m_model->columnCount() == 0) return;
    if (moveWindow) {
        m_delayedFollow.stop();
        m_model->showDatasetRow(row);
    }
    markCurrentLine();
}

void DBGrid::windowMoved()
{
    placeScrollBar();
    markCurrentLine();
}

void DBGrid::markCurrentLine()
{
    // The grid's current line is on the dataset's row, or leaves the window with it.
    Dataset* ds = dataset();
    if (!ds || !m_model || m_model->columnCount() == 0) return;
    const int shown = m_model->modelRow(ds->recNo());
    const QModelIndex now = currentIndex();
    m_following = true;
    if (shown >= 0) {
        if (!now.isValid() || now.row() != shown)
            setCurrentIndex(m_model->index(shown, now.isValid() ? now.column() : 0));
        else if (selectionMode() != NoSelection && !selectionModel()->isSelected(now))
            selectionModel()->select(now,
                                     selectionBehavior() == SelectRows
                                         ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                         : QItemSelectionModel::ClearAndSelect);
    } else if (now.isValid()) {
        selectionModel()->clear();
    }
    m_following = false;
}

void DBGrid::placeScrollBar()
{
    if (!windowed()) return;
    // The bar counts dataset rows; the rows of the model always start at the top.
    ++m_barHeld;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, m_model->maxWindowTop());
    bar->setPageStep(m_model->windowCapacity());
    bar->setSingleStep(1);
    bar->setValue(m_model->windowTop());
    --m_barHeld;
    if (verticalHeader()->offset() != 0) {
        verticalHeader()->setOffset(0);
        viewport()->update();
    }
}

void DBGrid::updateGeometries()
{
    ++m_barHeld;
    QTableView::updateGeometries();
    --m_barHeld;
    if (!m_model) return;
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    m_model->setWindowCapacity(viewport()->height() / rowHeight);
    placeScrollBar();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    if (!windowed()) {
        QTableView::scrollContentsBy(dx, dy);
        return;
    }
    // Rows scroll by moving the window; the view itself only ever scrolls sideways.
    if (dy != 0 && m_barHeld == 0) m_model->setWindowTop(verticalScrollBar()->value());
    QTableView::scrollContentsBy(dx, 0);
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!windowed()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The model's rows are on screen already (following the dataset moves the window);
    // only the columns may need scrolling.
    ++m_barHeld;
    QTableView::scrollTo(index, hint);
    --m_barHeld;
    placeScrollBar();
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    Dataset* ds = dataset();
    if (!windowed() || !ds || ds->recNo() < 0 || state() == EditingState ||
        (event->modifiers() & Qt::ShiftModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Beyond the window's edges the view has no line to go to: the keys move the dataset,
    // and the window follows it.
    const bool control = event->modifiers() & Qt::ControlModifier;
    int row = ds->recNo();
    switch (event->key()) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_PageUp:
        row -= m_model->windowCapacity();
        break;
    case Qt::Key_PageDown:
        row += m_model->windowCapacity();
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!control) {
            QTableView::keyPressEvent(event);
            return;
        }
        row = event->key() == Qt::Key_Home ? 0 : m_model->datasetRowCount() - 1;
        break;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    row = std::clamp(row, 0, m_model->datasetRowCount() - 1);
    if (row != ds->recNo()) guarded([&] { ds->moveTo(row); });
    followDataset();
    event->accept();
}

} // namespace plat
