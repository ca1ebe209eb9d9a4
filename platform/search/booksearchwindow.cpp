/*
 * Shows the search window for a book and the action that opens it. A search brings the BookIndex
 * up to date, keeps the hits in m_hits and adds one list item for each, in the same order, so a
 * row number serves as the index of its hit. ResultDelegate draws the items from HTML stored under
 * HtmlRole. Choosing a row emits pageChosen, which addBookSearchAction() connects to the caller's
 * function for opening the page. The window is hidden rather than destroyed after a choice, so its
 * words, results and index remain for the next time.
 */
#include "search/booksearchwindow.h"

#include "app/guard.h"
#include "app/placement.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace plat {

namespace {

// Holds the item's HTML, written by search() and read by prepare(), apart from the plain title in
// the item's text.
constexpr int HtmlRole = Qt::UserRole + 1;

// A result as two lines of rich text: the page's title, then the passage with the words
// found in bold.
class ResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The style draws the background and selection; with the text left in, it would also draw
        // the plain title under the document.
        item.text.clear();
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        prepare(document, option, index);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        // The document takes its default colour from the Text role, so a selected row needs the
        // highlighted colour put there.
        if (option.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        painter->save();
        // The document draws from its own origin, so the painter is moved to the item's corner and
        // restored for the next item.
        painter->translate(option.rect.topLeft());
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTextDocument document;
        prepare(document, option, index);
        return {int(document.idealWidth()), int(document.size().height())};
    }

private:
    // Shared by paint() and sizeHint(), so the text wraps at the same width when measured and when
    // drawn.
    static void prepare(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        document.setDefaultFont(option.font);
        document.setHtml(index.data(HtmlRole).toString());
        // The width comes from the view where there is one: 640 pixels give 616, while 150 give
        // 126, which the next line raises to 200.
        const int width = option.widget ? option.widget->width() - 24 : option.rect.width();
        document.setTextWidth(qMax(200, width));
    }
};

} // namespace

// The folder is made absolute at once, so a later change of the current directory does not matter.
// The index is left to the first search, which keeps opening the window quick.
BookSearchWindow::BookSearchWindow(const QString& bookFolder, QWidget* owner)
    : Form(owner), m_folder(QDir(bookFolder).absolutePath())
{
    // With an owner as parent this would otherwise be embedded in it; the flag makes it a window
    // of its own that the owner still deletes.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("bookSearchWindow"));
    setWindowTitle(QStringLiteral("Поиск по учебнику"));

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("&Слова:"), this);
    m_words = new QLineEdit(this);
    m_words->setObjectName(QStringLiteral("searchWords"));
    m_words->setAccessibleName(QStringLiteral("Слова для поиска"));
    m_words->setPlaceholderText(QStringLiteral("например: перевод дроби"));
    label->setBuddy(m_words);
    m_find = new QPushButton(QStringLiteral("&Найти"), this);
    m_find->setObjectName(QStringLiteral("findButton"));
    m_find->setAccessibleName(QStringLiteral("Найти"));
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(QStringLiteral("Найденные страницы"));
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_results->setItemDelegate(new ResultDelegate(m_results));
    m_results->setWordWrap(true);
    // Passages wrap to different numbers of lines, so each row has to be measured by itself.
    m_results->setUniformItemSizes(false);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("searchSummary"));
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_words, 0, 1);
    layout->addWidget(m_find, 0, 2);
    layout->addWidget(m_results, 1, 0, 1, 3);
    layout->addWidget(m_summary, 2, 0, 1, 3);

    connect(m_words, &QLineEdit::returnPressed, this, guard([this] { search(); }));
    connect(m_find, &QPushButton::clicked, this, guard([this] { search(); }));
    connect(m_results, &QListWidget::itemActivated, this, guard([this] { openCurrent(); }));
    m_words->installEventFilter(this);
    m_results->installEventFilter(this);
    closeOnEscape(this);

    resize(640, 480);
}

BookSearchWindow::~BookSearchWindow() = default;

// Also called when the window is already open: it then keeps its place. Selecting the old words
// lets new typing replace them, while the earlier results stay listed.
void BookSearchWindow::start()
{
    if (!isVisible()) placeCentredOver(this, parentWidget());
    showActive();
    raise();
    m_words->setFocus();
    m_words->selectAll();
}

void BookSearchWindow::search()
{
    // The list and m_hits are emptied together to keep rows and hits matched; if indexing throws,
    // both stay empty.
    m_results->clear();
    m_hits.clear();
    if (m_words->text().trimmed().isEmpty()) {
        m_summary->setText(QStringLiteral("Введите слова, которые нужно найти."));
        return;
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the block ends, by an exception too.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Created once and kept, but updated before each search, so pages edited while the window
        // is open are found. The first search of a new index has to read the whole book.
        if (!m_index) m_index = std::make_unique<BookIndex>(m_folder);
        m_index->update();
        m_hits = m_index->search(m_words->text());
    }
    for (const SearchHit& hit : std::as_const(m_hits)) {
        auto* item = new QListWidgetItem(hit.title, m_results);
        // The title is plain text and needs escaping; the snippet is already HTML from BookIndex.
        // Passing both to one arg() call keeps a "%2" inside a title from being replaced.
        item->setData(
            HtmlRole,
            QStringLiteral("<b>%1</b><br><span>%2</span>").arg(hit.title.toHtmlEscaped(), hit.snippet));
        item->setToolTip(QDir::toNativeSeparators(hit.page));
    }
    if (m_hits.isEmpty()) {
        m_summary->setText(
            QStringLiteral("Ничего не найдено: ни на одной странице учебника нет всех этих слов."));
        return;
    }
    m_summary->setText(QStringLiteral("Найдено страниц: %1. Enter открывает страницу.").arg(m_hits.size()));
    // The best hit becomes current, so Down and then Enter opens it without choosing a row.
    m_results->setCurrentRow(0);
}

void BookSearchWindow::openCurrent()
{
    const int row = m_results->currentRow();
    // The row is -1 when nothing is current, as after a search without hits.
    if (row < 0 || row >= m_hits.size()) return;
    const SearchHit& hit = m_hits.at(row);
    // value(0) gives an empty word instead of failing when there are no forms.
    Q_EMIT pageChosen(hit.page, hit.forms.value(0));
}

bool BookSearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    // From the words, Down goes to the results; Enter on a result opens it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_words && key->key() == Qt::Key_Down && m_results->count() > 0) {
            m_results->setFocus();
            return true;
        }
        if (watched == m_results && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            guarded([this] { openCurrent(); });
            // Stops the key here, so the list does not also emit itemActivated and open the page
            // twice.
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// Adds the search shortcut to a window. `open` receives the chosen page, relative to the book's
// folder, and the most frequent form of the words found in it.
QAction* addBookSearchAction(QWidget* window,
                             std::function<void(const QString& page, const QString& word)> open)
{
    auto* action = new QAction(QStringLiteral("Поиск по учебнику…"), window);
    action->setObjectName(QStringLiteral("bookSearchAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // The shortcut works once the action belongs to the window, even if no menu shows it.
    window->addAction(action);
    QObject::connect(
        action, &QAction::triggered, window, guard([window, open = std::move(open)] {
            // Finds the search window made by an earlier trigger, so each window has one of its
            // own and reuses its index.
            auto* search = window->findChild<BookSearchWindow*>(QString(), Qt::FindDirectChildrenOnly);
            if (!search) {
                // The current directory is read at the first trigger and serves as the book's
                // folder for as long as this search window lives.
                search = new BookSearchWindow(QDir::currentPath(), window);
                QObject::connect(search, &BookSearchWindow::pageChosen, window,
                                 [window, search, open](const QString& page, const QString& word) {
                                     // The page is read in the book's window; the results
                                     // stay for the next Ctrl+Shift+F.
                                     search->hide();
                                     if (auto* form = qobject_cast<Form*>(window)) form->showActive();
                                     guarded([&] { open(page, word); });
                                 });
            }
            search->start();
        }));
    return action;
}

} // namespace plat
