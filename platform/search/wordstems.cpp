#include "search/wordstems.h"

#include "app/error.h"

#include <libstemmer.h>
#include <sqlite3.h>

#include <QByteArray>

#include <memory>

namespace plat {

namespace {

struct StemmerDeleter
{
    void operator()(sb_stemmer* stemmer) const { sb_stemmer_delete(stemmer); }
};
using Stemmer = std::unique_ptr<sb_stemmer, StemmerDeleter>;

Stemmer makeStemmer()
{
    Stemmer stemmer(sb_stemmer_new("russian", "UTF_8"));
    if (!stemmer) throw Error(QStringLiteral("Не удалось запустить разбор русских словоформ (libstemmer)."));
    return stemmer;
}

// One code point of UTF-8 at `p` (at most `end`); `length` is set to its bytes. Broken
// bytes count as one non-letter each, so a damaged page still indexes the rest.
char32_t decodeUtf8(const unsigned char* p, const unsigned char* end, int& length)
{
    const unsigned char c = *p;
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || end - p < n) {
        length = 1;
        return 0xFFFD;
    }
    char32_t code = n == 1 ? c : c & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    length = n;
    return code;
}

enum class CharKind { Word, Mark, Other };

CharKind kindOf(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return CharKind::Word;
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return CharKind::Mark;
    default:
        return CharKind::Other;
    }
}

// The word as compared: lower case, «ё» as «е», marks (stress) left out.
void appendFolded(QString& word, char32_t code)
{
    if (kindOf(code) == CharKind::Mark) return;
    char32_t lower = QChar::toLower(code);
    if (lower == U'ё') lower = U'е';
    word.append(QString::fromUcs4(&lower, 1));
}

QByteArray stemOf(sb_stemmer* stemmer, const QString& folded)
{
    const QByteArray utf8 = folded.toUtf8();
    const sb_symbol* stem =
        sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
    if (!stem) return utf8; // out of memory in the stemmer: the word as it is still matches itself
    return QByteArray(reinterpret_cast<const char*>(stem), sb_stemmer_length(stemmer));
}

// A second key for a noun's case forms. Snowball's Russian stemmer takes «-ему», «-ому» for
// an adjective's ending wherever it meets them, so «систему» becomes «сист» and «теорему»
// «теор», apart from «система» and «теорема» («систем», «теорем»). The word with its case
// ending cut off is given to FTS5 beside the stem, in the same place (and in a query as
// the other form of the same word), so either key matching finds the page.
QString nounKey(const QString& folded)
{
    static const QStringList endings = {
        QStringLiteral("ами"), QStringLiteral("ями"), QStringLiteral("ах"), QStringLiteral("ях"),
        QStringLiteral("ам"),  QStringLiteral("ям"),  QStringLiteral("ов"), QStringLiteral("ев"),
        QStringLiteral("ей"),  QStringLiteral("ой"),  QStringLiteral("ою"), QStringLiteral("ею"),
        QStringLiteral("ом"),  QStringLiteral("ем"),  QStringLiteral("ью"), QStringLiteral("а"),
        QStringLiteral("я"),   QStringLiteral("о"),   QStringLiteral("е"),  QStringLiteral("у"),
        QStringLiteral("ю"),   QStringLiteral("ы"),   QStringLiteral("и"),  QStringLiteral("ь")};
    for (const QString& ending : endings) {
        if (folded.size() - ending.size() >= 3 && folded.endsWith(ending))
            return folded.chopped(ending.size());
    }
    return folded;
}

// Calls `token(key, startByte, endByte, colocated)` for every word of UTF-8 text: its stem,
// then its noun key when that differs (colocated: the same word).
template <typename Token> int forEachWord(sb_stemmer* stemmer, const char* text, int size, Token token)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const auto* end = begin + size;
    const unsigned char* p = begin;
    while (p < end) {
        int length = 0;
        char32_t code = decodeUtf8(p, end, length);
        if (kindOf(code) != CharKind::Word) {
            p += length;
            continue;
        }
        const unsigned char* start = p;
        QString folded;
        while (p < end) {
            code = decodeUtf8(p, end, length);
            if (kindOf(code) == CharKind::Other) break;
            appendFolded(folded, code);
            p += length;
        }
        if (folded.isEmpty()) continue;
        const QByteArray stem = stemOf(stemmer, folded);
        int rc = token(stem, int(start - begin), int(p - begin), false);
        if (rc != SQLITE_OK) return rc;
        const QByteArray noun = nounKey(folded).toUtf8();
        if (noun != stem) {
            rc = token(noun, int(start - begin), int(p - begin), true);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

sb_stemmer* sharedStemmer()
{
    // The GUI thread's: the window's words and the tests. FTS5's tokenizers have their own.
    static Stemmer stemmer = makeStemmer();
    return stemmer.get();
}

// FTS5's tokenizer interface: one stemmer per tokenizer instance, as sb_stemmer keeps
// state between calls.
int createTokenizer(void*, const char**, int, Fts5Tokenizer** out)
{
    sb_stemmer* stemmer = sb_stemmer_new("russian", "UTF_8");
    if (!stemmer) return SQLITE_NOMEM;
    *out = reinterpret_cast<Fts5Tokenizer*>(stemmer);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer* tokenizer)
{
    sb_stemmer_delete(reinterpret_cast<sb_stemmer*>(tokenizer));
}

int tokenize(Fts5Tokenizer* tokenizer, void* context, int, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int))
{
    return forEachWord(reinterpret_cast<sb_stemmer*>(tokenizer), text, size,
                       [&](const QByteArray& key, int start, int end, bool colocated) {
                           return token(context, colocated ? FTS5_TOKEN_COLOCATED : 0, key.constData(),
                                        int(key.size()), start, end);
                       });
}

fts5_api* fts5Of(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

} // namespace

QString wordStem(const QString& word)
{
    const QByteArray utf8 = word.toUtf8();
    QString stem;
    forEachWord(sharedStemmer(), utf8.constData(), int(utf8.size()),
                [&](const QByteArray& s, int, int, bool) {
                    if (stem.isEmpty()) stem = QString::fromUtf8(s);
                    return SQLITE_OK;
                });
    return stem;
}

QStringList wordKeys(const QString& word)
{
    const QByteArray utf8 = word.toUtf8();
    QStringList keys;
    bool first = true;
    forEachWord(sharedStemmer(), utf8.constData(), int(utf8.size()),
                [&](const QByteArray& key, int, int, bool colocated) {
                    if (!first && !colocated) return SQLITE_DONE; // the first word only
                    first = false;
                    keys.append(QString::fromUtf8(key));
                    return SQLITE_OK;
                });
    return keys;
}

QStringList searchWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QStringList words;
    forEachWord(sharedStemmer(), utf8.constData(), int(utf8.size()),
                [&](const QByteArray&, int start, int end, bool colocated) {
                    if (!colocated) words.append(QString::fromUtf8(utf8.constData() + start, end - start));
                    return SQLITE_OK;
                });
    return words;
}

void registerStemmingTokenizer(sqlite3* db)
{
    fts5_api* api = fts5Of(db);
    if (!api)
        throw Error(QStringLiteral("Библиотека SQLite собрана без полнотекстового поиска (FTS5): "
                                   "поиск по учебнику недоступен."));
    static fts5_tokenizer tokenizer{&createTokenizer, &deleteTokenizer, &tokenize};
    if (api->xCreateTokenizer(api, "russian_stem", nullptr, &tokenizer, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Не удалось подключить разбор русских словоформ к поиску: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace plat
