#pragma once

#include "app/form.h"

class FocusHistory;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace plat {
class PageTools;
class WebView;
} // namespace plat

// The textbook's main window: the start page in the page view, the tests panel with the
// two tests, the menu whose hidden help item answers F1 in every window, and the exit
// question. Closing it ends the program.
class TextbookWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit TextbookWindow(FocusHistory& focusHistory, QWidget* parent = nullptr);

    // Opens the page last read in the course folder, or its start page, or says in the page
    // view why it cannot.
    void openStartPage();
    bool onCloseRequested() override;
    void onActivated() override;

    // The window's opacity as a whole number from 0 (transparent) to 255 (opaque).
    quint8 opacityLevel() const { return m_opacityLevel; }
    void setOpacityLevel(quint8 value);

    plat::WebView* pageView() const { return m_pageView; }
    plat::PageTools* pageTools() const { return m_pageTools; }
    QWidget* testsPanel() const { return m_testsPanel; }
    QFrame* testsFrame() const { return m_testsFrame; }
    QRadioButton* theoryChoice() const { return m_theoryChoice; }
    QRadioButton* practiceChoice() const { return m_practiceChoice; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* checkYourselfButton() const { return m_checkYourselfButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QAction* theoryTestAction() const { return m_theoryTestAction; }
    QAction* practiceTestAction() const { return m_practiceTestAction; }
    QAction* helpAction() const { return m_helpAction; }

Q_SIGNALS:
    // The program showed the window (coming back from the task bar does not count).
    void shown();
    void theoryTestRequested();
    void practiceTestRequested();
    void helpRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTestsPanel();
    // Hides the tests panel so the pages can be read again.
    void backToPages();
    // Opens the window of every menu item that is checked, and clears its check mark.
    void openCheckedWindows();

    FocusHistory& m_focusHistory;
    quint8 m_opacityLevel = 0;

    plat::WebView* m_pageView;
    plat::PageTools* m_pageTools;
    QWidget* m_testsPanel;
    QFrame* m_testsFrame;
    QLabel* m_testsHeading;
    QRadioButton* m_theoryChoice;
    QRadioButton* m_practiceChoice;
    QPushButton* m_backButton;
    QFrame* m_buttonBar;
    QPushButton* m_checkYourselfButton;
    QPushButton* m_exitButton;

    QMenuBar* m_menuBar;
    QMenu* m_testsMenu;
    QAction* m_theoryTestAction;
    QAction* m_practiceTestAction;
    // Never shown in the menu bar; its item's F1 still works from every window.
    QMenu* m_courseMenu;
    QMenu* m_helpMenu;
    QAction* m_helpAction;
};
