/*
 * Runs the search box: text goes in, a list of found medicines comes out, and choosing one moves
 * the medicines dataset to it. A text change starts a short timer, search() then hands the text
 * and the dataset's filter to MedicineFinder, and the answer returns by signal to showResult() or
 * showFailure(). m_shownText records which text the list belongs to, so an early Enter can wait
 * for its list. connectData() has to come before any search can run.
 */
#include "findbar.h"

#include "medicinedata.h"
#include "medicinestore.h"

#include "app/error.h"
#include "app/guard.h"
#include "data/dataset.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QTimer>

FindBar::FindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findBar"));
    auto* label = new QLabel(QStringLiteral("На&йти:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("findBox"));
    m_edit->setAccessibleName(QStringLiteral("Найти лекарство по части названия"));
    m_edit->setPlaceholderText(QStringLiteral("часть русского или латинского названия (Ctrl+K)"));
    m_edit->setMaxLength(medstore::NameLength);
    m_edit->setClearButtonEnabled(true);
    label->setBuddy(m_edit);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("findSummary"));
    // Its text is its accessible name, read out as it changes.
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("findResults"));
    m_results->setAccessibleName(QStringLiteral("Найденные лекарства"));
    m_results->setUniformItemSizes(true);
    // Room for about eight lines of text; a longer list scrolls.
    m_results->setMaximumHeight(m_results->fontMetrics().height() * 8 + 8);
    m_results->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_edit, 0, 1);
    layout->addWidget(m_summary, 0, 2);
    layout->addWidget(m_results, 1, 1, 1, 2);
    layout->setColumnStretch(1, 1);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(TypingPause);
    connect(m_pause, &QTimer::timeout, this, &FindBar::search);
    // Starting a running timer begins its wait again, so keys 30 ms apart lead to one search, 40
    // ms after the last of them.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { m_pause->start(); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // The list still belongs to another text, so choosing from it now could take the wrong
        // medicine. The Enter is remembered and showResult() carries it out; with an empty box
        // there is nothing to wait for.
        if (m_shownText != m_edit->text()) {
            m_chooseWhenShown = !m_edit->text().isEmpty();
            return;
        }
        plat::guarded([&] { chooseResult(m_results->currentRow() < 0 ? 0 : m_results->currentRow()); });
    });
    // textEdited comes from the user's typing and not from setText(), so typing on after Enter
    // withdraws that Enter.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_chooseWhenShown = false; });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { plat::guarded([&] { chooseResult(m_results->row(item)); }); });
    m_edit->installEventFilter(this);
    m_results->installEventFilter(this);

    // Wherever the keyboard is in the window.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), parent ? parent : this);
    connect(shortcut, &QShortcut::activated, this, &FindBar::focusBox);
}

FindBar::~FindBar() = default;

void FindBar::connectData(MedicineData* data)
{
    m_data = data;
    // A second call replaces the finder, and deleting the old one also drops its signal
    // connections. On the first call the pointer is null, which delete accepts.
    delete m_finder;
    const RegisterConnection& connection = data->connection();
    // For a register on a server the file path is left empty; otherwise the full path is given.
    m_finder = new MedicineFinder(connection.onServer() ? QString() : connection.fullPath(),
                                  connection.server, this);
    connect(m_finder, &MedicineFinder::found, this, &FindBar::showResult);
    connect(m_finder, &MedicineFinder::failed, this, &FindBar::showFailure);
    // Another choice of group or maker changes what the box finds.
    connect(data->medicines(), &plat::Dataset::rowsChanged, this, [this] {
        if (!m_edit->text().isEmpty()) m_pause->start();
    });
    // A text entered before the register was connected is searched now, since its own timer may
    // have run out with no finder to ask.
    if (!m_edit->text().isEmpty()) m_pause->start();
}

QString FindBar::summary() const
{
    return m_summary->text();
}

void FindBar::focusBox()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void FindBar::setText(const QString& text)
{
    m_edit->setText(text);
}

// Returns the bar to its starting state, including an Enter still waiting for its list.
void FindBar::clear()
{
    m_chooseWhenShown = false;
    m_shownText.clear();
    m_pause->stop();
    if (m_finder) m_finder->cancel();
    m_edit->clear();
    // Emptying a box that held text emits textChanged, which starts the timer again. Without this
    // second stop search() would run 40 ms later and emit resultsShown() for a box already
    // cleared.
    m_pause->stop();
    m_results->clear();
    m_results->hide();
    m_summary->clear();
    Q_EMIT leaveRequested();
}

void FindBar::search()
{
    const QString text = m_edit->text();
    // An empty box is answered here without the finder, and resultsShown() is still emitted for
    // those who wait on it.
    if (text.isEmpty()) {
        m_shownText.clear();
        if (m_finder) m_finder->cancel();
        m_results->clear();
        m_results->hide();
        m_summary->clear();
        Q_EMIT resultsShown();
        return;
    }
    // connectData() sets the finder and m_data together, so testing the finder covers m_data too.
    // With no open register the function ends without a signal.
    if (!m_finder || !m_data->medicines()->isOpen()) return;
    const plat::Dataset* medicines = m_data->medicines();
    // The filter is read at this moment, so the search follows the group or maker in force when
    // the timer ends.
    m_finder->find({text, medicines->filterField(), medicines->filterValue()});
}

void FindBar::showResult(const FindResult& result)
{
    // A result of a text since changed is followed by the new text's.
    if (result.text != m_edit->text()) return;
    m_shownText = result.text;
    m_failureSaid = false;
    // Painting is held back while the list is emptied and refilled, so the change appears in one
    // step.
    m_results->setUpdatesEnabled(false);
    m_results->clear();
    for (const FoundMedicine& medicine : result.medicines) {
        auto* item = new QListWidgetItem(
            medicine.latinName.isEmpty() ? medicine.name
                                         : QStringLiteral("%1 — %2").arg(medicine.name, medicine.latinName),
            m_results);
        // The id travels with the line because names may repeat; chooseResult() reads it back to
        // find the record.
        item->setData(Qt::UserRole, medicine.id);
    }
    // The first line becomes current, so Enter in the box takes it unless another has been picked.
    if (!result.medicines.isEmpty()) m_results->setCurrentRow(0);
    m_results->setUpdatesEnabled(true);
    m_results->setVisible(!result.medicines.isEmpty());
    if (result.medicines.isEmpty())
        m_summary->setText(QStringLiteral("Не найдено"));
    else if (result.more)
        m_summary->setText(QStringLiteral("Показаны первые %1: уточните").arg(result.medicines.size()));
    else
        m_summary->setText(QStringLiteral("Найдено: %1").arg(result.medicines.size()));
    Q_EMIT resultsShown();
    if (m_chooseWhenShown) {
        // Dropped before choosing, so one Enter is used up by one result.
        m_chooseWhenShown = false;
        plat::guarded([&] { chooseResult(0); });
    }
}

// Empties the list and forgets its text, as the lines no longer answer what is in the box. The
// message stays in the tooltip even when it is not announced again.
void FindBar::showFailure(const QString& message)
{
    m_results->clear();
    m_results->hide();
    m_summary->setText(QStringLiteral("Ошибка поиска"));
    m_summary->setToolTip(message);
    m_shownText.clear();
    m_chooseWhenShown = false;
    if (!m_failureSaid) {
        // Set before the throw, because nothing after a throw in the same lambda would run.
        // showResult() resets it, so a failure after a good search is announced anew.
        m_failureSaid = true;
        plat::guarded([&] { throw plat::Error(message); });
    }
    Q_EMIT resultsShown();
}

// A row outside the list gives no item and the call does nothing, so Enter on an empty list (row
// 0) or with no current line (row -1) is harmless. Other failures are thrown, which is why the
// callers in this class wrap the call in plat::guarded.
void FindBar::chooseResult(int row)
{
    QListWidgetItem* item = m_results->item(row);
    if (!item || !m_data) return;
    m_data->requireOpen();
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    // The list is a snapshot of an earlier search, so its medicine may be gone by now. The
    // keyboard leaves the bar only if the record was found.
    if (!m_data->medicines()->locate(medstore::Id, id))
        throw plat::Error(QStringLiteral("Лекарство «%1» больше не найдено в таблице %2 (%3): его удалили "
                                         "или изменили с другого рабочего места.")
                              .arg(item->text(), medstore::Medicines, m_data->connection().location()));
    Q_EMIT leaveRequested();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The filter sits on both the box and the list, so Esc clears from either.
        if (key->key() == Qt::Key_Escape) {
            clear();
            return true;
        }
        // Down leads into the list, on its first medicine.
        if (watched == m_edit && key->key() == Qt::Key_Down && m_results->isVisible()) {
            m_results->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == m_results && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            plat::guarded([&] { chooseResult(m_results->currentRow()); });
            // Reported as handled, so the list does not also activate the line and choose the
            // medicine a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
