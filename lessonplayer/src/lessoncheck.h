#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

class QIODevice;

// A whole lesson checked before a class sees it: where its jumps lead, whether every frame
// can be reached and left towards the end, whether the files its frames name are there,
// and whether its answers can be given at all. Each of these faults is met by a student
// only on the frame that has it, in the middle of a lesson; here the teacher sees them all
// at once, from the frame editor or from `lessonplayer --check`.
namespace lessoncheck {

// One frame as the frame table holds it: field (as frametable spells it) to value, a blank
// field null or missing. An empty text counts as blank, as everywhere in the lesson.
using FrameRow = QVariantMap;

struct Problem
{
    int row = -1;    // the frame's place in table order; -1 for the lesson as a whole
    QVariant number; // its N (null when blank)
    QString field;   // the field at fault, as frametable spells it; empty when none is
    QString text;    // what is wrong, in Russian, for the teacher

    // «Кадр 5: …», «Строка 3 (N пусто): …», or the text alone for the whole lesson.
    QString line() const;
};

// Every problem of the lesson, frame by frame in table order. Files are looked up in
// courseFolder as the lesson looks them up (plat::storedPath, jpg/ html/ mid/ wav/ exe/).
QList<Problem> check(const QVector<FrameRow>& frames, const QString& courseFolder);

// The frames of the frame table in databaseFile, in table order, read without writing to
// the file. Throws plat::Error naming the file when it is missing, a Paradox table, not an
// SQLite database or lacks the table.
QVector<FrameRow> readFrames(const QString& databaseFile);

// Checks the lesson in folder and writes one line per problem to out; a line on err says
// why the lesson could not be read. Returns the exit code: 0 sound, 1 problems found,
// 2 the folder or its frame table cannot be read.
int checkFolder(const QString& folder, QIODevice& out, QIODevice& err);

// What --help says of `--check`.
extern const char* const CheckOptionHelp;

// The command line: runs `--check FOLDER` and gives the exit code; nothing when the
// arguments do not ask for it.
std::optional<int> run(int argc, char* argv[]);

} // namespace lessoncheck
