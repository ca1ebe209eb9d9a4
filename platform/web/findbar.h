#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {

class WebView;

// The bar under a page view that searches the page as the text is typed: Enter or «Следующее»
// marks the next match, Shift+Enter or «Предыдущее» the previous one, and the bar says which of
// how many is marked. Esc or the close button hides it and takes the marks away. A page
// shown while the bar is open is searched for the same text.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(WebView* view, QWidget* parent);

    // Shows the bar with the text last looked for selected and the keyboard in it.
    void open();
    // Hides the bar, takes the marks away and gives the keyboard back to the page.
    void close();
    void findNext();
    void findPrevious();

    QLineEdit* textField() const { return m_text; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* closeButton() const { return m_close; }
    // «3 из 12», «Не найдено», or empty while nothing is looked for.
    QString countText() const;

    static QString countText(const QString& text, int active, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search(bool backward);

    WebView* m_view;
    QLineEdit* m_text;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_count;
    QToolButton* m_close;
};

} // namespace plat
