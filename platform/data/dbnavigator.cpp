/*
 * Builds a row of tool buttons that drive a dataset and keeps them enabled or disabled to match
 * its state. A click goes to run(), which performs the action on the dataset under guarded() and
 * then refreshes the buttons. The dataset's own signals also lead to updateButtons(), so moves and
 * edits made elsewhere show up here too. The dataset is not owned: its pointer is dropped when the
 * dataset is destroyed, and with no dataset every button is disabled.
 */
#include "data/dbnavigator.h"

#include "app/guard.h"
#include "app/messages.h"
#include "data/dataset.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace plat {

namespace {

struct ButtonLook
{
    const char* glyph;
    const char* hint;
};

// Text glyphs rather than pictures: they scale with the font and need no resources.
constexpr ButtonLook Looks[] = {
    {"|◀", "Первая запись"},       {"◀", "Предыдущая запись"},   {"▶", "Следующая запись"},
    {"▶|", "Последняя запись"},    {"+", "Вставить запись"},     {"−", "Удалить запись"},
    {"▲", "Редактировать запись"}, {"✔", "Сохранить изменения"}, {"✖", "Отменить изменения"},
    {"↻", "Обновить данные"},
};

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The same number picks the button's look, its slot in m_buttons and the action passed to
    // run(), so the rows of Looks must stay in the order of the Button values. The lambda copies
    // i, which keeps each button tied to its own action.
    for (int i = First; i <= Refresh; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(Looks[i].glyph));
        b->setToolTip(QString::fromUtf8(Looks[i].hint));
        b->setAccessibleName(QString::fromUtf8(Looks[i].hint));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(b, &QToolButton::clicked, this, [this, i] { run(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    setAccessibleName(QStringLiteral("Панель записей"));
    updateButtons();
}

void DBNavigator::setDataset(Dataset* dataset)
{
    // This also drops the destroyed handler below; left connected, the old dataset's end would
    // clear the pointer to the new one.
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::currentChanged, this, &DBNavigator::updateButtons);
        connect(m_dataset, &Dataset::stateChanged, this, &DBNavigator::updateButtons);
        connect(m_dataset, &Dataset::rowsChanged, this, &DBNavigator::updateButtons);
        connect(m_dataset, &QObject::destroyed, this, [this] {
            // Cleared first, because updateButtons() would otherwise call into a dataset that is
            // already being destroyed.
            m_dataset = nullptr;
            updateButtons();
        });
    }
    updateButtons();
}

void DBNavigator::run(Button which)
{
    if (!m_dataset) return;
    Dataset* ds = m_dataset;
    guarded([&] {
        switch (which) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Delete: {
            if (m_confirmDelete) {
                MessageRequest ask;
                ask.caption = applicationTitle();
                ask.text = QStringLiteral("Удалить запись?");
                ask.icon = QMessageBox::Question;
                ask.buttons = QMessageBox::Yes | QMessageBox::No;
                // Any answer but Yes leaves the switch before remove().
                if (showMessage(window(), ask) != QMessageBox::Yes) break;
            }
            ds->remove();
            break;
        }
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        }
    });
    // A refused action may have changed nothing the signals report.
    updateButtons();
}

void DBNavigator::updateButtons()
{
    const bool open = m_dataset && m_dataset->isOpen();
    const Dataset::State state = open ? m_dataset->state() : Dataset::State::Inactive;
    const bool editing = state == Dataset::State::Edit || state == Dataset::State::Insert;
    const int count = open ? m_dataset->recordCount() : 0;
    const int row = open ? m_dataset->recNo() : -1;
    // Moving is offered while a row is edited too: the move stores it first.
    m_buttons[First]->setEnabled(open && row > 0);
    m_buttons[Prior]->setEnabled(open && row > 0);
    // With 3 rows, row 0 allows Next and Last (0 < 2) but not First and Prior; row 2 is the
    // reverse. Row -1 disables all four.
    m_buttons[Next]->setEnabled(open && row >= 0 && row < count - 1);
    m_buttons[Last]->setEnabled(open && row >= 0 && row < count - 1);
    m_buttons[Insert]->setEnabled(open);
    m_buttons[Delete]->setEnabled(open && count > 0);
    m_buttons[Edit]->setEnabled(open && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
}

} // namespace plat
