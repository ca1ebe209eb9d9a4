#pragma once

#include "data/datasetmodel.h"

#include <QTableView>
#include <QTimer>

namespace plat {

class Dataset;

// Data-aware grid: the dataset's rows, one line each, with the dataset's current row as
// the grid's current line both ways: choosing a line moves the dataset (storing a row
// being edited first), and moving the dataset moves the grid. Errors from the move (a
// refused post) are shown in the error box and the grid stays on the dataset's row.
//
// For a large dataset the model shows a window of rows (see DatasetModel): the vertical
// scroll bar then counts dataset rows and moves the window, and the arrow and page keys
// move the dataset's row beyond the window's edges.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_model ? m_model->dataset() : nullptr; }
    // Titles, widths, read-only flags and colours; an empty list shows every field.
    void setColumns(const QVector<GridColumn>& columns);
    DatasetModel* datasetModel() const { return m_model; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A new model over dataset with these columns, in place of the one there was.
    void attach(Dataset* dataset, const QVector<GridColumn>& columns);

    bool windowed() const { return m_model && m_model->isWindowed(); }
    void currentLineChosen(const QModelIndex& current);
    void followDataset();
    void follow(bool moveWindow);
    void applyWidths();
    void windowMoved();
    void markCurrentLine();
    void placeScrollBar();

    DatasetModel* m_model = nullptr;
    bool m_following = false;  // the grid is being moved to the dataset's row, not by the person
    int m_barHeld = 0;         // the scroll bar is being set by the grid, not moved by the person
    bool m_holdWindow = false; // the dataset is moving to a line the mouse chose
    QTimer m_delayedFollow;    // then the window follows it, after a double-click's time
};

} // namespace plat
