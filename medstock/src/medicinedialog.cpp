#include "medicinedialog.h"

#include "datamodule.h"
#include "medicinestore.h"
#include "pictures.h"

#include "app/error.h"
#include "app/guard.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

const QString TForm3::AddingTitle = QStringLiteral("Добавление");
const QString TForm3::EditingTitle = QStringLiteral("Изменение");

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QDate FirstDate(1900, 1, 1);
const QDate LastDate(2099, 12, 31);
// The dates a new medicine starts with until the pharmacist saves others.
const QDate StartDate(2008, 4, 20);

// A date picker that never turns a typed date into another one. A plain QDateEdit drops
// keys that would leave its range and, on leaving the field, puts back the previous date
// for a text it cannot read: the pharmacist would store a date never seen. Here any year
// can be typed, and text that is no date stays as typed, for "Сохранить" to refuse it
// with a word about why.
class DatePicker : public QDateEdit
{
public:
    explicit DatePicker(QWidget* parent) : QDateEdit(parent)
    {
        setCalendarPopup(true);
        setDisplayFormat(DateFormat);
        setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    }

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        if (hasAcceptableInput()) {
            QDateEdit::focusOutEvent(e);
            return;
        }
        QWidget::focusOutEvent(e);
    }
};

QDateEdit* datePicker(QWidget* parent, const QString& name)
{
    auto* picker = new DatePicker(parent);
    picker->setAccessibleName(name);
    picker->setDate(StartDate);
    return picker;
}

// The date the picker shows as typed, or why it cannot be stored.
QDate typedDate(const QDateEdit* picker, const QString& name)
{
    const QString text = picker->text().trimmed();
    const QDate date = QDate::fromString(text, DateFormat);
    if (!date.isValid())
        throw plat::Error(QStringLiteral("%1 «%2» — такой даты нет. Введите дату в виде ДД.ММ.ГГГГ, "
                                         "например 20.04.2008.")
                              .arg(name, text));
    if (date < FirstDate || date > LastDate)
        throw plat::Error(QStringLiteral("%1 %2 не принята: в реестре хранятся даты с %3 по %4.")
                              .arg(name, text, FirstDate.toString(DateFormat), LastDate.toString(DateFormat)));
    return date;
}

// The stored ISO text as a date; blank or text that is no date gives an invalid date.
QDate storedDate(const QVariant& value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

TForm3::TForm3(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(AddingTitle);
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
    m_lastMade = m_lastExpiry = StartDate;
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2})
        connect(picker, &QDateEdit::dateChanged, this, [this, picker] {
            (picker == DateTimePicker1 ? m_madeTouched : m_expiryTouched) = true;
        });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Tab goes down the dialog as the fields stand on screen.
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, DBLookupComboBox2);
    setTabOrder(DBLookupComboBox2, BitBtn1);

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

void TForm3::onActivated()
{
    DBEdit1->setFocus();
    // All selected, so typing replaces it, with the start of a long name in view.
    DBEdit1->setSelection(DBEdit1->text().size(), -int(DBEdit1->text().size()));
}

void TForm3::keyPressEvent(QKeyEvent* e)
{
    // Enter reaches the dialog only when the control with the focus has no use for it:
    // an open list takes its Enter as the choice of an entry.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        plat::guarded([this] { BitBtn1Click(); });
        return;
    }
    plat::Form::keyPressEvent(e);
}

void TForm3::prepareForCurrentRow()
{
    plat::Dataset* medicines = DataModule2->tblLekarstva;
    const bool editing = medicines->state() == plat::Dataset::State::Edit;
    setWindowTitle(editing ? EditingTitle : AddingTitle);
    // A medicine being edited shows its own dates; a new one the dates saved last. A date
    // the row lacks (or holds as text that is no date) is shown as the last one but is
    // written only when the pharmacist changes it.
    const QDate made = editing ? storedDate(medicines->value(QStringLiteral("dataizg"))) : QDate();
    const QDate expiry = editing ? storedDate(medicines->value(QStringLiteral("srokgodnosti"))) : QDate();
    const QSignalBlocker b1(DateTimePicker1), b2(DateTimePicker2);
    DateTimePicker1->setDate(made.isValid() ? made : m_lastMade);
    DateTimePicker2->setDate(expiry.isValid() ? expiry : m_lastExpiry);
    m_madeTouched = m_expiryTouched = false;
}

void TForm3::BitBtn1Click()
{
    const QDate made = typedDate(DateTimePicker1, QStringLiteral("Дата изготовления"));
    const QDate expiry = typedDate(DateTimePicker2, QStringLiteral("Срок годности"));
    plat::Dataset* medicines = DataModule2->tblLekarstva;
    const bool adding = medicines->state() != plat::Dataset::State::Edit;
    medicines->edit(); // nothing happens while the row is being added or edited
    // An edited medicine keeps the dates it had unless the pharmacist changed them.
    if (adding || m_madeTouched) medicines->setValue(QStringLiteral("dataizg"), made);
    if (adding || m_expiryTouched) medicines->setValue(QStringLiteral("srokgodnosti"), expiry);
    // A refused store stops here: the message is shown, the dialog stays open and the
    // row keeps what was typed.
    medicines->post();
    m_lastMade = made;
    m_lastExpiry = expiry;
    close();
}
