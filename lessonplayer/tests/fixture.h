#pragma once

#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

#include <sys/resource.h>

class FrameEditorWindow;
class JournalWindow;
class LessonProgram;
class LessonWindow;
class ResultsWindow;
class SignInWindow;
class SplashWindow;
struct LessonState;
namespace plat {
class Dataset;
}

// A field of a Paradox table: its name, pxlib's type code (pxfAlpha, pxfLong, ...) and its
// length in the row.
struct ParadoxField
{
    QString name;
    int type;
    int length;
};

// A course folder of the lesson player made for one test: frames, register, pictures and
// sounds written on demand; start() creates the program from it. Messages the
// program would show in boxes are collected instead, and the end of the run is recorded.
class LessonFixture
{
public:
    LessonFixture();
    ~LessonFixture();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;

    // A frame that every presentation step can read: list, web view and input box hidden,
    // main picture "main.jpg", no sounds, no program, answer rectangle (100,100)-(200,200).
    static QVariantMap frame(int n, const QVariantMap& overrides = {});

    void writeFrames(const QList<QVariantMap>& frames);
    // Register rows (Nom, Fio, Gruppa, Rejting, Page, Word, ocenka), code words given in the
    // clear; its current row after opening is the first by name.
    void writeRegister(const QList<QVariantMap>& rows);
    // A register from before hashing: the same table with its code words in the clear, no key.
    void writeClearRegister(const QList<QVariantMap>& rows);
    // A Paradox table as lesson folders from the Windows era have them, written with pxlib:
    // the data file at relative and, when a field is a memo, its memo file memoName beside it,
    // padded to whole 4 KB blocks as Paradox leaves it. Texts go in windows-1251 and the header
    // names codePage (0: none). A field a row lacks, or holds null or "" in, is blank.
    void writeParadoxTable(const QString& relative, const QList<ParadoxField>& fields,
                           const QList<QVariantMap>& rows, const QString& memoName = {}, int codePage = 1251);
    // The frames of frame() as the Paradox table wopr1.db: whole numbers in fields of several
    // kinds (long, short, number), the answer rectangle's left edge as money, the text a
    // formatted memo and the note a memo in WOPR1.MB; index files WOPR1.PX, WOPR1.X01 and
    // WOPR1.Y01 lie beside it (their bytes are the fixture's own: they are only moved).
    void writeParadoxFrames(const QList<QVariantMap>& frames);
    static QList<ParadoxField> paradoxFrameFields();
    // The register as the Paradox table reg.db, code words in the clear.
    void writeParadoxRegister(const QList<QVariantMap>& rows);
    // The stored register row with this name (empty when none), read from the file.
    QVariantMap registerRow(const QString& fio) const;
    int registerCount() const;
    // The name the sign-in finds for a typed code word: the first row by name with its hash.
    QString signInName(const QString& codeWord) const;
    QByteArray readBytes(const QString& relative) const; // relative to the folder, or absolute
    void writePicture(const QString& relative, QSize size = QSize(640, 400), QColor colour = Qt::darkCyan);
    void writeWav(const QString& relative, int durationMs = 3000);
    void writeText(const QString& relative, const QByteArray& bytes);

    // Creates the program, its windows hidden, with the current directory set to the
    // course folder.
    void start();
    // Ends the program (its windows go) and stays in the folder for the next start().
    void stop();
    // Shows the lesson window and presents the current frame, as the sign-in does.
    void showLesson();

    // The running program and what it shares between its windows.
    LessonProgram& program() { return *m_program; }
    LessonState& state();
    plat::Dataset& frames();
    plat::Dataset& studentRegister();
    SplashWindow& splashWindow();
    SignInWindow& signInWindow();
    LessonWindow& lessonWindow();
    ResultsWindow& resultsWindow();
    FrameEditorWindow& frameEditorWindow();
    JournalWindow& journalWindow();

    QStringList messages; // texts of the boxes the program showed, in order
    // How the next boxes are answered, first to last; a box with none left gets OK.
    QList<QMessageBox::StandardButton> answers;
    bool ended = false;   // the program asked to end

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    bool m_inFolder = false;
    std::unique_ptr<LessonProgram> m_program;
};

// While it lives, no file may grow, as on a full disk; unlike file permissions this also
// stops root, who runs the tests in CI.
class NoRoomForFiles
{
public:
    NoRoomForFiles();
    ~NoRoomForFiles();
    NoRoomForFiles(const NoRoomForFiles&) = delete;
    NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
