#pragma once

#include "app/form.h"

#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace plat {
class DBGrid;
}

// The main window "Аптека": the medicines in a read-only grid and every command in the
// main menu: leave, add, delete, edit, sort, select by group or maker, show all, search
// and help.
class TForm1 : public plat::Form
{
    Q_OBJECT
public:
    TForm1();

    // The grid shows srcLekarstva from the moment the data module exists.
    void connectDataModule();

    QMenuBar* MainMenu1;
    QMenu* N1;   // "Файл"
    QAction* N2; // "Выход"
    QMenu* N3;   // "Правка"
    QAction* N4; // "Добавить"
    QAction* N5; // "Удалить"
    QAction* N6; // "Изменить"
    QMenu* N7;   // "Сортировка"
    QMenu* N8;   // "название"
    QAction* N9;
    QAction* N10;
    QMenu* N11; // "дата"
    QAction* N12;
    QAction* N13;
    QMenu* N14;   // "Данные"
    QAction* N15; // "Выборка"
    QAction* N16; // "Показать все"
    QAction* N18; // "Поиск"
    QAction* N17; // "Справка"
    plat::DBGrid* DBGrid1;
    QStatusBar* StatusBar;

    void N2Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N9Click();
    void N10Click();
    void N12Click();
    void N13Click();
    void N15Click();
    void N16Click();
    void N17Click();
    void N18Click();

protected:
    bool onCloseRequested() override;

    static const QStringList SortableColumns;

private:
    void sortBy(const QString& field);
    void headerClicked(int column);
    // The status bar: how many medicines are shown and whether «Выборка» is on.
    void showCount();
};

extern TForm1* Form1;
