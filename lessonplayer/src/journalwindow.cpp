#include "journalwindow.h"

#include "registerwindow.h"

#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include <QVBoxLayout>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString(24, QLatin1Char(' ')) + QStringLiteral("Просмотр  журнала и рейтинга"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new plat::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Журнал учащихся"));
    DBGrid1->setDataset(regi->DataSource1);
    plat::GridColumn nom{QStringLiteral("Nom"), QStringLiteral("N"), 25};
    plat::GridColumn fio{QStringLiteral("Fio"), QStringLiteral("ФИО"), 229};
    plat::GridColumn gruppa{QStringLiteral("Gruppa"), QStringLiteral("Группа"), 63};
    plat::GridColumn rejting{QStringLiteral("Rejting"), QStringLiteral("Рейтинг"), 48, true};
    plat::GridColumn page{QStringLiteral("Page"), QStringLiteral("Страница"), 56, true};
    plat::GridColumn word{QStringLiteral("Word"), QStringLiteral("Шифр"), -1, true};
    // Code words are kept as hashes; the journal shows a fixed mask, nothing of the word.
    word.mask = QStringLiteral("******");
    DBGrid1->setColumns({nom, fio, gruppa, rejting, page, word});
    layout->addWidget(DBGrid1);

    DBNavigator1 = new plat::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataset(regi->DataSource1);
    layout->addWidget(DBNavigator1);
    resize(529, 250);
    setMinimumSize(529, 250);
}
