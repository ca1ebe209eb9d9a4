#pragma once

#include "pagecatalogue.h"

#include "app/form.h"

#include <QHash>

class QAction;
class MenuRows;
namespace plat {
class PageTools;
class WebView;
} // namespace plat

// The catalogue window: the book's table of contents as its menu, and the page chosen from
// it in the web view. Every menu item runs the command the catalogue gives it; the commands
// that show another window ask for it with a signal, which the program connects.
class CatalogueWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit CatalogueWindow(QWidget* parent = nullptr);

    // Opens the page last read in this book folder (the current folder), or the start page.
    void openStartPage();
    // Hands the page's address to the web view, which loads it on its own. A page file
    // that is missing (or a folder) is shown in the view as a Russian explanation naming
    // its full path and thrown as plat::Error with the same words.
    void openPage(const QString& page);
    // What choosing an item that has a command does: runs the item's command.
    void runCommand(const catalogue::Item& item);

    // The menu item of that name ("contents"), or nullptr; for an item that holds a
    // submenu, the action that opens it.
    QAction* menuItem(const QString& name) const { return m_items.value(name); }
    MenuRows* menuRows() const { return m_menuRows; }
    plat::WebView* pageView() const { return m_pageView; }
    plat::PageTools* pageTools() const { return m_pageTools; }

Q_SIGNALS:
    void aboutWindowRequested();
    void videoWindowRequested();
    void entryScreenRequested();

protected:
    bool onCloseRequested() override;

private:
    MenuRows* m_menuRows;
    plat::WebView* m_pageView;
    plat::PageTools* m_pageTools;
    QHash<QString, QAction*> m_items;
};
