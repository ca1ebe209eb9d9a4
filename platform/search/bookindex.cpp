/*
 * Keeps the text of a book's pages in an SQLite database and answers word queries from it. The
 * constructor opens or builds the database, update() compares it with the folder and rewrites what
 * differs in one transaction, and search() turns typed words into an FTS5 query and its rows into
 * SearchHits. The tables page and page_text are tied by number: a text's rowid is its page's id,
 * so both rows must be written and deleted together. SQLite errors travel as Error, which open()
 * turns into false so that the constructor can try the next place.
 */
#include "search/bookindex.h"

#include "app/error.h"
#include "search/pagetext.h"
#include "search/wordstems.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace plat {

namespace {

// Raised whenever what the index keeps changes: an older file is then made anew.
constexpr int IndexVersion = 2;

// Marks around the words found, which no page text holds.
constexpr char16_t OpenMark = u'\x01';
// Both marks must stay equal to the char(1) and char(2) in the SQL of search().
constexpr char16_t CloseMark = u'\x02';

// Owns one prepared statement, so an exception cannot leak it. Copying is off because two owners
// would finalize it twice.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when bind() returns.
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    // True while a row is ready for text() and number(). At the end the statement is reset, so it
    // can be bound and run again; SQLite refuses new bindings on one left halfway.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        sqlite3_reset(m_statement);
        return false;
    }
    void run()
    {
        while (step()) {
        }
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Ошибка указателя поиска по учебнику: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// The FTS5 query for what the person typed: each word quoted, so that no word is read as
// an operator (AND, NOT, NEAR, a '*' or a column name), all of them required.
QString matchExpression(const QString& query)
{
    QStringList terms;
    for (const QString& word : searchWords(query))
        terms.append(QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"'));
    // The words перевод and дроби become "перевод" "дроби", and FTS5 reads the space between them
    // as AND. No words give an empty string, which search() answers with no hits.
    return terms.join(QLatin1Char(' '));
}

QString snippetHtml(const QString& marked)
{
    // Escaping comes first: done later, it would turn the bold tags into visible text. The marks
    // pass through it unchanged.
    QString html = marked.toHtmlEscaped();
    html.replace(QChar(OpenMark), QStringLiteral("<b>"));
    html.replace(QChar(CloseMark), QStringLiteral("</b>"));
    return html;
}

// Collects the distinct marked passages, most frequent first. For дробь, дроби, дроби the counts
// are 1 and 2, so дроби leads; the stable sort leaves equal counts in order of first appearance.
QStringList markedForms(const QString& marked)
{
    QHash<QString, int> counts;
    QStringList order;
    for (qsizetype open = marked.indexOf(QChar(OpenMark)); open >= 0;
         open = marked.indexOf(QChar(OpenMark), open + 1)) {
        const qsizetype close = marked.indexOf(QChar(CloseMark), open);
        if (close < 0) break;
        const QString form = marked.mid(open + 1, close - open - 1);
        if (!counts.contains(form)) order.append(form);
        ++counts[form];
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString& a, const QString& b) { return counts.value(a) > counts.value(b); });
    return order;
}

} // namespace

QString BookIndex::indexFileFor(const QString& bookFolder)
{
    // The canonical path gives one index file to a folder reached through different links. It is
    // empty for a folder that does not exist, hence the absolute path as a fallback.
    const QString folder = QFileInfo(bookFolder).canonicalFilePath().isEmpty()
                               ? QDir(bookFolder).absolutePath()
                               : QFileInfo(bookFolder).canonicalFilePath();
    const QByteArray key =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/booksearch/") +
           QString::fromLatin1(key) + QStringLiteral(".db");
}

BookIndex::BookIndex(const QString& bookFolder, const QString& indexFile)
    : m_folder(QDir(bookFolder).absolutePath()),
      m_file(indexFile.isEmpty() ? indexFileFor(bookFolder) : indexFile)
{
    // A damaged or foreign file is only a cache: made anew. Where no file can be made at
    // all, the search still works, from memory.
    if (open(m_file)) return;
    // open() has closed its connection by the time it returns false, so this object no longer
    // holds the file it removes.
    QFile::remove(m_file);
    if (open(m_file)) return;
    // An empty name is what inMemory() tests.
    m_file.clear();
    if (!open(QStringLiteral(":memory:")))
        throw Error(QStringLiteral("Не удалось создать указатель поиска по учебнику."));
}

BookIndex::~BookIndex()
{
    close();
}

void BookIndex::close()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void BookIndex::execute(const char* sql)
{
    char* message = nullptr;
    // Runs several statements separated by semicolons. SQLite allocates the message, so it is
    // copied into `why` and freed before the throw.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw Error(QStringLiteral("Ошибка указателя поиска по учебнику: %1").arg(why));
    }
}

bool BookIndex::open(const QString& file)
{
    // SQLite creates a missing file but not its folders.
    if (file != QLatin1String(":memory:") && !QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that has to be closed.
        close();
        return false;
    }
    try {
        // Tokenizers belong to a connection, not to the file, so this comes before anything
        // touches page_text, which names russian_stem.
        registerStemmingTokenizer(m_db);
        sqlite3_busy_timeout(m_db, 2000);
        Statement version(m_db, "PRAGMA user_version");
        version.step();
        const qint64 stored = version.number(0);
        // Runs the query to its end, because DROP TABLE fails while a read is still active on the
        // connection.
        version.run();
        // A new file has user_version 0, so it takes the same path as an outdated index.
        if (stored != IndexVersion) {
            execute("DROP TABLE IF EXISTS page_text; DROP TABLE IF EXISTS page;");
            execute(
                "CREATE TABLE page(id INTEGER PRIMARY KEY, file TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
                "mtime INTEGER NOT NULL, title TEXT NOT NULL);"
                "CREATE VIRTUAL TABLE page_text USING fts5(title, body, tokenize='russian_stem');");
            // Written last: if making the tables is cut short, the old number stays and the next
            // open starts over.
            execute(QStringLiteral("PRAGMA user_version = %1").arg(IndexVersion).toUtf8().constData());
        }
        // Checks the tables are readable: a damaged file fails here, not in the first search.
        Statement(m_db, "SELECT count(*) FROM page_text").run();
        return true;
    } catch (const Error&) {
        close();
        return false;
    }
}

BookIndex::UpdateCounts BookIndex::update()
{
    UpdateCounts counts;
    struct Stored
    {
        qint64 id, size, mtime;
    };
    QHash<QString, Stored> stored;
    {
        Statement rows(m_db, "SELECT id, file, size, mtime FROM page");
        while (rows.step())
            stored.insert(rows.text(1), {rows.number(0), rows.number(2), rows.number(3)});
    }
    // One transaction for the whole update: a failure part way leaves the previous index, and
    // there is no separate commit for each page.
    execute("BEGIN");
    try {
        Statement removePage(m_db, "DELETE FROM page WHERE id = ?1");
        Statement removeText(m_db, "DELETE FROM page_text WHERE rowid = ?1");
        Statement addPage(m_db, "INSERT INTO page(file, size, mtime, title) VALUES (?1, ?2, ?3, ?4)");
        Statement addText(m_db,
                          "INSERT INTO page_text(rowid, title, body) VALUES (last_insert_rowid(), ?1, ?2)");
        auto remove = [&](qint64 id) {
            removePage.bind(1, id).run();
            removeText.bind(1, id).run();
        };
        const QDir dir(m_folder);
        for (const QString& page : pageFilesIn(m_folder)) {
            const QFileInfo info(dir.filePath(page));
            const qint64 size = info.size();
            const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
            const auto known = stored.constFind(page);
            if (known != stored.cend()) {
                // Copied because erase() invalidates the iterator. Erasing each page met in the
                // folder leaves in `stored` just the pages that are gone.
                const Stored old = *known;
                stored.erase(known);
                if (old.size == size && old.mtime == mtime) continue;
                remove(old.id);
            }
            PageText text;
            try {
                text = readPageText(info.filePath());
            } catch (const Error& error) {
                // Indexed with no words, so it is not read again until it changes.
                counts.unreadable.append(error.message());
            }
            // The page row goes in first: addText takes its rowid from last_insert_rowid(), so no
            // other insert may come between them.
            addPage.bind(1, page).bind(2, size).bind(3, mtime).bind(4, text.title).run();
            addText.bind(1, text.title).bind(2, text.body).run();
            ++counts.read;
        }
        for (const Stored& gone : std::as_const(stored)) {
            remove(gone.id);
            ++counts.removed;
        }
        execute("COMMIT");
    } catch (...) {
        // The result is ignored so that the original exception is the one passed on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return counts;
}

QList<SearchHit> BookIndex::search(const QString& query, int limit)
{
    QList<SearchHit> hits;
    const QString match = matchExpression(query);
    if (match.isEmpty()) return hits;
    // Column 1 is the body and column 0 the title. snippet() gives a passage of up to 24 tokens to
    // show, while highlight() marks the full text so that the word forms can be counted. A smaller
    // rank is a better match, so ascending order puts the best first.
    Statement rows(m_db,
                   "SELECT page.file, page.title, "
                   "snippet(page_text, 1, char(1), char(2), '…', 24), "
                   "highlight(page_text, 1, char(1), char(2)), highlight(page_text, 0, char(1), char(2)) "
                   "FROM page_text JOIN page ON page.id = page_text.rowid "
                   "WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2");
    rows.bind(1, match).bind(2, qint64(limit));
    while (rows.step()) {
        SearchHit hit;
        hit.page = rows.text(0);
        hit.title = rows.text(1);
        // For a page ch/part.2.html without a title this gives part.2.
        if (hit.title.isEmpty()) hit.title = QFileInfo(hit.page).completeBaseName();
        hit.snippet = snippetHtml(rows.text(2));
        // Forms from the body come first; those found just in the title follow, without repeats.
        hit.forms = markedForms(rows.text(3));
        for (const QString& form : markedForms(rows.text(4)))
            if (!hit.forms.contains(form)) hit.forms.append(form);
        hits.append(hit);
    }
    return hits;
}

} // namespace plat
