/*
 * Lets the user change the number of warning days held by ExpiryMarks. prepare() loads the number
 * in force into the box, and accept() hands the box's value back to ExpiryMarks, which stores it
 * and tells its listeners. Closing by «Отмена» leaves ExpiryMarks untouched.
 */
#include "expirysettingswindow.h"

#include "expirymarks.h"

#include "app/guard.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ExpirySettingsWindow::ExpirySettingsWindow(ExpiryMarks* marks, QWidget* parent)
    : plat::Form(parent), m_marks(marks)
{
    setObjectName(QStringLiteral("expirySettingsWindow"));
    setWindowTitle(QStringLiteral("Срок годности"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_days = new QSpinBox(this);
    m_days->setRange(0, ExpiryRule::MaxWarningDays);
    m_days->setSuffix(QStringLiteral(" дн."));
    m_days->setAccessibleName(QStringLiteral("Дней до конца срока годности"));
    auto* label = new QLabel(QStringLiteral("Отмечать лекарства, срок годности которых истекает\n"
                                            "не позже чем &через:"),
                             this);
    // The label's Alt+Ч puts the keyboard in the box, as a label cannot take it itself.
    label->setBuddy(m_days);
    auto* note =
        new QLabel(QStringLiteral("Просроченные лекарства отмечаются красным, истекающие — жёлтым."), this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setAccessibleName(QStringLiteral("ОК"));
    cancel->setAccessibleName(QStringLiteral("Отмена"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, plat::guard([this] { accept(); }));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_days);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // The size cannot be changed by hand, so it starts from what the texts need in the current
    // font, and is never below 340 by 170.
    setFixedSize(sizeHint().expandedTo(QSize(340, 170)));
}

void ExpirySettingsWindow::prepare()
{
    // Call this before showing the window: a number typed earlier and then cancelled is still in
    // the box until it is overwritten here.
    m_days->setValue(m_marks->warningDays());
    m_days->selectAll();
    m_days->setFocus();
}

void ExpirySettingsWindow::accept()
{
    // Listeners of changed() run inside this call, before the window closes.
    m_marks->setWarningDays(m_days->value());
    close();
}

void ExpirySettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in the box is «ОК», as in the program's other small windows.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key stops here; passed on to the base form as well, it could be acted on twice.
        plat::guarded([this] { accept(); });
        return;
    }
    plat::Form::keyPressEvent(event);
}
