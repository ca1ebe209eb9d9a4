#pragma once

#include <QString>
#include <QStringList>

// The medicines register: the SQLite file vuviza.mdb with the tables lekarstva, gruppa and
// proizvoditel, or the same tables on a PostgreSQL server that the pharmacy's workstations
// share (server.conf in the folder names it; medstock/server/pharmacy.sql makes them). The
// program, the demo generator and the benchmark make and check it through here, so they
// always agree on the schema.
namespace plat {
class Connection;
}

namespace medstore {

inline const QString FileName = QStringLiteral("vuviza.mdb");
inline const QString Medicines = QStringLiteral("lekarstva");
inline const QString Groups = QStringLiteral("gruppa");
inline const QString Makers = QStringLiteral("proizvoditel");

// The key field of every table.
inline const QString Id = QStringLiteral("id");

// The fields of a medicine; its group and maker are the keys of their rows.
namespace medicine {
inline const QString Name = QStringLiteral("nazvanie");
inline const QString LatinName = QStringLiteral("latinskoenazvanie");
inline const QString Group = QStringLiteral("gruppa");
inline const QString Maker = QStringLiteral("proizvoditel");
inline const QString Made = QStringLiteral("dataizg");
inline const QString Expiry = QStringLiteral("srokgodnosti");
} // namespace medicine

// The name field of a group and of a maker.
namespace group {
inline const QString Name = QStringLiteral("gruppa");
}
namespace maker {
inline const QString Name = QStringLiteral("proizvoditel");
}

// Longest names the windows let a person type, as the register's fields were sized.
constexpr int NameLength = 100;

// The alphabetical sort keys of the two name fields: the name in lower case with «ё» read
// as «е», kept by the file's own triggers so that rows any SQLite tool writes get theirs.
inline const QString NameKey = QStringLiteral("nazvanie_key");
inline const QString LatinNameKey = QStringLiteral("latinskoenazvanie_key");

// The sort key of text as the triggers store it, for a text whose letters with a case are
// all Latin or Russian; empty for any other text, whose spellings in other letter cases
// need not share a stored key. A caseless search for a name looks among the rows with
// this key.
QString caselessKey(const QString& text);

// The text the find-as-you-type box looks for, folded as the triggers fold the names into
// their keys (A–Z and А–Я to lower case, «Ё» and «ё» to «е»), every other character kept:
// a part of a key is then found in the keys. Unlike caselessKey, never empty for a text.
QString findKey(const QString& text);

// The trigram index of the names' keys that finds a part of a name anywhere in it: an
// SQLite FTS5 table over the keys of lekarstva (external content: it keeps only the index,
// reading the keys through the view FindIndexText), kept by triggers from the names of
// every row written, whoever writes it. Each key is indexed with FindIndexEnd after it, so
// that every character of a name begins a trigram: one or two characters are then found
// through the trigrams they begin (FindIndexTerms). On a server pharmacy.sql makes a GIN
// trigram index (pg_trgm) of the same keys, and one of their characters and pairs.
inline const QString FindIndex = QStringLiteral("lekarstva_find");
inline const QString FindIndexText = QStringLiteral("lekarstva_find_text");
// Two characters no name holds (U+0001, which the find box drops from what it is given).
inline const QString FindIndexEnd = QStringLiteral("char(1, 1)");
// The find index's vocabulary (an fts5vocab table in the connection's temp schema): its
// trigrams, each with the number of rows holding it. Made on the connection that asks.
inline const QString FindIndexTerms = QStringLiteral("lekarstva_find_terms");
QString findIndexTermsStatement();
// The statement that fills the index afresh from the keys of every row.
inline const QString FindIndexRebuild =
    QStringLiteral("INSERT INTO lekarstva_find (lekarstva_find) VALUES ('rebuild')");
// The shortest text the index finds by its trigrams.
constexpr int FindIndexShortest = 3;

// The SQL expression that turns the text expression `text` (a column, or a quoted literal)
// into its sort key with nothing but SQLite's built-in replace() (in nested subqueries), so
// the plain sqlite3 shell computes the same key the triggers store.
QString sortKeyExpression(const QString& text);

// The statements that make an empty register: the three tables and the indexes that keep
// sorting, filtering and searching a million medicines fast, in every order within a group
// or a maker too.
QStringList schemaStatements();

// Makes an empty register at path, which must not exist yet. Throws plat::Error naming
// the full path when the file exists or cannot be written; a half-made file is removed.
void createEmptyStore(const QString& path);

// Checks that path is an SQLite database holding the three tables with every field the
// program reads or writes. Throws plat::Error naming the full path, the table and the
// field that is missing, or saying why the file cannot be read.
void checkStore(const QString& path);

// Gives a register made before the sort keys its key columns (filled), triggers and
// indexes, in one transaction: all of them or, on failure, none; and one made before the
// indexes of the orders within a group or maker, or before the find index (FindIndex), those
// indexes, or (the file being held by
// another program, say) nothing, quietly: they only make it faster. A file already
// carrying them all is not written to. A file that cannot be written (or whose folder
// cannot take SQLite's journal) is left as it is. Returns whether the file has the sort
// keys now; throws plat::Error naming the full path and SQLite's reason when adding them
// fails.
bool completeRegister(const QString& path);

// The set-up script that makes the tables on a server, as its administrator runs it.
inline const QString ServerSetup = QStringLiteral("scripts/setup-server.sh --pharmacy");

// Checks that the server the libpq connection string names holds the three tables with
// every field the program reads or writes; nothing on the server is changed (its tables,
// keys and triggers are the set-up script's). Returns whether the medicines keep the
// names' sort keys. Throws plat::Error naming the server ("сервер host:port, база name")
// when it is down, refuses the login, or lacks a table or field.
bool checkServerStore(const QString& connectionString);
// The same over a connection to the server.
bool checkServerStore(plat::Connection& server);

// Copies the register file at path into the server's empty tables (the set-up script's),
// all of it or, on any failure, nothing: the groups and makers in their order, then the
// medicines with their group and maker keys set to the copies' ids (the server numbers the
// rows itself: the role the programs log in as may not set its counters). Returns the
// number of medicines copied; throws plat::Error naming the file or the server, and saying
// that nothing was copied.
int copyToServer(const QString& path, plat::Connection& server);

} // namespace medstore
