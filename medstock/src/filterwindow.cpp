/*
 * Narrows the medicines to one group or one maker picked from two lookup lists. A choice acts at
 * once: its handler checks that the register is open, reads the id from the matching dataset and
 * passes it to filterBy, which replaces the filter and closes the window. The MedicineData pointer
 * is kept, so that object must outlive the window.
 */
#include "filterwindow.h"

#include "medicinedata.h"
#include "medicinestore.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"

#include <QLabel>
#include <QVBoxLayout>

FilterWindow::FilterWindow(MedicineData* data, QWidget* parent) : plat::Form(parent), m_data(data)
{
    setObjectName(QStringLiteral("filterWindow"));
    setWindowTitle(QStringLiteral("Выборка"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_groupChoice = new plat::DBLookupComboBox(this);
    m_groupChoice->setAccessibleName(QStringLiteral("Выборка по группам"));
    auto* groupLabel = new QLabel(QStringLiteral("Выборка по &группам"), this);
    // The buddy makes the marked letter work: Alt+Г moves the focus to the list.
    groupLabel->setBuddy(m_groupChoice);
    m_makerChoice = new plat::DBLookupComboBox(this);
    m_makerChoice->setAccessibleName(QStringLiteral("Выборка по производителю"));
    auto* makerLabel = new QLabel(QStringLiteral("Выборка по &производителю"), this);
    makerLabel->setBuddy(m_makerChoice);
    m_groupChoice->setListSource(data->groups(), medstore::Id, medstore::group::Name);
    m_makerChoice->setListSource(data->makers(), medstore::Id, medstore::maker::Name);
    connect(m_groupChoice, &plat::DBLookupComboBox::entryChosen, this,
            plat::guard([this] { filterByGroup(); }));
    connect(m_makerChoice, &plat::DBLookupComboBox::entryChosen, this,
            plat::guard([this] { filterByMaker(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupLabel);
    layout->addWidget(m_groupChoice);
    layout->addSpacing(10);
    layout->addWidget(makerLabel);
    layout->addWidget(m_makerChoice);
    layout->addStretch(1);
    // Each dimension takes the larger value, so a hint of 350 by 140 gives 350 by 163.
    setFixedSize(sizeHint().expandedTo(QSize(320, 163)));
}

void FilterWindow::filterBy(const QString& field, const QString& key)
{
    plat::Dataset* medicines = m_data->medicines();
    // The previous filter goes first; the new one is never combined with it. The key is
    // a bound value, never spliced into SQL.
    if (medicines->isFiltered()) medicines->clearFilter();
    // Closing comes last, so an exception here leaves the window open.
    medicines->setFilter(field, key);
    close();
}

void FilterWindow::filterByGroup()
{
    m_data->requireOpen();
    // The key comes from the groups dataset, not the combo box, so the choice must already have
    // made the chosen entry its current row.
    filterBy(medstore::medicine::Group, m_data->groups()->asString(medstore::Id));
}

void FilterWindow::filterByMaker()
{
    m_data->requireOpen();
    filterBy(medstore::medicine::Maker, m_data->makers()->asString(medstore::Id));
}
