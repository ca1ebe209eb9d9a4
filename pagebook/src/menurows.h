#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QMenuBar;
class QStyle;
class QVBoxLayout;

// The window's menu bar, wrapped onto as many rows as the window's width needs, as the
// desktop menu bars the book was designed for do. One Qt menu bar would hide the items
// beyond the window's edge behind a button, and the book's ten top-level items with their
// pictures are wider than most screens. Each row is a menu bar of its own, so every item
// keeps its picture, its caption and its Alt key.
class MenuRows : public QWidget
{
    Q_OBJECT
public:
    explicit MenuRows(QWidget* parent = nullptr);

    // Adds a top-level item: a submenu's menu action, or an item with a command.
    void addItem(QAction* item);
    // The rows, top to bottom.
    QList<QMenuBar*> rows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How the items fall into rows at a width: the number of items on each row.
    QList<int> rowLengths(int width) const;
    int itemWidth(QAction* item) const;
    int rowHeight() const;
    void reflow(int width);
    QMenuBar* newRow();

    QList<QAction*> m_items;
    QList<QMenuBar*> m_rows;
    QVBoxLayout* m_layout;
    QStyle* m_style;
    QList<int> m_lengths; // the distribution now shown
};
