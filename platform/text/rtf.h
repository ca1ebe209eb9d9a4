#pragma once

#include <QString>

class QTextDocument;

namespace plat::rtf {

// Rich text as a Windows rich-text box saves it. Stored texts are either RTF (they begin
// with "{\rtf") or plain text, which shows as it stands.
bool isRtf(const QString& stored);

// Reads RTF into the document: paragraphs (\par), bold, italic, underline, font size
// (\fs in half points), colour table (\cf), \ansicpg code page with \'xx bytes (1251 by
// default), \uN escapes (skipping the \ucN fallback characters), \tab, \line; unknown
// destination groups ({\*...}, font table, stylesheet, info, pictures) are skipped.
// Never throws: a damaged text shows as much as could be read.
void read(const QString& rtf, QTextDocument* document);

// Writes the document as RTF that read() turns back into the same text and formatting:
// \ansi\ansicpg1251, Cyrillic as \'xx, characters outside the code page as \uN?.
QString write(const QTextDocument* document);

// Puts a stored text (RTF or plain) into the document.
void setStoredText(QTextDocument* document, const QString& stored);

} // namespace plat::rtf
