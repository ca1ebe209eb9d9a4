#pragma once

#include <QWidget>

class QToolButton;

namespace plat {

class Dataset;

// The record bar: ten buttons working on one dataset (first, prior, next, last, insert,
// delete, edit, post, cancel, refresh), each enabled only when it can act. Deleting asks
// for confirmation; any error (a refused post) is shown in the error box.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    QToolButton* button(Button which) const { return m_buttons[which]; }
    // On by default; off, Delete removes the row without asking.
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }

private:
    void run(Button which);
    void updateButtons();

    Dataset* m_dataset = nullptr;
    QToolButton* m_buttons[Refresh + 1] = {};
    bool m_confirmDelete = true;
};

} // namespace plat
