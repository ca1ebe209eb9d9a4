#include "medicinedialog.h"

#include "datamodule.h"
#include "medicinestore.h"
#include "pictures.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

namespace {

QDateEdit* datePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(parent);
    picker->setAccessibleName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Dates a register can hold sensibly; the picker refuses the rest as it is typed.
    picker->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    // The date the dialog was made with; from then on the last date chosen stays.
    picker->setDate(QDate(2008, 4, 20));
    return picker;
}

} // namespace

TForm3::TForm3(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Добавление"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    GroupBox1 = new QGroupBox(QStringLiteral("Лекарства"), this);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, GroupBox1);
        l->setBuddy(buddy);
        return l;
    };
    DBEdit1 = new plat::DBEdit(GroupBox1);
    DBEdit1->setAccessibleName(QStringLiteral("Название"));
    DBEdit1->setMaxLength(medstore::NameLength);
    Label1 = label(QStringLiteral("&Название"), DBEdit1);
    DBEdit2 = new plat::DBEdit(GroupBox1);
    DBEdit2->setAccessibleName(QStringLiteral("Латинское название"));
    DBEdit2->setMaxLength(medstore::NameLength);
    Label2 = label(QStringLiteral("&Латинское название"), DBEdit2);
    DateTimePicker1 = datePicker(GroupBox1, QStringLiteral("Дата изготовления"));
    Label3 = label(QStringLiteral("&Дата изготовления"), DateTimePicker1);
    DateTimePicker2 = datePicker(GroupBox1, QStringLiteral("Срок годности"));
    Label4 = label(QStringLiteral("Сро&к годности"), DateTimePicker2);
    DBLookupComboBox1 = new plat::DBLookupComboBox(GroupBox1);
    DBLookupComboBox1->setAccessibleName(QStringLiteral("Производитель"));
    Label5 = label(QStringLiteral("&Производитель"), DBLookupComboBox1);
    DBLookupComboBox2 = new plat::DBLookupComboBox(GroupBox1);
    DBLookupComboBox2->setAccessibleName(QStringLiteral("Группа"));
    Label6 = label(QStringLiteral("&Группа"), DBLookupComboBox2);

    // On screen the pickers stand between the Latin name and the maker.
    auto* fields = new QVBoxLayout(GroupBox1);
    for (auto [l, control] : {std::pair<QLabel*, QWidget*>{Label1, DBEdit1},
                              {Label2, DBEdit2},
                              {Label3, DateTimePicker1},
                              {Label4, DateTimePicker2},
                              {Label5, DBLookupComboBox1},
                              {Label6, DBLookupComboBox2}}) {
        fields->addWidget(l);
        fields->addWidget(control);
        fields->addSpacing(4);
    }
    fields->addStretch(1);

    BitBtn1 = new QPushButton(pictures::saveButton(), QStringLiteral("&Сохранить"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, plat::guard([this] { BitBtn1Click(); }));
    // Enter anywhere in the dialog saves, as the button would.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, plat::guard([this] { BitBtn1Click(); }));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The names and the lookups first, then the dates, as the fields were ordered.
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, DBLookupComboBox2);
    setTabOrder(DBLookupComboBox2, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, BitBtn1);

    if (DataModule2) {
        DBEdit1->bind(DataModule2->srcLekarstva, QStringLiteral("nazvanie"));
        DBEdit2->bind(DataModule2->srcLekarstva, QStringLiteral("latinskoenazvanie"));
        DBLookupComboBox1->bind(DataModule2->srcLekarstva, QStringLiteral("pProizvoditel"));
        DBLookupComboBox2->bind(DataModule2->srcLekarstva, QStringLiteral("gGpuppa"));
    }
    // A fixed frame at least as large as the dialog was designed, larger where today's fonts
    // need it.
    setFixedSize(sizeHint().expandedTo(QSize(259, 418)));
}

void TForm3::FormActivate()
{
    DBEdit1->setFocus();
    // All selected, so typing replaces it, with the start of a long name in view.
    DBEdit1->setSelection(DBEdit1->text().size(), -int(DBEdit1->text().size()));
}

void TForm3::BitBtn1Click()
{
    plat::Dataset* medicines = DataModule2->tblLekarstva;
    medicines->edit(); // nothing happens while the row is being added or edited
    medicines->setValue(QStringLiteral("dataizg"), DateTimePicker1->date());
    medicines->setValue(QStringLiteral("srokgodnosti"), DateTimePicker2->date());
    // A refused store stops here: the message is shown, the dialog stays open and the
    // row keeps what was typed.
    medicines->post();
    close();
}
