/*
 * Runs a search strip for a page view and keeps its counter in step with what the view reports.
 * Typing, the buttons, the keys and a newly loaded page all lead to search(), which hands the
 * field's text to the view; the answer comes back later through the view's found signal and
 * becomes the counter text. Visibility serves as the on/off state: while the bar is hidden,
 * findNext() and findPrevious() open it instead of searching, and a page load starts no search.
 */
#include "web/findbar.h"

#include "web/webview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace plat {

FindBar::FindBar(WebView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("Поиск на странице"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);

    auto* caption = new QLabel(QStringLiteral("&Найти:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setAccessibleName(QStringLiteral("Текст для поиска"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(220);
    // The ampersand in the caption makes Alt+Н jump to the field, which works only through this
    // buddy link.
    caption->setBuddy(m_text);

    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_previous->setText(QStringLiteral("Предыдущее"));
    m_previous->setAccessibleName(QStringLiteral("Предыдущее совпадение"));
    m_previous->setToolTip(QStringLiteral("Предыдущее совпадение (Shift+Enter, Shift+F3)"));
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_previous->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("findNext"));
    m_next->setText(QStringLiteral("Следующее"));
    m_next->setAccessibleName(QStringLiteral("Следующее совпадение"));
    m_next->setToolTip(QStringLiteral("Следующее совпадение (Enter, F3)"));
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_next->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    // Named by what it says («2 из 5»), which a screen reader reads out as it changes.
    m_count->setAccessibleDescription(QStringLiteral("Найдено на странице"));
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("999 из 999")) + 8);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("findClose"));
    m_close->setAccessibleName(QStringLiteral("Закрыть поиск"));
    m_close->setToolTip(QStringLiteral("Закрыть поиск (Esc)"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);

    layout->addWidget(caption);
    layout->addWidget(m_text);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_count);
    layout->addStretch(1);
    layout->addWidget(m_close);

    // Runs for an emptied field too, for instance after its clear button, and the empty search
    // then takes the marks away.
    connect(m_text, &QLineEdit::textChanged, this, [this] { search(false); });
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    // The text is read when the report arrives, not when the search began, so a report that comes
    // after the field was emptied leaves the counter blank instead of «Не найдено».
    connect(m_view, &WebView::found, this,
            [this](int active, int count) { m_count->setText(countText(m_text->text(), active, count)); });
    // Another page: the same text looked for on it.
    connect(m_view, &WebView::loadFinished, this, [this](bool) {
        if (isVisible() && !m_text->text().isEmpty()) search(false);
    });
    // Hidden explicitly, so that showing the window later does not bring the bar up with it.
    hide();
}

// Empty text wins over the numbers and gives a blank; then a count of 0 gives «Не найдено», and
// active 2 with count 5 gives «2 из 5».
QString FindBar::countText(const QString& text, int active, int count)
{
    if (text.isEmpty()) return {};
    if (count <= 0) return QStringLiteral("Не найдено");
    return QStringLiteral("%1 из %2").arg(active).arg(count);
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::open()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    // The text stays selected for typing over; Enter looks for it again from the match
    // last marked.
    m_text->selectAll();
}

void FindBar::close()
{
    // Without this check, closing a bar that is already hidden would still move the focus to the
    // page.
    if (!isVisible()) return;
    hide();
    m_view->find(QString());
    m_count->clear();
    m_view->focusPage();
}

void FindBar::findNext()
{
    // With the bar hidden, the first F3 only opens it with the old text selected; the next one
    // searches.
    if (!isVisible()) {
        open();
        return;
    }
    search(false);
}

void FindBar::findPrevious()
{
    if (!isVisible()) {
        open();
        return;
    }
    search(true);
}

void FindBar::search(bool backward)
{
    const QString text = m_text->text();
    if (text.isEmpty()) m_count->clear();
    m_view->find(text, backward);
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    // Enter stays here: the window around may give it to a default button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The line edit leaves Enter and Esc to its parent, which is how they get here from the
        // field. Shift turns the direction round.
        search(event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    case Qt::Key_Escape:
        close();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace plat
