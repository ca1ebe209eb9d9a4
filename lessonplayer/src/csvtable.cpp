/*
 * Builds a table's bytes in memory and then stores them: write calls document, which passes each
 * text through field and joins the rows. Callers turn numbers into text with number first, because
 * rows hold only strings.
 */
#include "csvtable.h"

#include "app/error.h"
#include "text/numberformat.h"

#include <QFileInfo>
#include <QSaveFile>

namespace csvtable {

QString field(const QString& text)
{
    const bool needsQuotes = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                             (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!needsQuotes) return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, so that pair stays single: a;"b"
    // becomes "a;""b""".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString number(double value)
{
    // Whatever the teacher's own locale: the file is read where ',' is the decimal sign.
    return plat::formatGeneral(value, QLocale(QLocale::Russian, QLocale::Russia));
}

QByteArray document(const QList<QStringList>& rows)
{
    // The mark goes in once, ahead of the rows, so an empty list still gives these three bytes.
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& text : row)
            fields << field(text);
        out += fields.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    }
    return out;
}

void write(const QString& path, const QList<QStringList>& rows)
{
    const QString where = QFileInfo(path).absoluteFilePath();
    QSaveFile file(where);
    const QByteArray bytes = document(rows);
    // A short write counts as failure. Without commit, QSaveFile drops its temporary file and the
    // old one stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw plat::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(where, file.errorString()));
}

} // namespace csvtable
