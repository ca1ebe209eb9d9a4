#pragma once

#include "app/form.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace plat {
class WebView;
}

// The textbook's main window: the start page in the page view, the tests panel with the
// two tests, the menu whose hidden help item answers F1 in every window, and the exit
// question. Closing it ends the program.
class TGlavnaya : public plat::Form
{
    Q_OBJECT
public:
    explicit TGlavnaya(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    bool onCloseRequested() override;
    void onActivated() override;
    void BitBtn1Click();
    void BitBtn4Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void Test_teorClick();
    void Test_prClick();
    void SpravkaClick();
    void OpenCheckedWindow();
    // Hides the tests panel so the pages can be read again.
    void BackButtonClick();

    // The window's opacity as a whole number from 0 (transparent) to 255 (opaque).
    quint8 AlphaBlendValue() const { return m_alpha; }
    void setAlphaBlendValue(quint8 value);

    plat::WebView* WebBrowser1;
    QWidget* Panel4;
    QFrame* Panel6;
    QLabel* Label2;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QPushButton* BackButton;
    QFrame* Panel1;
    QPushButton* BitBtn4;
    QPushButton* BitBtn1;

    QMenuBar* MainMenu1;
    QMenu* Tests;
    QAction* Test_teor;
    QAction* Test_pr;
    // Never shown in the menu bar; its item's F1 still works from every window.
    QMenu* Help;
    QAction* Spravka;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    quint8 m_alpha = 0;
};

extern TGlavnaya* Glavnaya;
