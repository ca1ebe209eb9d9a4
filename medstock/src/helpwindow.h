#pragma once

#include "app/form.h"

class QLabel;
class QPushButton;

// The help window "Справка": the program's picture and the author credit.
class HelpWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QLabel* picture() const { return m_picture; }
    QLabel* credit() const { return m_credit; }
    QPushButton* closeButton() const { return m_closeButton; }

private:
    QLabel* m_picture;
    QLabel* m_credit;
    QPushButton* m_closeButton;
};
