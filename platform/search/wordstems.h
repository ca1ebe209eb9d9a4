#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace plat {

// The words of a Russian text as the book's search compares them: letters and digits,
// lower case, «ё» read as «е», stress marks dropped, each cut down to its stem by the
// Snowball Russian stemmer, so «дробь», «дроби» and «дробями» are one word.
QString wordStem(const QString& word);
// What the search compares of a word: its stem and, when it differs, the word without its
// case ending (see wordstems.cpp); two forms match when they share a key.
QStringList wordKeys(const QString& word);
// The words of a text as the search splits it (before stemming), in their order.
QStringList searchWords(const QString& text);

// Registers the tokenizer "russian_stem" with a connection's FTS5: it splits text as
// searchWords() does and gives FTS5 each word's keys (wordKeys) with the place of the word
// as written, so snippets and highlights show the text itself. Throws plat::Error when the
// SQLite library has no FTS5.
void registerStemmingTokenizer(sqlite3* db);

} // namespace plat
