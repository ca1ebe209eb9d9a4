#pragma once

#include "app/form.h"
#include "search/bookindex.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace plat {

// «Поиск по учебнику»: words typed, the pages holding them (title and a passage with the
// words in bold), and the page chosen opened in the book's own page view with the word
// found highlighted. The index (search/bookindex.h) is made on the first search and
// brought up to the folder's pages before every search.
class BookSearchWindow : public Form
{
    Q_OBJECT
public:
    // `owner` is the book's window, which the search window stays over.
    BookSearchWindow(const QString& bookFolder, QWidget* owner);
    ~BookSearchWindow() override;

    // Shows the window with the words typed last selected, ready for new ones.
    void start();
    // Searches for the words in the box and lists the pages found.
    void search();
    // Opens the page of the current result (Enter or a double click on it).
    void openCurrent();

    QLineEdit* wordsEdit() const { return m_words; }
    QListWidget* resultList() const { return m_results; }
    QLabel* summary() const { return m_summary; }
    const QList<SearchHit>& hits() const { return m_hits; }

Q_SIGNALS:
    // A found page was chosen: its file relative to the book's folder and the word, as
    // the page writes it, to highlight.
    void pageChosen(const QString& page, const QString& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_folder;
    std::unique_ptr<BookIndex> m_index;
    QList<SearchHit> m_hits;
    QLineEdit* m_words;
    QPushButton* m_find;
    QListWidget* m_results;
    QLabel* m_summary;
};

// Adds the command «Поиск по учебнику…» (Ctrl+Shift+F) to the book's window, for a book
// in the current folder; the search window is made when the command is first given.
// `open` shows a found page (relative to the folder) with the word highlighted.
QAction* addBookSearchAction(QWidget* window,
                             std::function<void(const QString& page, const QString& word)> open);

} // namespace plat
