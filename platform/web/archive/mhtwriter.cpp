/*
 * Builds a multipart/related message in memory from raw resources and can save it to disk. The
 * message headers come first, then each part's headers and encoded body between boundary lines,
 * and a closing boundary ends it. The caller's line end is used throughout, including inside the
 * encoded bodies, so one archive does not mix styles.
 */
#include "web/archive/mhtwriter.h"

#include "app/error.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>

namespace plat {

namespace {

// Counts the "=" of a soft break but not the line end. Being a multiple of four, it also cuts
// base64 between whole groups.
constexpr int MaxLine = 76;

QByteArray hexByte(uchar c)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out("=");
    out += digits[c >> 4];
    out += digits[c & 15];
    return out;
}

// Ends every line, the last one too, with the line end: 100 bytes encode to 136 characters,
// written as lines of 76 and 60. Empty data gives no lines.
QByteArray base64Lines(const QByteArray& data, const QByteArray& lineEnd)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / MaxLine * lineEnd.size() + lineEnd.size());
    for (qsizetype i = 0; i < encoded.size(); i += MaxLine)
        out += encoded.mid(i, MaxLine) + lineEnd;
    return out;
}

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        // Control characters count as non-ASCII, so a line break in a subject is encoded instead
        // of splitting the header.
        if (c.unicode() > 126 || c.unicode() < 32) return false;
    }
    return true;
}

QByteArray headerText(const QString& text)
{
    if (isAscii(text)) return text.toLatin1();
    return "=?utf-8?B?" + text.toUtf8().toBase64() + "?=";
}

} // namespace

QByteArray quotedPrintable(const QByteArray& text, const QByteArray& lineEnd)
{
    QByteArray out;
    QByteArray line;
    auto flushSoft = [&](int room) {
        // One column is kept free for the "=". At 73 characters a three-character escape no longer
        // fits (73 + 3 > 75), so the line is cut first; the check covers the whole piece, so an
        // escape is never split.
        if (line.size() + room > MaxLine - 1) {
            out += line + '=' + lineEnd;
            line.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        // Only the CR of a CR LF pair is dropped, since the LF writes the line end. A lone CR goes
        // on and is encoded as "=0D".
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') continue;
        if (c == '\n') {
            // A space or tab at the end of a line would be dropped by mail software.
            if (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t'))) {
                const uchar last = uchar(line.back());
                line.chop(1);
                // "abc " becomes "abc=20". The blank grows from one character to three, so a full
                // line needs another cut: 75 characters less the blank leave 74, and 74 + 3 > 75.
                flushSoft(3);
                line += hexByte(last);
            }
            out += line + lineEnd;
            line.clear();
            continue;
        }
        const bool literal = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        const QByteArray piece = literal ? QByteArray(1, char(c)) : hexByte(c);
        flushSoft(int(piece.size()));
        line += piece;
    }
    // Text that does not end in a line break gets no hard one here, so decoding does not add one.
    if (!line.isEmpty()) {
        if (line.endsWith(' ') || line.endsWith('\t')) line += '=' + lineEnd; // keep the trailing blank
        out += line;
    }
    return out;
}

QByteArray writeMht(const QList<MhtOutputPart>& parts, const MhtWriteOptions& options)
{
    const QByteArray& nl = options.lineEnd;
    QByteArray boundary = options.boundary;
    // Hashing the parts' data makes the same input give the same archive. The "=_" in the boundary
    // cannot occur in quoted-printable output, where "=" is followed by hex digits or a line end,
    // nor in base64, which has no underscore.
    if (boundary.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const MhtOutputPart& part : parts)
            hash.addData(part.data);
        boundary = "----=_NextPart_" + hash.result().toHex().left(24);
    }

    QByteArray out;
    if (!options.snapshotLocation.isEmpty())
        out += "Snapshot-Content-Location: " + options.snapshotLocation.toUtf8() + nl;
    if (!options.subject.isEmpty()) out += "Subject: " + headerText(options.subject) + nl;
    out += "MIME-Version: 1.0" + nl;
    out += "Content-Type: multipart/related;" + nl + "\ttype=\"text/html\";" + nl;
    if (!options.start.isEmpty()) out += "\tstart=\"<" + options.start.toUtf8() + ">\";" + nl;
    out += "\tboundary=\"" + boundary + "\"" + nl + nl;
    if (!options.preamble.isEmpty()) out += options.preamble + nl + nl;

    for (const MhtOutputPart& part : parts) {
        out += "--" + boundary + nl;
        out += "Content-Type: " + part.mimeType;
        if (!part.charset.isEmpty()) out += "; charset=\"" + part.charset + "\"";
        out += nl;
        switch (part.encoding) {
        case MhtEncoding::QuotedPrintable:
            out += "Content-Transfer-Encoding: quoted-printable" + nl;
            break;
        case MhtEncoding::Base64:
            out += "Content-Transfer-Encoding: base64" + nl;
            break;
        case MhtEncoding::EightBit:
            out += "Content-Transfer-Encoding: 8bit" + nl;
            break;
        }
        if (!part.contentId.isEmpty()) out += "Content-ID: <" + part.contentId.toUtf8() + ">" + nl;
        if (!part.location.isEmpty()) out += "Content-Location: " + part.location.toUtf8() + nl;
        out += nl;
        switch (part.encoding) {
        case MhtEncoding::QuotedPrintable:
            out += quotedPrintable(part.data, nl);
            break;
        case MhtEncoding::Base64:
            out += base64Lines(part.data, nl);
            break;
        case MhtEncoding::EightBit: {
            QByteArray body = part.data;
            // Pairs are reduced to LF first; otherwise replacing LF with CR LF would turn an
            // existing "\r\n" into "\r\r\n". Line-break bytes may change, so this encoding suits
            // text, not binary data.
            body.replace("\r\n", "\n");
            if (nl != "\n") body.replace("\n", nl);
            out += body;
            break;
        }
        }
        // This line end belongs to the boundary that follows, not to the body.
        out += nl;
    }
    out += "--" + boundary + "--" + nl;
    return out;
}

void writeMhtFile(const QString& path, const QList<MhtOutputPart>& parts, const MhtWriteOptions& options)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QSaveFile file(full);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any of these steps leaves an existing archive as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeMht(parts, options)) < 0 || !file.commit())
        throw Error(QStringLiteral("Не удалось записать веб-архив %1: %2").arg(full, file.errorString()));
}

} // namespace plat
