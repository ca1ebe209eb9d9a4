#pragma once

#include "pagecatalogue.h"

#include "app/form.h"

#include <QHash>

class QAction;
class QMenu;
class MenuRows;
namespace plat {
class WebView;
}

// The catalogue window: the book's table of contents as its menu, and the page chosen from
// it in the web view. Every menu item runs the command the catalogue gives it.
class TForm1 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // Opens the start page.
    void FormCreate();
    // Hands the page's address to the web view, which loads it on its own. A page file
    // that is missing (or a folder) is shown in the view as a Russian explanation naming
    // its full path and thrown as plat::Error with the same words.
    void OpenPage(const QString& page);
    // The click handler of every item that has a command: runs the item's command.
    void MenuItemClick(const catalogue::Item& item);

    // The menu item of that designer name ("N45"), or nullptr; for an item that holds a
    // submenu, the action that opens it.
    QAction* menuItem(const QString& name) const { return m_items.value(name); }

    MenuRows* MainMenu1;
    plat::WebView* WebBrowser1;

protected:
    bool onCloseRequested() override;

private:
    QHash<QString, QAction*> m_items;
};

extern TForm1* Form1;
