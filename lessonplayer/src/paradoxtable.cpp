#include "paradoxtable.h"

#include "app/error.h"
#include "text/encoding.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <dlfcn.h>

#include <type_traits>
#include <utility>

namespace paradoxtable {

namespace {

// The fixed part of a data file's header, as far as it is checked here.
constexpr int FixedHeaderSize = 0x78;
// The days between 1 January of year 1 (Paradox's day 1) and the Julian day count's day 0.
constexpr long DayOffset = 1721425;
// A memo file is read in blocks of 4 KB; block 0 is its header.
constexpr qsizetype MemoBlockSize = 4096;

quint32 le16(const char* p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8;
}

quint32 le32(const char* p)
{
    return le16(p) | le16(p + 2) << 16;
}

struct Header
{
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int maxTableSize = 0;
    int fieldCount = 0;
    int version = 0;
};

std::optional<Header> readHeader(const QByteArray& head)
{
    if (head.size() < FixedHeaderSize) return std::nullopt;
    const char* p = head.constData();
    Header h;
    h.recordSize = int(le16(p));
    h.headerSize = int(le16(p + 2));
    h.fileType = quint8(p[4]);
    h.maxTableSize = quint8(p[5]);
    h.fieldCount = int(le16(p + 0x21));
    h.version = quint8(p[0x39]);
    // Only data tables: keyed (0) or not (2); index files have their own types.
    const bool dataTable = h.fileType == 0 || h.fileType == 2;
    const bool blockSize = h.maxTableSize == 1 || h.maxTableSize == 2 || h.maxTableSize == 3 ||
                           h.maxTableSize == 4 || h.maxTableSize == 8 || h.maxTableSize == 16 ||
                           h.maxTableSize == 32;
    if (!dataTable || !blockSize || h.recordSize <= 0 || h.headerSize < FixedHeaderSize ||
        h.fieldCount <= 0 || h.version < 3 || h.version > 12)
        return std::nullopt;
    return h;
}

QString fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw plat::Error(QStringLiteral("Таблица Paradox %1 не читается: %2.").arg(fullPath(path), reason));
}

[[noreturn]] void failAt(const QString& path, int row, const QString& field, const QString& reason)
{
    throw plat::Error(QStringLiteral("Таблица Paradox %1 не читается: строка %2, поле %3: %4.")
                          .arg(fullPath(path))
                          .arg(row)
                          .arg(field, reason));
}

// pxlib comes with GLib, GIO, libgsf and libxml2. Linked into the program they would be
// loaded at every start of every lesson, for folders that almost never hold a Paradox
// table, so the library is opened at the first table read instead.
struct PxLibrary
{
    decltype(&::PX_close) PX_close = nullptr;
    decltype(&::PX_delete) PX_delete = nullptr;
    decltype(&::PX_SdnToGregorian) PX_SdnToGregorian = nullptr;
    decltype(&::PX_new3) PX_new3 = nullptr;
    decltype(&::PX_open_fp) PX_open_fp = nullptr;
    decltype(&::PX_get_num_fields) PX_get_num_fields = nullptr;
    decltype(&::PX_get_fields) PX_get_fields = nullptr;
    decltype(&::PX_get_recordsize) PX_get_recordsize = nullptr;
    decltype(&::PX_get_num_records) PX_get_num_records = nullptr;
    decltype(&::PX_get_record2) PX_get_record2 = nullptr;
    decltype(&::PX_get_data_short) PX_get_data_short = nullptr;
    decltype(&::PX_get_data_long) PX_get_data_long = nullptr;
    decltype(&::PX_get_data_double) PX_get_data_double = nullptr;
    decltype(&::PX_get_data_byte) PX_get_data_byte = nullptr;
    decltype(&::PX_get_data_bcd) PX_get_data_bcd = nullptr;
};

const PxLibrary& pxlib()
{
    static const std::pair<PxLibrary, QString> loaded = [] {
        PxLibrary library;
        void* handle = ::dlopen("libpx.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return std::pair(library, QString::fromLocal8Bit(::dlerror()));
        QString missing;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (!function && missing.isEmpty()) missing = QString::fromLatin1(name);
        };
        bind(library.PX_close, "PX_close");
        bind(library.PX_delete, "PX_delete");
        bind(library.PX_SdnToGregorian, "PX_SdnToGregorian");
        bind(library.PX_new3, "PX_new3");
        bind(library.PX_open_fp, "PX_open_fp");
        bind(library.PX_get_num_fields, "PX_get_num_fields");
        bind(library.PX_get_fields, "PX_get_fields");
        bind(library.PX_get_recordsize, "PX_get_recordsize");
        bind(library.PX_get_num_records, "PX_get_num_records");
        bind(library.PX_get_record2, "PX_get_record2");
        bind(library.PX_get_data_short, "PX_get_data_short");
        bind(library.PX_get_data_long, "PX_get_data_long");
        bind(library.PX_get_data_double, "PX_get_data_double");
        bind(library.PX_get_data_byte, "PX_get_data_byte");
        bind(library.PX_get_data_bcd, "PX_get_data_bcd");
        // Kept open for the rest of the run: a converted folder may be followed by another.
        return std::pair(library, missing.isEmpty()
                                      ? QString()
                                      : QStringLiteral("в libpx.so.0 нет функции %1").arg(missing));
    }();
    if (!loaded.second.isEmpty())
        throw plat::Error(
            QStringLiteral("Таблицы Paradox не могут быть прочитаны: не загружается библиотека pxlib (%1).")
                .arg(loaded.second));
    return loaded.first;
}

// pxlib reports through a handler; the last error is kept for the message the program shows.
struct LibraryErrors
{
    QString last;
};

void onLibraryError(pxdoc_t*, int type, const char* message, void* data)
{
    if (type == PX_Warning) return;
    static_cast<LibraryErrors*>(data)->last = QString::fromLocal8Bit(message).trimmed();
}

struct DocumentCloser
{
    void operator()(pxdoc_t* doc) const
    {
        pxlib().PX_close(doc);
        pxlib().PX_delete(doc);
    }
};

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

const char* charsetOf(int codePage)
{
    switch (codePage) {
    case 0: // the header names none: the lesson folders' tables were written in Russian Windows
    case 1251:
        return "windows-1251";
    case 866:
        return "CP866";
    case 1252:
        return "windows-1252";
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    default:
        return nullptr;
    }
}

QString sqlTypeOf(int type)
{
    switch (type) {
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
    case pxfLogical:
        return QStringLiteral("INTEGER");
    case pxfNumber:
    case pxfCurrency:
    case pxfBCD:
        return QStringLiteral("REAL");
    case pxfAlpha:
    case pxfDate:
    case pxfTime:
    case pxfTimestamp:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return QStringLiteral("TEXT");
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfBytes:
        return QStringLiteral("BLOB");
    default:
        return QString();
    }
}

// Whether a field of this kind may have this length in the row. The fixed kinds have one
// length; pxlib copies the field into a buffer of that size, so a damaged length would
// overrun it.
bool lengthFits(int type, int length)
{
    switch (type) {
    case pxfShort:
        return length == 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return length == 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return length == 8;
    case pxfLogical:
        return length == 1;
    case pxfBCD:
        return length == 17;
    case pxfAlpha:
    case pxfBytes:
        return length >= 1 && length <= 255;
    default:
        return length >= 10 && length <= 250; // the blob kinds: in-row part and the 10-byte tail
    }
}

bool isBlob(int type)
{
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb || type == pxfOLE ||
           type == pxfGraphic;
}

// A blob's bytes from the memo file, found from the ten bytes at the end of its field in
// the row: the block's file offset with the blob's index in the block in its low byte,
// the length, the modification number. Everything is checked against the file: a pointer
// that leads outside it, into the header or into a free block is an error, never a read.
// pxlib 0.6.8 cannot be asked for this: opening a memo file for reading
// (PX_set_blob_file) overruns a stack buffer as soon as the file's size is a whole number
// of blocks, as every memo file Paradox writes is. Its block list reads a 12-byte block
// header into a 9-byte variable. The data file is still read by pxlib.
QByteArray memoBytes(const QByteArray& memo, quint32 pointer, quint32 length, bool graphic, QString* problem)
{
    const qsizetype offset = qsizetype(pointer & 0xffffff00u);
    const int index = int(pointer & 0xffu);
    if (offset < MemoBlockSize || offset % MemoBlockSize != 0 || offset + 12 > memo.size()) {
        *problem =
            QStringLiteral("примечание указывает за пределы файла примечаний (смещение %1)").arg(offset);
        return {};
    }
    const char* block = memo.constData() + offset;
    const int kind = quint8(block[0]);
    if (kind == 2) { // one blob in one or more whole blocks
        const qsizetype headerSize = graphic ? 17 : 9;
        const qsizetype stored = qsizetype(le32(block + 3));
        const qsizetype dataLength = graphic ? qsizetype(length) - 8 : qsizetype(length);
        if (index != 0xff || stored != qsizetype(length) || dataLength <= 0 ||
            dataLength > memo.size() - offset - headerSize) {
            *problem = QStringLiteral("блок примечания по смещению %1 повреждён").arg(offset);
            return {};
        }
        return memo.mid(offset + headerSize, dataLength);
    }
    if (kind == 3) { // up to 64 small blobs in one block, each found through a 5-byte entry
        const qsizetype entry = 12 + qsizetype(index) * 5;
        if (index >= 64 || offset + entry + 5 > memo.size()) {
            *problem =
                QStringLiteral("в блоке примечаний по смещению %1 нет записи %2").arg(offset).arg(index);
            return {};
        }
        const char* e = block + entry;
        const qsizetype start = qsizetype(quint8(e[0])) * 16;
        const qsizetype stored = (qsizetype(quint8(e[1])) - 1) * 16 + quint8(e[4]);
        if (start == 0 || stored != qsizetype(length) || start + stored > MemoBlockSize ||
            offset + start + stored > memo.size()) {
            *problem =
                QStringLiteral("запись %1 блока примечаний по смещению %2 повреждена").arg(index).arg(offset);
            return {};
        }
        return memo.mid(offset + start, stored);
    }
    *problem =
        QStringLiteral("по смещению %1 файла примечаний нет примечания (блок вида %2)").arg(offset).arg(kind);
    return {};
}

// Tables of version 4 and later (version bytes 5 to 12; the header check admits 3 to 12,
// the versions pxlib knows) have a second header part (code page, a second key check).
bool hasDataHeader(const Header& header)
{
    return header.version >= 5;
}

// Whether the table is kept encrypted: the key's check value is in the header, in the
// second header part for later versions (the first then holds a marker). An older table
// with that marker is damaged: pxlib would take its key from a header part the file does
// not have (memory it never filled) and decode every block with it, walking a chain of
// garbage block numbers.
enum class Encryption { None, Encrypted, Damaged };

Encryption encryptionOf(const QByteArray& head, const Header& header)
{
    quint32 key = le32(head.constData() + 0x25);
    if (key == 0xff00ff00u) {
        if (!hasDataHeader(header)) return Encryption::Damaged;
        key = le32(head.constData() + 0x5c);
    }
    return key == 0 ? Encryption::None : Encryption::Encrypted;
}

// The data blocks form a chain from the header's first block, each naming the next. pxlib
// follows that chain without checking it, and a chain that loops (a damaged file) keeps it
// reading forever: the chain is walked here first, each block inside the file and visited
// once, and the rows its blocks hold must be the rows the header counts.
void checkBlocks(const QString& path, const Header& header, qint64 fileSize)
{
    const qint64 blockSize = qint64(header.maxTableSize) * 1024;
    const qint64 blocksInFile = (fileSize - header.headerSize) / blockSize;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, file.errorString());
    file.seek(0x0e);
    const QByteArray first = file.read(2);
    if (first.size() != 2) fail(path, QStringLiteral("заголовок таблицы повреждён"));
    qint64 block = le16(first.constData());
    qint64 rows = 0;
    QSet<qint64> visited;
    while (block != 0) {
        if (block > blocksInFile)
            fail(path,
                 QStringLiteral("цепочка блоков данных повреждена: блок %1 за концом файла (файл обрезан?)")
                     .arg(block));
        if (visited.contains(block))
            fail(path, QStringLiteral("цепочка блоков данных повреждена: блок %1 встречается в ней дважды")
                           .arg(block));
        visited.insert(block);
        file.seek(header.headerSize + (block - 1) * blockSize);
        const QByteArray head = file.read(6);
        if (head.size() != 6) fail(path, QStringLiteral("блок данных %1 не читается").arg(block));
        const int used =
            qint16(le16(head.constData() + 4)); // bytes after the first row; -recordSize when empty
        if (used + header.recordSize > blockSize - 6 || used < -header.recordSize)
            fail(path, QStringLiteral("блок данных %1 повреждён").arg(block));
        rows += used / header.recordSize + 1;
        block = le16(head.constData());
    }
    file.seek(6);
    const QByteArray count = file.read(4);
    const qint64 counted = count.size() == 4 ? qint64(le32(count.constData())) : -1;
    if (rows != counted)
        fail(path, QStringLiteral("в заголовке %1 строк, а в блоках данных %2").arg(counted).arg(rows));
}

QString isoDate(long days)
{
    int year = 0, month = 0, day = 0;
    pxlib().PX_SdnToGregorian(days + DayOffset, &year, &month, &day);
    return QDate(year, month, day).toString(Qt::ISODate);
}

} // namespace

bool isParadoxTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return readHeader(file.read(FixedHeaderSize)).has_value();
}

QStringList tableFiles(const QString& tablePath)
{
    const QFileInfo table(tablePath);
    static const QRegularExpression companion(
        QStringLiteral("^(MB|PX|VAL|TV|FAM|X[0-9A-F]{2}|Y[0-9A-F]{2}|XG[0-9A-F]|YG[0-9A-F])$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList files{table.absoluteFilePath()};
    const QFileInfoList beside =
        table.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& f : beside) {
        if (f.completeBaseName().compare(table.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            companion.match(f.suffix()).hasMatch())
            files << f.absoluteFilePath();
    }
    return files;
}

Table read(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) fail(path, probe.errorString());
    const qint64 fileSize = probe.size();
    const QByteArray head = probe.read(FixedHeaderSize);
    probe.close();
    const std::optional<Header> header = readHeader(head);
    if (!header) fail(path, QStringLiteral("это не таблица Paradox"));
    // What pxlib will rely on, checked first: the header and its field list lie in the file.
    if (header->headerSize > fileSize ||
        FixedHeaderSize + 2 * qint64(header->fieldCount) > header->headerSize)
        fail(path, QStringLiteral("заголовок таблицы повреждён (файл короче заголовка)"));

    const Encryption encryption = encryptionOf(head, *header);
    if (encryption == Encryption::Encrypted)
        fail(path, QStringLiteral("таблица зашифрована паролем; снимите пароль в Paradox и повторите"));
    if (encryption == Encryption::Damaged)
        fail(path,
             QStringLiteral("заголовок таблицы повреждён (признак шифрования в таблице старой версии)"));
    checkBlocks(path, *header, fileSize);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) fail(path, QStringLiteral("файл не открывается"));
    LibraryErrors errors;
    std::unique_ptr<pxdoc_t, DocumentCloser> doc(
        pxlib().PX_new3(onLibraryError, nullptr, nullptr, nullptr, &errors));
    if (!doc) fail(path, QStringLiteral("недостаточно памяти"));
    if (pxlib().PX_open_fp(doc.get(), file.get()) < 0)
        fail(path, errors.last.isEmpty() ? QStringLiteral("заголовок таблицы повреждён") : errors.last);
    pxhead_t* h = doc->px_head;

    Table table;
    // Only later versions name a code page; for older ones pxlib leaves the value unset.
    table.codePage = hasDataHeader(*header) ? h->px_doscodepage : 0;
    const char* charset = charsetOf(table.codePage);
    if (!charset) fail(path, QStringLiteral("неизвестная кодовая страница %1").arg(table.codePage));

    const int fieldCount = pxlib().PX_get_num_fields(doc.get());
    const pxfield_t* fields = pxlib().PX_get_fields(doc.get());
    const int recordSize = pxlib().PX_get_recordsize(doc.get());
    if (fieldCount <= 0 || !fields || recordSize <= 0)
        fail(path, QStringLiteral("заголовок таблицы повреждён (нет полей)"));
    qint64 sum = 0;
    bool needsMemo = false;
    for (int i = 0; i < fieldCount; ++i) {
        const pxfield_t& f = fields[i];
        const QString name = QString::fromLatin1(f.px_fname ? f.px_fname : "");
        const QString type = sqlTypeOf(quint8(f.px_ftype));
        if (type.isEmpty())
            fail(path,
                 QStringLiteral("поле %1 неизвестного вида (код %2)").arg(name).arg(quint8(f.px_ftype)));
        // A BCD number's decimals (pxlib gives them as px_fdc) are at most 32 of its 32 digits.
        const bool decimalsFit = quint8(f.px_ftype) != pxfBCD || (f.px_fdc >= 0 && f.px_fdc <= 32);
        if (name.isEmpty() || !lengthFits(quint8(f.px_ftype), f.px_flen) || !decimalsFit)
            fail(path, QStringLiteral("описание поля %1 повреждено (длина %2)").arg(i + 1).arg(f.px_flen));
        needsMemo = needsMemo || isBlob(quint8(f.px_ftype));
        sum += f.px_flen;
        table.columns.append({name, type});
    }
    if (sum != recordSize)
        fail(path, QStringLiteral("длина строки %1 не равна сумме длин полей %2").arg(recordSize).arg(sum));

    QByteArray memo;
    bool memoFound = false;
    if (needsMemo) {
        for (const QString& f : tableFiles(path)) {
            if (QFileInfo(f).suffix().compare(QLatin1String("mb"), Qt::CaseInsensitive) != 0) continue;
            QFile memoFile(f);
            if (!memoFile.open(QIODevice::ReadOnly))
                fail(path,
                     QStringLiteral("файл примечаний %1 не открывается: %2").arg(f, memoFile.errorString()));
            memo = memoFile.readAll();
            memoFound = true;
            break;
        }
    }

    const int rowCount = pxlib().PX_get_num_records(doc.get());
    if (rowCount < 0) fail(path, QStringLiteral("число строк в заголовке повреждено"));
    // Every row must fit in the file after the header: a damaged count cannot send pxlib
    // (or the memory for the rows) beyond it.
    if (qint64(rowCount) * recordSize > fileSize - header->headerSize)
        fail(path, QStringLiteral("в заголовке %1 строк, а в файле места меньше").arg(rowCount));
    QByteArray record(recordSize, '\0');
    table.rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        int deleted = 0;
        errors.last.clear();
        if (!pxlib().PX_get_record2(doc.get(), row, record.data(), &deleted, nullptr))
            failAt(path, row + 1, table.columns.first().name,
                   errors.last.isEmpty() ? QStringLiteral("строка не читается") : errors.last);
        QVariantList values;
        values.reserve(fieldCount);
        int at = 0;
        for (int i = 0; i < fieldCount; ++i) {
            const pxfield_t& f = fields[i];
            char* data = record.data() + at;
            const int len = f.px_flen;
            at += len;
            const int type = quint8(f.px_ftype);
            const QString& name = table.columns[i].name;
            const auto bad = [&](const QString& reason) { failAt(path, row + 1, name, reason); };
            QVariant value;
            // A blank field is all zero bytes (a stored number has its sign bit set, so even 0
            // is not). Told here, not by pxlib: 0.6.8's test for a blank long field reads a
            // C long, eight bytes on this platform, past the field's four.
            if (!isBlob(type) && type != pxfAlpha && QByteArrayView(data, len).count('\0') == len) {
                values.append(QVariant());
                continue;
            }
            switch (type) {
            case pxfAlpha: {
                const qsizetype end = QByteArrayView(data, len).indexOf('\0');
                const QByteArray bytes(data, end < 0 ? len : end);
                if (!bytes.isEmpty()) value = plat::decodeCharset(bytes, charset);
                break;
            }
            case pxfShort: {
                short v = 0;
                const int r = pxlib().PX_get_data_short(doc.get(), data, len, &v);
                if (r < 0) bad(QStringLiteral("число не читается"));
                if (r > 0) value = qint64(v);
                break;
            }
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime: {
                long v = 0;
                const int r = pxlib().PX_get_data_long(doc.get(), data, len, &v);
                if (r < 0) bad(QStringLiteral("число не читается"));
                if (r > 0 && type == pxfDate) {
                    if (v < 1 || v > 3652059) // 1 January of year 1 to 31 December 9999
                        bad(QStringLiteral("дата вне допустимых пределов"));
                    value = isoDate(v);
                } else if (r > 0 && type == pxfTime) {
                    if (v < 0 || v >= 86400000) bad(QStringLiteral("время вне допустимых пределов"));
                    value = QTime::fromMSecsSinceStartOfDay(int(v)).toString(Qt::ISODate);
                } else if (r > 0) {
                    value = qint64(v);
                }
                break;
            }
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp: {
                double v = 0;
                const int r = pxlib().PX_get_data_double(doc.get(), data, len, &v);
                if (r < 0 || !std::isfinite(v)) bad(QStringLiteral("число не читается"));
                if (r > 0 && type == pxfTimestamp) {
                    const double days = std::floor(v / 86400000.0);
                    if (days < 1 || days > 3652059) bad(QStringLiteral("дата вне допустимых пределов"));
                    const int ms = int(v - days * 86400000.0);
                    value = isoDate(long(days)) + QLatin1Char(' ') +
                            QTime::fromMSecsSinceStartOfDay(ms).toString(Qt::ISODate);
                } else if (r > 0) {
                    value = v;
                }
                break;
            }
            case pxfLogical: {
                char v = 0;
                const int r = pxlib().PX_get_data_byte(doc.get(), data, len, &v);
                if (r < 0) bad(QStringLiteral("логическое значение не читается"));
                if (r > 0) value = qint64(v != 0 ? 1 : 0);
                break;
            }
            case pxfBCD: {
                char* text = nullptr;
                const int r = pxlib().PX_get_data_bcd(doc.get(), reinterpret_cast<unsigned char*>(data),
                                                      f.px_fdc, &text);
                if (r < 0) bad(QStringLiteral("число не читается"));
                if (r > 0 && text) {
                    bool ok = false;
                    const double v = QString::fromLatin1(text).toDouble(&ok);
                    doc->free(doc.get(), text);
                    if (!ok) bad(QStringLiteral("число не читается"));
                    value = v;
                }
                break;
            }
            case pxfBytes: {
                const QByteArray bytes(data, len);
                if (bytes.count('\0') != len) value = bytes;
                break;
            }
            default: { // the blob kinds: memo, formatted memo, binary, OLE, graphic
                const int leader = len - 10;
                const quint32 pointer = le32(data + leader);
                const quint32 length = le32(data + leader + 4);
                if (length == 0) break;
                QByteArray bytes;
                if (length <= quint32(leader)) {
                    bytes = QByteArray(data, int(length)); // short enough to live in the row
                } else {
                    if (!memoFound) bad(QStringLiteral("рядом с таблицей нет её файла примечаний (.MB)"));
                    QString problem;
                    bytes = memoBytes(memo, pointer, length, type == pxfGraphic, &problem);
                    if (!problem.isEmpty()) bad(problem);
                }
                if (type == pxfMemoBLOb || type == pxfFmtMemoBLOb) {
                    while (bytes.endsWith('\0'))
                        bytes.chop(1);
                    if (!bytes.isEmpty()) value = plat::decodeCharset(bytes, charset);
                } else {
                    value = bytes;
                }
                break;
            }
            }
            values.append(value);
        }
        table.rows.append(values);
    }
    return table;
}

} // namespace paradoxtable
