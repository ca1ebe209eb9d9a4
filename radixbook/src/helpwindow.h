#pragma once

#include "app/form.h"

class FocusHistory;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

// The help window: shows the course folder's help text, read once at start-up. While it
// is open it takes the focus back from any other window of the program within a tenth of
// a second, so it stands where it covers no button of the program's other windows, and it
// closes by itself («Закрыть», Esc): without a window manager nothing else could close it,
// and a window that keeps the focus over «Начать» would lock the student out of the test.
class HelpWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit HelpWindow(FocusHistory& focusHistory, QWidget* parent = nullptr);

    // Reads the help text; when it cannot, the window says why and the error is thrown on.
    void loadHelpText();
    // Steps aside from controls that came under the window and takes the focus back.
    void onFocusTick();
    bool onCloseRequested() override;
    void onActivated() override;

    // A spot on the screen for the window that covers no button or input field of the
    // program's other visible windows: a corner of the work area if one is free, else the
    // first free spot from the top right, else the spot that covers the least of them.
    QPoint clearPosition() const;

    QTextEdit* textView() const { return m_textView; }
    QPushButton* closeButton() const { return m_closeButton; }
    QTimer* focusTimer() const { return m_focusTimer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Moves to a clear position and starts taking the focus back.
    void placeAndKeepFocus();

    FocusHistory& m_focusHistory;
    QLabel* m_heading;
    QTextEdit* m_textView;
    QPushButton* m_closeButton;
    QTimer* m_focusTimer;
};
