/*
 * Keeps the frame table's layout in one array, from which the field lists, the type lookup and the
 * CREATE TABLE statement are all derived. The array's order is therefore the column order of a new
 * table and of the editor's grid. The page query stands apart: it opens its own read-only SQLite
 * connection and closes it before returning.
 */
#include "frametable.h"

#include <sqlite3.h>

namespace frametable {

namespace {
struct FieldDef
{
    const char* name;
    const char* type;
};

// Whole numbers are INTEGER, numbers that may carry fractions (answer rectangle, glide
// target and the kept-only geometry) are REAL, as the lesson reads them.
using namespace field;
// The streak jump enters as KeptArea.left, an INTEGER among REAL corners because it holds a frame
// number. Listing StreakJump as well would repeat a column, and SQLite would refuse the statement.
constexpr FieldDef Fields[] = {
    {Number, "INTEGER"},
    {RightJump, "INTEGER"},
    {WrongJump, "INTEGER"},
    {AnswerArea.left, "REAL"},
    {AnswerArea.top, "REAL"},
    {AnswerArea.right, "REAL"},
    {AnswerArea.bottom, "REAL"},
    {KeptArea.left, "INTEGER"},
    {KeptArea.top, "REAL"},
    {KeptArea.right, "REAL"},
    {KeptArea.bottom, "REAL"},
    {WindowMode, "INTEGER"},
    {Picture, "TEXT"},
    {Scored, "INTEGER"},
    {Sound, "TEXT"},
    {Music, "TEXT"},
    {TextBox.x, "INTEGER"},
    {TextBox.y, "INTEGER"},
    {TextBox.width, "INTEGER"},
    {TextBox.height, "INTEGER"},
    {NoteBox.x, "INTEGER"},
    {NoteBox.y, "INTEGER"},
    {NoteBox.width, "INTEGER"},
    {NoteBox.height, "INTEGER"},
    {Page, "TEXT"},
    {PageBox.x, "INTEGER"},
    {PageBox.y, "INTEGER"},
    {PageBox.width, "INTEGER"},
    {PageBox.height, "INTEGER"},
    {AnswerListBox.x, "INTEGER"},
    {AnswerListBox.y, "INTEGER"},
    {AnswerListBox.width, "INTEGER"},
    {AnswerListBox.height, "INTEGER"},
    {SecondPicture, "TEXT"},
    {SecondPictureBox.x, "REAL"},
    {SecondPictureBox.y, "REAL"},
    {SecondPictureBox.width, "REAL"},
    {SecondPictureBox.height, "REAL"},
    {KeptForm, "TEXT"},
    {KeptFormBox.x, "INTEGER"},
    {KeptFormBox.y, "INTEGER"},
    {KeptFormBox.width, "INTEGER"},
    {KeptFormBox.height, "INTEGER"},
    {AnswerBox.x, "INTEGER"},
    {AnswerBox.y, "INTEGER"},
    {AnswerBox.width, "INTEGER"},
    {AnswerBox.height, "INTEGER"},
    {RightAnswer, "TEXT"},
    {Program, "TEXT"},
    {ProgramKind, "INTEGER"},
    {Text, "TEXT"},
    {Note, "TEXT"},
};
} // namespace

QStringList allFields()
{
    QStringList names;
    for (const auto& f : Fields)
        names << QString::fromLatin1(f.name);
    return names;
}

QStringList gridFields()
{
    QStringList names = allFields();
    // Leaves 50 of the 52 names.
    names.removeAll(QString::fromLatin1(field::Text));
    names.removeAll(QString::fromLatin1(field::Note));
    return names;
}

QString fieldType(const QString& name)
{
    for (const auto& f : Fields) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(f.type);
    }
    return QString();
}

QString createStatement()
{
    QStringList columns;
    // Gives pieces such as "N" INTEGER. An existing table is left as it is, even if its columns
    // differ.
    for (const auto& f : Fields)
        columns << QStringLiteral("\"%1\" %2").arg(QLatin1String(f.name), QLatin1String(f.type));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(TableName), columns.join(", "));
}

bool anyFrameShowsPage(const QString& databaseFile)
{
    sqlite3* db = nullptr;
    bool shows = false;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // NULL needs its own test, since NULL <> 'w' is not true in SQL and would skip the row.
        // One match is enough, so the search stops there.
        const QByteArray sql =
            QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" IS NULL OR \"%2\" <> 'w' LIMIT 1")
                .arg(QLatin1String(TableName), QLatin1String(field::Page))
                .toUtf8();
        sqlite3_stmt* statement = nullptr;
        // If the table or column is missing, prepare fails, the answer stays false, and finalizing
        // the null statement does nothing.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK)
            shows = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
    }
    // Needed even after a failed open, which can still hand back a handle. The statement is
    // finalized first, or the close would be refused as busy.
    sqlite3_close(db);
    return shows;
}

} // namespace frametable
