#include "searchwindow.h"

#include "datamodule.h"
#include "pictures.h"

#include "app/guard.h"
#include "app/messages.h"
#include "data/dataset.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Искомое название"));
    // Room for a medicine's name as people type it.
    Edit1->setMinimumWidth(40 * Edit1->fontMetrics().averageCharWidth());
    GroupBox1 = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("&Русское название"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("&Латинское название"), GroupBox1);
    RadioButton1->setChecked(true);
    auto* choices = new QVBoxLayout(GroupBox1);
    choices->addWidget(RadioButton1);
    choices->addWidget(RadioButton2);

    BitBtn1 = new QPushButton(pictures::searchButton(), QStringLiteral("&Поиск"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, plat::guard([this] { BitBtn1Click(); }));
    // Enter in the text box searches, as the button does.
    connect(Edit1, &QLineEdit::returnPressed, this, plat::guard([this] { BitBtn1Click(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(186, 193)));
}

void TForm4::onActivated()
{
    Edit1->setFocus();
    // All selected, so typing replaces it, with the start of a long name in view.
    Edit1->setSelection(Edit1->text().size(), -int(Edit1->text().size()));
}

void TForm4::BitBtn1Click()
{
    if (!DataModule2->tblLekarstva->isOpen()) {
        close();
        DataModule2->requireOpen();
    }
    const QString field =
        RadioButton1->isChecked() ? QStringLiteral("nazvanie") : QStringLiteral("latinskoenazvanie");
    // Spaces around a name come from pasting or a slip of the thumb, never from the register.
    if (!DataModule2->findMedicine(field, Edit1->text().trimmed())) {
        plat::MessageRequest notFound;
        notFound.caption = QStringLiteral("Внимание!");
        notFound.text = QStringLiteral("Запись не найдена!");
        notFound.icon = QMessageBox::Warning;
        notFound.buttons = QMessageBox::Ok;
        plat::showMessage(this, notFound);
    }
    close();
}
