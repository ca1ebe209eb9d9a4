#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The question and answer files both tests read, and the run through them.
//
// A question file is plain text in windows-1251 or UTF-8. Each question is a block of lines ended
// by a separator line that begins with "*****"; the block's lines are shown as they stand.
// An answer file holds on line k the right answer to question k.
namespace questions {

// Course files are a few kilobytes; a file far beyond that is not a question file, and
// putting it whole on a question display would freeze the window.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// Whether a line ends a question block.
bool isSeparator(const QString& line);

// The full path a bare file name has in the current directory, as messages show it.
QString fullPath(const QString& name);

// The kinds of course text file, for messages that name them.
enum class FileKind { Questions, Answers, Help };

// Reads a text file in windows-1251 or UTF-8 (plat::decodeText) with CR LF, LF alone or CR
// alone into lines; a line break at the very end does not start a further line. Throws
// plat::Error naming the kind of file and its full path when the file is missing,
// unreadable, larger than MaxFileBytes or not text at all (it holds zero bytes).
QStringList readTextLines(const QString& path, FileKind kind);

// As readTextLines, but a question file may also be an RTF document (as a word processor
// saves it): its plain text lines are taken, without formatting.
QStringList readQuestionLines(const QString& path);

// One test's file contents and its run state. Both test windows hold one each.
struct TestRun
{
    QStringList questionLines;
    QStringList answerLines;
    QString questionPath; // full paths of both files, for messages
    QString answerPath;
    bool questionsRead = false; // the question file was read at start-up

    int nextLine = 0;   // index, from 0, of the next question line to read
    int askedCount = 0; // questions shown in the current run
    int rightAnswers = 0;
    int wrongAnswers = 0;

    // Every line of the question file counts.
    int lineCount() const { return int(questionLines.size()); }
    // Questions a run asks and judges: one per separator line.
    int questionCount() const;

    // Answer line k, counted from 1; a line the file does not have is empty text.
    QString answerLine(int k) const;

    // Counts the answer to the question on display (question askedCount). Does nothing
    // before the first question of a run.
    void judge(bool right);

    // Reads the next block: lines from nextLine up to the next separator, or until reading
    // has run past the end of the file, then counts the question as asked. Returns the
    // lines to display.
    QStringList readBlock();

    // Whether the last readBlock ran past the end of the file, which ends the run.
    bool finished() const { return nextLine > lineCount(); }

    // 5 × right / (right + wrong); only meaningful when hasAnswers().
    double grade() const;
    bool hasAnswers() const { return rightAnswers + wrongAnswers > 0; }

    // Back to the start of the file with zero counts; askedCount is left alone.
    void rewind();
};

// The end of a run: shows the grade ("Ваша оценка - 3,75") or, when nothing was answered,
// says that the question file could not be read or holds no questions, in a box captioned
// with the application title.
void showGrade(QWidget* parent, const TestRun& run);

// "1 ответ", "2 ответа", "5 ответов": the count with the Russian form of the noun that
// goes with it, given as for 1, for 2 and for 5.
QString countOf(int n, const char* one, const char* few, const char* many);

// At the start of a run: when the answer file has fewer lines than the question file has
// questions, says so in a box captioned with the application title, naming the answer
// file's full path, both counts and `rest`, what happens to the questions without an
// answer. Shows nothing otherwise.
void warnOfMissingAnswers(QWidget* parent, const TestRun& run, const QString& rest);

} // namespace questions
