#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVector>

#include <functional>

namespace plat {

class Dataset;

// One grid column: the field it shows and how.
struct GridColumn
{
    QString field;
    QString title;         // empty: the field name
    int width = -1;        // pixels; -1 leaves the view's default
    bool readOnly = false; // the person cannot edit it (the program still can)
    QColor background;     // invalid: the view's own colours
    QColor foreground;
    QChar passwordChar; // when set, each character shows as this one
    QString mask;       // when set, a non-blank value shows as this fixed text, never as itself
    // When set: for a dataset row, what is wrong with the cell's value, or empty. A cell
    // with a warning stands out in WarningBackground and shows the warning as its tip.
    std::function<QString(int datasetRow)> warning;
};

inline const QColor WarningBackground{0xff, 0xa5, 0x00};

// The rows of a Dataset as a table model: row i is the dataset's row i in its sort and
// filter, columns are the listed fields. An edited cell first becomes the dataset's
// current row and is then written with setValue, so the grid edits exactly as the other
// bound controls do and the row is stored when it is left.
//
// A large dataset is shown through a window instead: the model's rows are the screenful
// of dataset rows from windowTop() on, and the view scrolls by moving the window. Item
// views keep an entry per row, and setting up a million of them after every sort, filter
// or stored row would cost more than the query that produced the rows.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // An empty list shows every field of the table, titled by name.
    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return m_columns; }

    // Datasets of more rows than this are shown through the window.
    static constexpr int DefaultWindowThreshold = 10000;
    void setWindowThreshold(int rows);
    int windowThreshold() const { return m_threshold; }
    bool isWindowed() const { return m_windowed; }
    // Dataset rows a screen shows whole; the window holds one more, partly shown.
    void setWindowCapacity(int fullyShownRows);
    int windowCapacity() const { return m_capacity; }
    int windowTop() const { return m_top; }
    // The last top at which the window is still full of whole rows.
    int maxWindowTop() const;
    // Moves the window, kept within the dataset.
    void setWindowTop(int top);
    // Moves the window as little as needed to show that dataset row whole.
    void showDatasetRow(int row);
    int datasetRowCount() const { return m_total; }
    int datasetRow(int modelRow) const { return m_windowed ? m_top + modelRow : modelRow; }
    // -1 for a dataset row outside the window.
    int modelRow(int datasetRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Shows a refused value (a text in a number column) through the error box and
    // returns false; the cell keeps its old value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The window now starts at another dataset row (or the dataset rows changed under it).
    void windowMoved();

private:
    QVector<GridColumn> wantedColumns() const;
    void noteColumnKinds();
    void resetRows();
    void currentRowTouched();
    int wantedRowCount() const;
    void fitRowCount();
    // Moves the window (kept within the dataset) and tells the views what it now shows.
    void showWindowFrom(int top);
    void refreshShownRows();

    Dataset* m_dataset = nullptr;
    QVector<GridColumn> m_requested;
    QVector<GridColumn> m_columns;
    QVector<bool> m_numeric;   // per column: numbers, shown to the right
    int m_lastCurrentRow = -1; // a dataset row
    int m_rows = 0;            // the rows the views were last told of
    int m_total = 0;           // the dataset's rows, as last told
    bool m_windowed = false;
    int m_threshold = DefaultWindowThreshold;
    int m_top = 0;
    int m_capacity = 30;
};

} // namespace plat
