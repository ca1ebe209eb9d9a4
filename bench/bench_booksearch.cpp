// The book's search: building its index on first use and a search (the index brought up to
// the folder, then the query) over the demo page book (49 pages), and over a book ten
// times larger made of it (every page copied into nine sub-folders beside it: 490 pages).
// Median of the rounds; the index is in a scratch cache of its own.
#include "pagecatalogue.h"

#include "demobook.h"
#include "search/bookindex.h"
#include "search/pagetext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double SearchGoalMs = 100; // a search, from Enter to the results, at 490 pages
constexpr double BuildGoalMs = 5000; // the first search of the 490-page book

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

template <typename F> double timeMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The book and `copies - 1` copies of every page, each copy in a folder of its own.
void multiply(const QString& folder, int copies)
{
    const QStringList pages = plat::pageFilesIn(folder);
    for (int copy = 1; copy < copies; ++copy) {
        const QString sub = QStringLiteral("%1/копия%2").arg(folder).arg(copy);
        QDir().mkpath(sub);
        for (const QString& page : pages)
            QFile::copy(QDir(folder).filePath(page), QDir(sub).filePath(page));
    }
}

bool measure(const char* name, const QString& folder, const QString& cache, bool goals)
{
    const int pages = int(plat::pageFilesIn(folder).size());
    std::vector<double> builds, unchanged, searches, changed;
    int hits = 0;
    for (int round = 0; round < Rounds; ++round) {
        const QString file = QStringLiteral("%1/%2-%3.db").arg(cache, QString::fromLatin1(name)).arg(round);
        plat::BookIndex index(folder, file);
        builds.push_back(timeMs([&] { index.update(); }));
        unchanged.push_back(timeMs([&] { index.update(); }));
        searches.push_back(timeMs([&] {
            index.update();
            hits = int(index.search(QStringLiteral("качество")).size());
        }));
        // One page touched: read again on the next search.
        const QString touched = QDir(folder).filePath(plat::pageFilesIn(folder).first());
        QFile file2(touched);
        if (file2.open(QIODevice::ReadWrite))
            file2.setFileTime(QFileInfo(touched).lastModified().addSecs(1),
                              QFileDevice::FileModificationTime);
        file2.close();
        changed.push_back(timeMs([&] {
            index.update();
            index.search(QStringLiteral("методы измерения"));
        }));
    }
    const qint64 size = QFileInfo(QStringLiteral("%1/%2-0.db").arg(cache, QString::fromLatin1(name))).size();
    std::printf("%s: %d pages, index %.1f MB\n", name, pages, size / 1048576.0);
    std::printf("  index built (first search)          %8.1f ms\n", median(builds));
    std::printf("  folder checked, nothing changed     %8.1f ms\n", median(unchanged));
    std::printf("  search «качество» (check + query)   %8.1f ms  (%d pages found)\n", median(searches), hits);
    std::printf("  search after one page changed       %8.1f ms\n", median(changed));
    bool met = true;
    if (goals) {
        const bool searchMet = median(searches) <= SearchGoalMs, buildMet = median(builds) <= BuildGoalMs;
        std::printf("  goal: search <= %.0f ms: %s; first build <= %.0f ms: %s\n", SearchGoalMs,
                    searchMet ? "met" : "NOT MET", BuildGoalMs, buildMet ? "met" : "NOT MET");
        met = searchMet && buildMet;
    }
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the demo book's pictures are drawn with fonts
    QTemporaryDir demo, large, cache;
    demo::writeBook(demo.path(), catalogue::Edition::Full);
    demo::writeBook(large.path(), catalogue::Edition::Full);
    multiply(large.path(), 10);
    measure("demo book", demo.path(), cache.path(), false);
    const bool met = measure("ten times the demo book", large.path(), cache.path(), true);
    std::printf(met ? "All goals hold.\n" : "Not all goals hold.\n");
    return 0;
}
