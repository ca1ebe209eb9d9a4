// A Paradox table of a Windows-era lesson folder, read whole as the conversion to SQLite
// reads it: pxlib for the data file, the reader's own code for the memo file.
//
// The input is the data file's length (2 bytes, little-endian), the data file, then the
// memo file (none when nothing is left).

#include "app/error.h"
#include "fuzzcheck.h"
#include "paradoxtable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (size < 2) return 0;
    const size_t tableSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const QString table = QDir(folder.path()).filePath(QStringLiteral("wopr1.db"));
    const QString memo = QDir(folder.path()).filePath(QStringLiteral("WOPR1.MB"));
    write(table, fuzzcheck::bytes(data + 2, tableSize));
    if (2 + tableSize < size)
        write(memo, fuzzcheck::bytes(data + 2 + tableSize, size - 2 - tableSize));
    else
        QFile::remove(memo);
    if (!paradoxtable::isParadoxTable(table)) return 0;
    try {
        const paradoxtable::Table t = paradoxtable::read(table);
        for (const QVariantList& row : t.rows)
            FUZZ_CHECK(row.size() == t.columns.size(), QStringLiteral("a row of %1 values").arg(row.size()));
    } catch (const plat::Error& e) {
        FUZZ_CHECK(e.message().contains(table), e.message()); // every failure names the file
    }
    return 0;
}
