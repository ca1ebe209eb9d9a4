#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVector>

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
};

// The rows of a Dataset as a table model: row i is the dataset's row i in its sort and
// filter, columns are the listed fields. An edited cell first becomes the dataset's
// current row and is then written with setValue, so the grid edits exactly as the other
// bound controls do and the row is stored when it is left.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // An empty list shows every field of the table, titled by name.
    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Shows a refused value (a text in a number column) through the error box and
    // returns false; the cell keeps its old value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void rebuildColumns();
    void resetRows();
    void currentRowTouched();

    Dataset* m_dataset = nullptr;
    QVector<GridColumn> m_requested;
    QVector<GridColumn> m_columns;
    int m_lastCurrentRow = -1;
    int m_rows = 0;
};

} // namespace plat
