#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace plat {

// One page the search found.
struct SearchHit
{
    QString page;      // the page file, relative to the book's folder, with '/'
    QString title;     // the page's title, or its file name when it has none
    QString snippet;   // a passage around the words found, as HTML with them in <b>
    QStringList forms; // the words found as the page writes them, most frequent first
};

// The full-text index of a book's pages: an SQLite file with an FTS5 table whose words
// are stems (search/wordstems.h), so a word finds its other forms. It lives in the user's
// cache folder, never in the book's folder (which may be read-only, a disc or a share),
// one file per book folder. update() reads again only the pages whose size or time
// changed since they were indexed, adds new ones and drops removed ones.
class BookIndex
{
public:
    // `indexFile` empty: the cache file of that folder (indexFileFor). When the file cannot
    // be made or opened, or is not an index of ours, it is made anew; when that fails too
    // (no cache folder, a full disk), the index is kept in memory for this run.
    explicit BookIndex(const QString& bookFolder, const QString& indexFile = {});
    ~BookIndex();
    BookIndex(const BookIndex&) = delete;
    BookIndex& operator=(const BookIndex&) = delete;

    static QString indexFileFor(const QString& bookFolder);

    struct UpdateCounts
    {
        int read = 0;           // pages read and indexed (new or changed)
        int removed = 0;        // pages no longer in the folder
        QStringList unreadable; // full paths of pages that could not be read, with why
    };
    // Brings the index up to the pages in the folder (pageFilesIn).
    UpdateCounts update();
    // The pages holding every word of `query` (in any of its forms), best first.
    QList<SearchHit> search(const QString& query, int limit = 100);

    QString bookFolder() const { return m_folder; }
    QString indexFile() const { return m_file; }
    bool inMemory() const { return m_file.isEmpty(); }

private:
    bool open(const QString& file);
    void close();
    void execute(const char* sql);

    QString m_folder;
    QString m_file;
    sqlite3* m_db = nullptr;
};

} // namespace plat
