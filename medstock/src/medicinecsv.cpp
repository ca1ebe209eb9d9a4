/*
 * Turns the shown medicines into CSV text and saves it through a temporary file. The titles, then
 * each row, pass through line and field, and the rows' UTF-8 bytes gather in a chunk before
 * reaching the QSaveFile. Its commit alone replaces the target, so any earlier throw or stop
 * discards the temporary file.
 */
#include "medicinecsv.h"

#include "shownmedicines.h"

#include "app/error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace medicinecsv {

QString field(const QString& text)
{
    // The emptiness check must precede front() and back(), which need at least one character.
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote) return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << field(f);
    return quoted.join(QLatin1Char(';')) + QLatin1String("\r\n");
}

int write(const ShownMedicines& medicines, const QString& path,
          const std::function<bool(int written, int total)>& progress)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QSaveFile file(full);
    const auto failed = [&](const QString& reason) {
        return plat::Error(QStringLiteral("Не удалось записать файл %1: %2.").arg(full, reason));
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
    const auto put = [&](const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size()) throw failed(file.errorString());
    };
    put(QByteArrayLiteral("\xEF\xBB\xBF"));
    put(line(medicines.titles()).toUtf8());
    const int total = medicines.count();
    QByteArray chunk;
    for (int i = 0; i < total; ++i) {
        chunk += line(medicines.row(i)).toUtf8();
        if (chunk.size() >= 1 << 16) {
            put(chunk);
            chunk.clear();
        }
        // With 2500 rows, progress is called at 1000 and 2000, not at the end; counted rows may
        // still be in chunk.
        if (progress && (i + 1) % 1000 == 0 && !progress(i + 1, total)) {
            file.cancelWriting();
            return -1;
        }
    }
    // Writes the rows left below the 65536-byte threshold.
    put(chunk);
    if (!file.commit()) throw failed(file.errorString());
    return total;
}

} // namespace medicinecsv
