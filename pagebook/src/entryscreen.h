#pragma once

#include "app/form.h"

class QLineEdit;
class QPushButton;

// The entry screen, the application's main window: shown first, "Вход" leads to the
// catalogue window whatever was typed, and closing it ends the program.
class EntryScreen : public plat::Form
{
    Q_OBJECT
public:
    explicit EntryScreen(QWidget* parent = nullptr);

    // What "Вход" does: hides the entry screen and asks for the catalogue window.
    void enter();

    QLineEdit* passwordField() const { return m_passwordField; }
    QPushButton* enterButton() const { return m_enterButton; }

Q_SIGNALS:
    void entered();

protected:
    bool onCloseRequested() override;

private:
    QLineEdit* m_passwordField;
    QPushButton* m_enterButton;
};
