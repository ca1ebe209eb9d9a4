#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace plat {

enum class MhtEncoding { QuotedPrintable, Base64, EightBit };

// One resource to store in a web archive; `data` is the raw resource (a page's bytes in
// its own charset, a picture's file bytes).
struct MhtOutputPart
{
    QByteArray mimeType;
    QByteArray charset; // written as the Content-Type's charset parameter when not empty
    QString location;   // Content-Location; not written when empty
    QString contentId;  // Content-ID, written in angle brackets; not written when empty
    QByteArray data;
    MhtEncoding encoding = MhtEncoding::Base64;
};

// How the archive is laid out, so the demo books and the tests can write archives the way
// office suites and browsers do.
struct MhtWriteOptions
{
    QByteArray lineEnd = "\r\n";
    QByteArray boundary;      // a fixed boundary when not empty
    QString subject;          // a Subject header, RFC 2047 encoded when not ASCII
    QString snapshotLocation; // a browser's Snapshot-Content-Location header
    QByteArray preamble;      // text before the first boundary, as office suites write
    QString start;            // the multipart/related "start" parameter: the page's Content-ID
};

// A web archive (multipart/related) holding the parts in order; the first is the page.
QByteArray writeMht(const QList<MhtOutputPart>& parts, const MhtWriteOptions& options = {});
// Writes it to a file. Throws plat::Error naming the full path when writing fails.
void writeMhtFile(const QString& path, const QList<MhtOutputPart>& parts,
                  const MhtWriteOptions& options = {});

// Quoted-printable for a text: line breaks (LF or CR LF) stay line breaks, lines are cut
// with soft breaks at 76 characters.
QByteArray quotedPrintable(const QByteArray& text, const QByteArray& lineEnd);

} // namespace plat
