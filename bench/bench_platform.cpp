// Two jobs of the platform layer whose cost must grow with the input, not with its square:
// finding the last of 200,000 rows through a dataset (opening must not read every row's
// values, nor the search fetch rows one by one), and reading a megabyte of lesson text in
// RTF. Each prints its median of five runs against the bound it has to keep.

#include "data/dataset.h"
#include "largertf.h"
#include "text/rtf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

double medianMs(const std::function<void()>& job)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        job();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void report(const char* what, double ms, double boundMs)
{
    std::printf("%-52s %8.1f ms   bound %6.0f ms   %s\n", what, ms, boundMs, ms <= boundMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.db");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE big (N INTEGER, Name TEXT);"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000)"
                 "  INSERT INTO big SELECT i, 'name' || i FROM c;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const double locate = medianMs([&] {
        plat::Dataset ds;
        ds.setDatabaseFile(path);
        ds.setTableName(QStringLiteral("big"));
        ds.open();
        if (!ds.locate(QStringLiteral("Name"), QStringLiteral("name199999")) || ds.recNo() != 199998)
            std::printf("locate went wrong\n");
    });
    report("dataset: open 200,000 rows and find the last", locate, 3000);

    const QString rtf = largeLessonRtf();
    const double reading = medianMs([&] {
        QTextDocument document;
        plat::rtf::read(rtf, &document);
    });
    report("rtf: read a megabyte of lesson text", reading, 3000);
    return 0;
}
