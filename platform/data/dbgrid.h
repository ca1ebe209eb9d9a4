#pragma once

#include "data/datasetmodel.h"

#include <QTableView>

namespace plat {

class Dataset;

// Data-aware grid: the dataset's rows, one line each, with the dataset's current row as
// the grid's current line both ways: choosing a line moves the dataset (storing a row
// being edited first), and moving the dataset moves the grid. Errors from the move (a
// refused post) are shown in the error box and the grid stays on the dataset's row.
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

private:
    void currentLineChosen(const QModelIndex& current);
    void followDataset();
    void applyWidths();

    DatasetModel* m_model = nullptr;
    bool m_following = false; // the grid is being moved to the dataset's row, not by the person
};

} // namespace plat
