#include "medicinedialog.h"

#include "medicinedata.h"
#include "medicinestore.h"
#include "pictures.h"

#include "app/error.h"
#include "app/guard.h"
#include "app/placement.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"
#include "data/dbwidgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

const QString MedicineDialog::AddingTitle = QStringLiteral("Добавление");
const QString MedicineDialog::EditingTitle = QStringLiteral("Изменение");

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
        throw plat::Error(
            QStringLiteral("%1 %2 не принята: в реестре хранятся даты с %3 по %4.")
                .arg(name, text, FirstDate.toString(DateFormat), LastDate.toString(DateFormat)));
    return date;
}

// The stored ISO text as a date; blank or text that is no date gives an invalid date.
QDate storedDate(const QVariant& value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

MedicineDialog::MedicineDialog(MedicineData* data, QWidget* parent) : plat::Form(parent), m_data(data)
{
    setObjectName(QStringLiteral("medicineDialog"));
    setWindowTitle(AddingTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* frame = new QGroupBox(QStringLiteral("Лекарства"), this);
    auto label = [frame](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, frame);
        l->setBuddy(buddy);
        return l;
    };
    m_nameEdit = new plat::DBEdit(frame);
    m_nameEdit->setAccessibleName(QStringLiteral("Название"));
    m_nameEdit->setMaxLength(medstore::NameLength);
    QLabel* nameLabel = label(QStringLiteral("&Название"), m_nameEdit);
    m_latinNameEdit = new plat::DBEdit(frame);
    m_latinNameEdit->setAccessibleName(QStringLiteral("Латинское название"));
    m_latinNameEdit->setMaxLength(medstore::NameLength);
    QLabel* latinNameLabel = label(QStringLiteral("&Латинское название"), m_latinNameEdit);
    m_madePicker = datePicker(frame, QStringLiteral("Дата изготовления"));
    QLabel* madeLabel = label(QStringLiteral("&Дата изготовления"), m_madePicker);
    m_expiryPicker = datePicker(frame, QStringLiteral("Срок годности"));
    QLabel* expiryLabel = label(QStringLiteral("Сро&к годности"), m_expiryPicker);
    m_makerChoice = new plat::DBLookupComboBox(frame);
    m_makerChoice->setAccessibleName(QStringLiteral("Производитель"));
    QLabel* makerLabel = label(QStringLiteral("&Производитель"), m_makerChoice);
    m_groupChoice = new plat::DBLookupComboBox(frame);
    m_groupChoice->setAccessibleName(QStringLiteral("Группа"));
    QLabel* groupLabel = label(QStringLiteral("&Группа"), m_groupChoice);

    // On screen the pickers stand between the Latin name and the maker.
    auto* fields = new QVBoxLayout(frame);
    for (auto [l, control] : {std::pair<QLabel*, QWidget*>{nameLabel, m_nameEdit},
                              {latinNameLabel, m_latinNameEdit},
                              {madeLabel, m_madePicker},
                              {expiryLabel, m_expiryPicker},
                              {makerLabel, m_makerChoice},
                              {groupLabel, m_groupChoice}}) {
        fields->addWidget(l);
        fields->addWidget(control);
        fields->addSpacing(4);
    }
    fields->addStretch(1);

    m_saveButton = new QPushButton(pictures::saveButton(), QStringLiteral("&Сохранить"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, plat::guard([this] { save(); }));
    m_lastMade = m_lastExpiry = StartDate;
    connect(m_madePicker, &QDateEdit::dateChanged, this, [this] { m_madeTouched = true; });
    connect(m_expiryPicker, &QDateEdit::dateChanged, this, [this] { m_expiryTouched = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Tab goes down the dialog as the fields stand on screen.
    setTabOrder(m_nameEdit, m_latinNameEdit);
    setTabOrder(m_latinNameEdit, m_madePicker);
    setTabOrder(m_madePicker, m_expiryPicker);
    setTabOrder(m_expiryPicker, m_makerChoice);
    setTabOrder(m_makerChoice, m_groupChoice);
    setTabOrder(m_groupChoice, m_saveButton);

    m_nameEdit->bind(data->medicines(), medstore::medicine::Name);
    m_latinNameEdit->bind(data->medicines(), medstore::medicine::LatinName);
    m_makerChoice->bind(data->medicines(), MedicineData::MakerName);
    m_groupChoice->bind(data->medicines(), MedicineData::GroupName);
    // A fixed frame at least as large as the dialog was designed, larger where today's fonts
    // need it.
    setFixedSize(sizeHint().expandedTo(QSize(259, 418)));
}

void MedicineDialog::onActivated()
{
    m_nameEdit->setFocus();
    // All selected, so typing replaces it, with the start of a long name in view.
    m_nameEdit->setSelection(m_nameEdit->text().size(), -int(m_nameEdit->text().size()));
}

void MedicineDialog::keyPressEvent(QKeyEvent* e)
{
    // Enter reaches the dialog only when the control with the focus has no use for it:
    // an open list takes its Enter as the choice of an entry.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        plat::guarded([this] { save(); });
        return;
    }
    plat::Form::keyPressEvent(e);
}

void MedicineDialog::openForCurrentRow(QWidget* owner)
{
    prepareForCurrentRow();
    plat::showModal(this, owner);
}

void MedicineDialog::prepareForCurrentRow()
{
    plat::Dataset* medicines = m_data->medicines();
    const bool editing = medicines->state() == plat::Dataset::State::Edit;
    setWindowTitle(editing ? EditingTitle : AddingTitle);
    // A medicine being edited shows its own dates; a new one the dates saved last. A date
    // the row lacks (or holds as text that is no date) is shown as the last one but is
    // written only when the pharmacist changes it.
    const QDate made = editing ? storedDate(medicines->value(medstore::medicine::Made)) : QDate();
    const QDate expiry = editing ? storedDate(medicines->value(medstore::medicine::Expiry)) : QDate();
    const QSignalBlocker madeQuiet(m_madePicker), expiryQuiet(m_expiryPicker);
    m_madePicker->setDate(made.isValid() ? made : m_lastMade);
    m_expiryPicker->setDate(expiry.isValid() ? expiry : m_lastExpiry);
    m_madeTouched = m_expiryTouched = false;
}

void MedicineDialog::save()
{
    const QDate made = typedDate(m_madePicker, QStringLiteral("Дата изготовления"));
    const QDate expiry = typedDate(m_expiryPicker, QStringLiteral("Срок годности"));
    plat::Dataset* medicines = m_data->medicines();
    const bool adding = medicines->state() != plat::Dataset::State::Edit;
    medicines->edit(); // nothing happens while the row is being added or edited
    // An edited medicine keeps the dates it had unless the pharmacist changed them.
    if (adding || m_madeTouched) medicines->setValue(medstore::medicine::Made, made);
    if (adding || m_expiryTouched) medicines->setValue(medstore::medicine::Expiry, expiry);
    // A refused store stops here: the message is shown, the dialog stays open and the
    // row keeps what was typed.
    medicines->post();
    m_lastMade = made;
    m_lastExpiry = expiry;
    close();
}
