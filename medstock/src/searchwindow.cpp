/*
 * Builds a small search form and runs its lookup. The button, Enter in the text box and
 * searchFor() all end in search(), which reads the text and the chosen name field from the
 * widgets, hands them to the MedicineData object and closes the window whether or not a row was
 * found. The widgets themselves hold the state between searches.
 */
#include "searchwindow.h"

#include "medicinedata.h"
#include "medicinestore.h"
#include "pictures.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/dataset.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The widgets belong to the window through their Qt parents; data is only pointed to, so it must
// outlive any search.
SearchWindow::SearchWindow(MedicineData* data, QWidget* parent) : plat::Form(parent), m_data(data)
{
    setObjectName(QStringLiteral("searchWindow"));
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_textEdit = new QLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("searchedText"));
    m_textEdit->setAccessibleName(QStringLiteral("Искомое название"));
    // Room for a medicine's name as people type it.
    m_textEdit->setMinimumWidth(40 * m_textEdit->fontMetrics().averageCharWidth());
    auto* fieldFrame = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    m_russianNameChoice = new QRadioButton(QStringLiteral("&Русское название"), fieldFrame);
    m_latinNameChoice = new QRadioButton(QStringLiteral("&Латинское название"), fieldFrame);
    // Radio buttons with one parent exclude each other, so checking one here means exactly one is
    // chosen from the start, as search() expects.
    m_russianNameChoice->setChecked(true);
    auto* choices = new QVBoxLayout(fieldFrame);
    choices->addWidget(m_russianNameChoice);
    choices->addWidget(m_latinNameChoice);

    m_searchButton = new QPushButton(pictures::searchButton(), QStringLiteral("&Поиск"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    connect(m_searchButton, &QPushButton::clicked, this, plat::guard([this] { search(); }));
    // Enter in the text box searches, as the button does.
    connect(m_textEdit, &QLineEdit::returnPressed, this, plat::guard([this] { search(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textEdit);
    layout->addWidget(fieldFrame);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_searchButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Comes after the layouts are filled, since the hint is worked out from them. Each dimension
    // takes the larger value: a hint of 260 by 170 would give 260 by 193.
    setFixedSize(sizeHint().expandedTo(QSize(186, 193)));
}

void SearchWindow::onActivated()
{
    m_textEdit->setFocus();
    // All selected, so typing replaces it, with the start of a long name in view.
    m_textEdit->setSelection(m_textEdit->text().size(), -int(m_textEdit->text().size()));
}

void SearchWindow::openOver(QWidget* owner)
{
    // A window already open stays where the person moved it and is only brought up again.
    if (!isVisible()) plat::placeCentredOver(this, owner);
    showActive();
}

// Calls search() directly and not through the guarded connections, so an exception from it reaches
// the caller.
void SearchWindow::searchFor(const QString& text, bool latin)
{
    (latin ? m_latinNameChoice : m_russianNameChoice)->setChecked(true);
    m_textEdit->setText(text);
    search();
}

void SearchWindow::search()
{
    if (!m_data->medicines()->isOpen()) {
        // Closed before requireOpen(), because an exception from there would skip the close() at
        // the end.
        close();
        m_data->requireOpen();
    }
    const QString field =
        m_russianNameChoice->isChecked() ? medstore::medicine::Name : medstore::medicine::LatinName;
    // Spaces around a name come from pasting or a slip of the thumb, never from the register.
    if (!m_data->findMedicine(field, m_textEdit->text().trimmed())) {
        // Shown while the search window is still open, as it is the message's parent.
        plat::MessageRequest notFound;
        notFound.caption = QStringLiteral("Внимание!");
        notFound.text = QStringLiteral("Запись не найдена!");
        notFound.icon = QMessageBox::Warning;
        notFound.buttons = QMessageBox::Ok;
        plat::showMessage(this, notFound);
    }
    close();
}
