#include "filterwindow.h"

#include "datamodule.h"

#include "app/guard.h"
#include "data/dataset.h"
#include "data/dblookupcombo.h"

#include <QLabel>
#include <QVBoxLayout>

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Выборка"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    DBLookupComboBox1 = new plat::DBLookupComboBox(this);
    DBLookupComboBox1->setAccessibleName(QStringLiteral("Выборка по группам"));
    Label1 = new QLabel(QStringLiteral("Выборка по &группам"), this);
    Label1->setBuddy(DBLookupComboBox1);
    DBLookupComboBox2 = new plat::DBLookupComboBox(this);
    DBLookupComboBox2->setAccessibleName(QStringLiteral("Выборка по производителю"));
    Label2 = new QLabel(QStringLiteral("Выборка по &производителю"), this);
    Label2->setBuddy(DBLookupComboBox2);
    if (DataModule2) {
        DBLookupComboBox1->setListSource(DataModule2->srcGruppa, QStringLiteral("id"),
                                         QStringLiteral("gruppa"));
        DBLookupComboBox2->setListSource(DataModule2->srcProizvoditel, QStringLiteral("id"),
                                         QStringLiteral("proizvoditel"));
    }
    connect(DBLookupComboBox1, &plat::DBLookupComboBox::entryChosen, this,
            plat::guard([this] { DBLookupComboBox1Click(); }));
    connect(DBLookupComboBox2, &plat::DBLookupComboBox::entryChosen, this,
            plat::guard([this] { DBLookupComboBox2Click(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBLookupComboBox1);
    layout->addSpacing(10);
    layout->addWidget(Label2);
    layout->addWidget(DBLookupComboBox2);
    layout->addStretch(1);
    setFixedSize(sizeHint().expandedTo(QSize(320, 163)));
}

void TForm5::filterBy(const QString& field, const QString& key)
{
    plat::Dataset* medicines = DataModule2->tblLekarstva;
    // The previous filter goes first; the new one is never combined with it. The key is
    // a bound value, never spliced into SQL.
    if (medicines->isFiltered()) medicines->clearFilter();
    medicines->setFilter(field, key);
    close();
}

void TForm5::DBLookupComboBox1Click()
{
    DataModule2->requireOpen();
    filterBy(QStringLiteral("gruppa"), DataModule2->tblGruppa->asString(QStringLiteral("id")));
}

void TForm5::DBLookupComboBox2Click()
{
    DataModule2->requireOpen();
    filterBy(QStringLiteral("proizvoditel"), DataModule2->tblProizvoditel->asString(QStringLiteral("id")));
}
