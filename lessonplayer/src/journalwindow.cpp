#include "journalwindow.h"

#include "registerstore.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dbgrid.h"
#include "data/dbnavigator.h"

#include "app/error.h"

#include <QTimer>
#include <QVBoxLayout>

JournalWindow::JournalWindow(plat::Dataset& studentRegister, QWidget* parent) : plat::Form(parent)
{
    namespace student = registerstore::field;
    setObjectName(QStringLiteral("journalWindow"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString(24, QLatin1Char(' ')) + QStringLiteral("Просмотр  журнала и рейтинга"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_grid = new plat::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(QStringLiteral("Журнал учащихся"));
    m_grid->setDataset(&studentRegister);
    plat::GridColumn number{QString::fromLatin1(student::Number), QStringLiteral("N"), 25};
    plat::GridColumn name{QString::fromLatin1(student::Name), QStringLiteral("ФИО"), 229};
    plat::GridColumn group{QString::fromLatin1(student::Class), QStringLiteral("Группа"), 63};
    plat::GridColumn rating{QString::fromLatin1(student::Rating), QStringLiteral("Рейтинг"), 48, true};
    plat::GridColumn page{QString::fromLatin1(student::Page), QStringLiteral("Страница"), 56, true};
    plat::GridColumn codeWord{QString::fromLatin1(student::CodeWord), QStringLiteral("Шифр"), -1, true};
    // Code words are kept as hashes; the journal shows a fixed mask, nothing of the word.
    codeWord.mask = QStringLiteral("******");
    m_grid->setColumns({number, name, group, rating, page, codeWord});
    layout->addWidget(m_grid);

    m_navigator = new plat::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setDataset(&studentRegister);
    layout->addWidget(m_navigator);
    resize(529, 250);
    setMinimumSize(529, 250);

    // Results other PCs of the class store appear while the journal is open. A store that
    // cannot be read just now leaves the rows as last read; the next look tries again.
    m_follow = new QTimer(this);
    m_follow->setInterval(FollowIntervalMs);
    connect(m_follow, &QTimer::timeout, this, [&studentRegister] {
        if (!studentRegister.isOpen()) return;
        try {
            studentRegister.refreshIfChanged();
        } catch (const plat::Error&) {
        }
    });
}

void JournalWindow::showEvent(QShowEvent* event)
{
    m_follow->start();
    plat::Form::showEvent(event);
}

void JournalWindow::hideEvent(QHideEvent* event)
{
    m_follow->stop();
    plat::Form::hideEvent(event);
}
