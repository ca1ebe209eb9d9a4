#include "lessoncheck.h"

#include "answers.h"
#include "frametable.h"
#include "lessonmap.h"
#include "paradoxtable.h"

#include "app/error.h"
#include "files/paths.h"
#include "media/pictures.h"
#include "text/encoding.h"
#include "text/numberformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace lessoncheck {

const char* const CheckOptionHelp =
    "  --check ПАПКА    проверить урок папки: переходы, недостижимые кадры, кадры,\n"
    "                 из которых не дойти до конца (EXIT), файлы кадров, прямоугольники\n"
    "                 ответов и ответы, которые не могут совпасть; по строке на\n"
    "                 ошибку и выйти, без окон (код 0 — ошибок нет, 1 — есть,\n"
    "                 2 — папку или таблицу кадров не прочитать).\n";

namespace {

namespace frame = frametable::field;

const char* const Usage = "Использование: lessonplayer --check ПАПКА\n"
                          "Справка: lessonplayer --help\n";

// A row's value, an empty text being blank as the lesson reads it.
QVariant valueOf(const FrameRow& row, const char* field)
{
    const QVariant v = row.value(QString::fromLatin1(field));
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return {};
    return v;
}

std::optional<double> numberOf(const FrameRow& row, const char* field)
{
    const QVariant v = valueOf(row, field);
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || std::isnan(d)) return std::nullopt;
    // Far beyond any screen either way; keeps the whole-pixel arithmetic below in range.
    return std::clamp(d, -1e12, 1e12);
}

// Whole-number fields round half to even, as the lesson's reads do.
qint64 wholeOf(const FrameRow& row, const char* field)
{
    const std::optional<double> d = numberOf(row, field);
    return d ? qint64(std::nearbyint(*d)) : 0;
}

bool isMarker(const FrameRow& row, const char* field, const char* marker)
{
    const QVariant v = valueOf(row, field);
    return !v.isNull() && v.toString() == QLatin1String(marker);
}

bool endsLesson(const FrameRow& row)
{
    return isMarker(row, frame::SecondPicture, "EXIT");
}

QString number(double d)
{
    return plat::formatGeneral(d);
}

// The shown list and input box, as the lesson window places them: a list is there when
// its width is not 0, an input box takes the keys when it has a size.
bool hasList(const FrameRow& row)
{
    return wholeOf(row, frametable::AnswerListBox.width) > 0;
}
bool hasAnswerBox(const FrameRow& row)
{
    return wholeOf(row, frametable::AnswerBox.width) > 0 && wholeOf(row, frametable::AnswerBox.height) > 0;
}

// The whole-pixel clicks strictly inside (low, high): [first, last], empty when first > last.
// A blank low edge is below every click; a blank high edge makes every click wrong.
struct Span
{
    qint64 first = 0;
    qint64 last = -1;
    bool empty() const { return first > last; }
};
Span clicksBetween(std::optional<double> low, std::optional<double> high)
{
    if (!high) return {};
    const qint64 first = low ? qint64(std::floor(*low)) + 1 : std::numeric_limits<qint32>::min();
    const qint64 last = qint64(std::ceil(*high)) - 1;
    return {first, last};
}
Span within(Span s, qint64 size)
{
    return {std::max<qint64>(s.first, 0), std::min<qint64>(s.last, size - 1)};
}

// What a frame's main picture is, as far as the check could read it.
struct Picture
{
    bool named = false; // the frame names its own picture (not "w", not blank)
    QSize size;         // valid when the file was read as a picture
};

class Checker
{
public:
    Checker(const QVector<FrameRow>& frames, const QString& folder) : m_frames(frames), m_folder(folder) {}

    QList<Problem> run()
    {
        if (m_frames.isEmpty()) {
            m_problems << Problem{-1, {}, {}, QStringLiteral("в таблице кадров нет ни одного кадра")};
            return m_problems;
        }
        QVector<lessonmap::Frame> map;
        for (const FrameRow& row : m_frames) {
            lessonmap::Frame f{valueOf(row, frame::Number), valueOf(row, frame::RightJump),
                               valueOf(row, frame::WrongJump), valueOf(row, frame::StreakJump),
                               valueOf(row, frame::Scored)};
            f.endsLesson = endsLesson(row);
            map << f;
        }
        const lessonmap::Report jumps = lessonmap::check(map);
        const QVector<bool> trapped = framesThatCannotEnd(map);
        const bool anyEnd = std::any_of(m_frames.begin(), m_frames.end(), endsLesson);
        const QHash<int, QString> loops = loopsWithoutEnd(map, trapped, jumps.unreachable);
        if (!anyEnd)
            add(0, {},
                QStringLiteral("в уроке нет кадра с Image2 = EXIT: урок нельзя закончить, окно "
                               "результатов не откроется"));

        for (m_row = 0; m_row < m_frames.size(); ++m_row) {
            const FrameRow& row = m_frames.at(m_row);
            const int first = target(map, map.at(m_row).n);
            if (first != m_row)
                add(m_row, frame::Number,
                    QStringLiteral("номер повторяет строку %1: все переходы ведут к первой строке с этим "
                                   "номером, эта строка не покажется")
                        .arg(first + 1));
            for (const lessonmap::BrokenJump& jump : jumps.broken.at(m_row))
                add(m_row, jump.field,
                    QStringLiteral("переход %1: ученик останется на этом кадре")
                        .arg(lessonmap::describe(jump)));
            if (jumps.unreachable.at(m_row) && first == m_row)
                add(m_row, frame::Number,
                    QStringLiteral("ни один путь от первого кадра урока не ведёт к этому кадру"));
            if (anyEnd && loops.contains(m_row)) add(m_row, frame::RightJump, loops.value(m_row));
            checkFiles(row);
        }
        return m_problems;
    }

private:
    void add(int row, const QString& field, const QString& text)
    {
        m_problems << Problem{row, row >= 0 ? valueOf(m_frames.at(row), frame::Number) : QVariant(), field,
                              text};
    }
    void add(int row, const char* field, const QString& text) { add(row, QString::fromLatin1(field), text); }

    // The frame a jump field leads to, as the lesson moves: the first row with that N; -1
    // when none has it (the student stays).
    static int target(const QVector<lessonmap::Frame>& map, const QVariant& value)
    {
        for (int i = 0; i < map.size(); ++i) {
            const QVariant n = map.at(i).n;
            if (value.isNull() || n.isNull()) {
                if (value.isNull() && n.isNull()) return i;
                continue;
            }
            bool a = false, b = false;
            const double x = value.toDouble(&a), y = n.toDouble(&b);
            if ((a && b) ? x == y : value.toString() == n.toString()) return i;
        }
        return -1;
    }

    // The frames a student can go on to from each frame: after a right answer, when one can
    // be given; after a wrong click or the help label; after four counted wrong answers, on
    // a scored frame. An end-of-lesson frame goes nowhere: it ends the lesson.
    QVector<QList<int>> movesOf(const QVector<lessonmap::Frame>& map) const
    {
        QVector<QList<int>> moves(m_frames.size());
        for (int i = 0; i < m_frames.size(); ++i) {
            if (map.at(i).endsLesson) continue;
            QList<QVariant> jumps;
            if (rightAnswerPossible(m_frames.at(i))) jumps << map.at(i).right;
            jumps << map.at(i).wrong;
            const QVariant kk = map.at(i).kk;
            if (kk.isNull() || kk.toDouble() != 0) jumps << map.at(i).streak;
            for (const QVariant& jump : jumps) {
                const int to = target(map, jump);
                if (to >= 0 && to != i && !moves[i].contains(to)) moves[i] << to;
            }
        }
        return moves;
    }

    QVector<bool> framesThatCannotEnd(const QVector<lessonmap::Frame>& map)
    {
        m_moves = movesOf(map);
        QVector<bool> ends(m_frames.size(), false);
        QList<int> queue;
        for (int i = 0; i < m_frames.size(); ++i) {
            if (map.at(i).endsLesson) {
                ends[i] = true;
                queue << i;
            }
        }
        // Backwards from the ends: a frame can end when one of its moves leads to one that can.
        QVector<QList<int>> from(m_frames.size());
        for (int i = 0; i < m_frames.size(); ++i)
            for (int to : m_moves.at(i))
                from[to] << i;
        while (!queue.isEmpty()) {
            const int at = queue.takeFirst();
            for (int before : from.at(at)) {
                if (!ends.at(before)) {
                    ends[before] = true;
                    queue << before;
                }
            }
        }
        QVector<bool> trapped(m_frames.size());
        for (int i = 0; i < m_frames.size(); ++i)
            trapped[i] = !ends.at(i);
        return trapped;
    }

    // The frames a student on row can still get to, itself included.
    QVector<bool> reachFrom(int row) const
    {
        QVector<bool> seen(m_frames.size(), false);
        QList<int> queue{row};
        seen[row] = true;
        while (!queue.isEmpty()) {
            const int at = queue.takeFirst();
            for (int to : m_moves.at(at)) {
                if (!seen.at(to)) {
                    seen[to] = true;
                    queue << to;
                }
            }
        }
        return seen;
    }

    static QString numbersOf(const QVector<lessonmap::Frame>& map, const QList<int>& rows)
    {
        QStringList numbers;
        for (int i : rows) {
            if (numbers.size() == 8) {
                numbers << QStringLiteral("…");
                break;
            }
            const QVariant n = map.at(i).n;
            bool ok = false;
            const double d = n.toDouble(&ok);
            numbers << (n.isNull() ? QStringLiteral("(строка %1)").arg(i + 1)
                        : ok       ? number(d)
                                   : n.toString());
        }
        return numbers.join(QStringLiteral(", "));
    }

    // The loops a student cannot leave towards the end: groups of frames that can reach
    // one another and nothing else. One fault there (an answer that cannot be right, a
    // jump back) traps every frame leading only into it as well; the teacher is told the
    // loop, at its first frame, and which frames lead into it, rather than a line for each
    // of those. Keyed by the loop's first row; only loops a student can get to.
    QHash<int, QString> loopsWithoutEnd(const QVector<lessonmap::Frame>& map, const QVector<bool>& trapped,
                                        const QVector<bool>& unreachable) const
    {
        const int count = m_frames.size();
        QVector<QVector<bool>> reach(count);
        for (int i = 0; i < count; ++i)
            if (trapped.at(i)) reach[i] = reachFrom(i);
        // A frame is in a closed loop when every frame it can get to can get back to it.
        QVector<bool> closed(count, false);
        for (int i = 0; i < count; ++i) {
            if (!trapped.at(i)) continue;
            closed[i] = true;
            for (int j = 0; j < count && closed[i]; ++j)
                if (reach[i].at(j) && !reach[j].at(i)) closed[i] = false;
        }
        QHash<int, QString> loops;
        QVector<bool> told(count, false);
        for (int i = 0; i < count; ++i) {
            if (!closed.at(i) || told.at(i)) continue;
            QList<int> members, feeders;
            bool seen = false;
            for (int j = 0; j < count; ++j) {
                if (reach[i].at(j)) {
                    members << j;
                    told[j] = true;
                    seen = seen || !unreachable.at(j);
                } else if (trapped.at(j) && !closed.at(j) && !unreachable.at(j) && reach[j].at(i)) {
                    feeders << j;
                }
            }
            if (!seen) continue;
            QString text =
                members.size() == 1
                    ? QStringLiteral("нельзя дойти до кадра с EXIT: ученик остаётся на этом кадре и "
                                     "не может закончить урок")
                    : QStringLiteral("нельзя дойти до кадра с EXIT: ученик ходит по кадрам %1 и не "
                                     "может закончить урок")
                          .arg(numbersOf(map, members));
            if (!feeders.isEmpty())
                text += QStringLiteral("; сюда же без другого пути ведут кадры %1 (всего %2)")
                            .arg(numbersOf(map, feeders))
                            .arg(feeders.size());
            loops.insert(members.first(), text);
        }
        return loops;
    }

    Picture pictureOf(const FrameRow& row) const
    {
        Picture picture;
        const QVariant name = valueOf(row, frame::Picture);
        if (name.isNull() || isMarker(row, frame::Picture, "w")) return picture;
        picture.named = true;
        picture.size = sizeOfPicture(pathOf("jpg", name.toString()));
        return picture;
    }

    // The size of the picture in the file at path; invalid when it is missing or does not
    // decode. Lessons use a few pictures on many frames, some of them full-screen photos:
    // each file is decoded once for the whole check.
    QSize sizeOfPicture(const QString& path) const
    {
        const auto known = m_pictureSizes.constFind(path);
        if (known != m_pictureSizes.cend()) return *known;
        QSize size;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            size = plat::pictureSize(bytes, path);
            // A header that names a size may still hide bytes no decoder reads.
            if (size.isValid() && plat::decodePicture(bytes, path).isNull()) size = QSize();
        }
        m_pictureSizes.insert(path, size);
        return size;
    }

    // Whether some answer on the frame can be right: a click inside the rectangle on the
    // picture, a line of the list equal to Zedit, or a typed answer containing it.
    bool rightAnswerPossible(const FrameRow& row) const
    {
        const Picture picture = pictureOf(row);
        Span xs = clicksBetween(numberOf(row, frametable::AnswerArea.left),
                                numberOf(row, frametable::AnswerArea.right));
        Span ys = clicksBetween(numberOf(row, frametable::AnswerArea.top),
                                numberOf(row, frametable::AnswerArea.bottom));
        if (picture.size.isValid()) {
            xs = within(xs, picture.size.width());
            ys = within(ys, picture.size.height());
        }
        if (!xs.empty() && !ys.empty()) return true;
        const QVariant expected = valueOf(row, frame::RightAnswer);
        if (expected.isNull()) return false;
        if (hasList(row) && listMatch(row)) return true;
        return hasAnswerBox(row) && typeable(expected.toString());
    }

    static QStringList listLines(const FrameRow& row)
    {
        const QVariant note = valueOf(row, frame::Note);
        return note.isNull() ? QStringList() : plat::splitLines(note.toString());
    }

    static bool listMatch(const FrameRow& row)
    {
        const QString expected = comparableAnswer(valueOf(row, frame::RightAnswer).toString());
        for (const QString& line : listLines(row)) {
            if (comparableAnswer(line) == expected) return true;
        }
        return false;
    }

    // A line edit takes no line break, tab or other control character.
    static bool typeable(const QString& answer)
    {
        return std::none_of(answer.begin(), answer.end(), [](QChar c) { return c.unicode() < 0x20; });
    }

    QString pathOf(const char* folder, const QString& stored) const
    {
        return plat::storedPath(m_folder, QString::fromLatin1(folder) + QLatin1Char('\\') + stored);
    }

    QString shown(const QString& path) const { return QDir::toNativeSeparators(path); }

    // A file the frame names: blank where the lesson needs a name, or not there.
    void checkFile(const FrameRow& row, const char* field, const char* folder, const QStringList& markers,
                   const QString& what)
    {
        const QVariant name = valueOf(row, field);
        if (name.isNull()) {
            add(m_row, field,
                QStringLiteral("%1 пусто: показ кадра остановится с ошибкой").arg(QLatin1String(field)));
            return;
        }
        if (markers.contains(name.toString())) return;
        const QString path = pathOf(folder, name.toString());
        if (!QFileInfo(path).isFile())
            add(m_row, field,
                QStringLiteral("нет %1 %2 «%3»: файла %4 нет")
                    .arg(what, QLatin1String(field), name.toString(), shown(path)));
    }

    void checkFiles(const FrameRow& row)
    {
        // The main picture, with the answer rectangle on it.
        const Picture picture = pictureOf(row);
        const QVariant pictureName = valueOf(row, frame::Picture);
        checkFile(row, frame::Picture, "jpg", {QStringLiteral("w")}, QStringLiteral("рисунка"));
        const QString picturePath = picture.named ? pathOf("jpg", pictureName.toString()) : QString();
        if (picture.named && QFileInfo(picturePath).isFile() && !picture.size.isValid())
            add(m_row, frame::Picture,
                QStringLiteral("Image1 «%1»: файл %2 не читается как рисунок")
                    .arg(pictureName.toString(), shown(picturePath)));
        // An end-of-lesson frame opens the results after its picture; nothing else of it shows.
        if (endsLesson(row)) return;
        if (picture.size.isValid()) checkAnswerArea(row, pictureName.toString(), picture.size);

        const QVariant second = valueOf(row, frame::SecondPicture);
        checkFile(row, frame::SecondPicture, "jpg", {QStringLiteral("w")}, QStringLiteral("рисунка"));
        if (!second.isNull() && second.toString() != QLatin1String("w")) {
            const QString path = pathOf("jpg", second.toString());
            if (QFileInfo(path).isFile() && !sizeOfPicture(path).isValid())
                add(m_row, frame::SecondPicture,
                    QStringLiteral("Image2 «%1»: файл %2 не читается как рисунок")
                        .arg(second.toString(), shown(path)));
        }
        checkFile(row, frame::Page, "html", {QStringLiteral("w")}, QStringLiteral("страницы"));
        checkFile(row, frame::Music, "mid", {QStringLiteral("w"), QStringLiteral("o")},
                  QStringLiteral("мелодии"));
        checkFile(row, frame::Sound, "wav", {QStringLiteral("w"), QStringLiteral("o")},
                  QStringLiteral("звука"));
        checkProgram(row);
        checkAnswers(row);
    }

    void checkProgram(const FrameRow& row)
    {
        if (isMarker(row, frame::Program, "w") || !numberOf(row, frame::ProgramKind)) return;
        const qint64 kind = wholeOf(row, frame::ProgramKind) % 10;
        if (kind != 1 && kind != 2) return;
        const QVariant command = valueOf(row, frame::Program);
        if (command.isNull()) {
            add(m_row, frame::Program,
                QStringLiteral("Exe пусто при Typ_exe = %1: показ кадра остановится с ошибкой")
                    .arg(wholeOf(row, frame::ProgramKind)));
            return;
        }
        // A whole command line (2) names a program of the computer, not of the lesson.
        if (kind != 1) return;
        const QStringList parts = plat::splitCommandLine(command.toString());
        if (parts.isEmpty()) return;
        const QString path = pathOf("exe", parts.first());
        if (!QFileInfo(path).isFile())
            add(m_row, frame::Program,
                QStringLiteral("нет программы Exe «%1»: файла %2 нет").arg(parts.first(), shown(path)));
    }

    void checkAnswerArea(const FrameRow& row, const QString& pictureName, QSize size)
    {
        using frametable::AnswerArea;
        const std::optional<double> x0 = numberOf(row, AnswerArea.left), y0 = numberOf(row, AnswerArea.top),
                                    x1 = numberOf(row, AnswerArea.right),
                                    y1 = numberOf(row, AnswerArea.bottom);
        const Span xs = clicksBetween(x0, x1), ys = clicksBetween(y0, y1);
        // A rectangle with no click inside it anywhere is the lesson's own way of saying
        // «every click is wrong» (0, 0, 0, 0 in the pages that turn on any click).
        if (xs.empty() || ys.empty()) return;
        if (!within(xs, size.width()).empty() && !within(ys, size.height()).empty()) return;
        auto edge = [](const std::optional<double>& v) { return v ? number(*v) : QStringLiteral("пусто"); };
        add(m_row, AnswerArea.left,
            QStringLiteral("прямоугольник ответа (%1, %2)–(%3, %4) лежит за пределами рисунка «%5» (%6×%7): "
                           "верного щелчка нет")
                .arg(edge(x0), edge(y0), edge(x1), edge(y1), pictureName)
                .arg(size.width())
                .arg(size.height()));
    }

    void checkAnswers(const FrameRow& row)
    {
        const bool list = hasList(row), box = hasAnswerBox(row);
        if (!list && !box) return;
        const QVariant expected = valueOf(row, frame::RightAnswer);
        if (expected.isNull()) {
            add(m_row, frame::RightAnswer,
                QStringLiteral("Zedit пусто, а на кадр отвечают %1: ответ остановится с ошибкой")
                    .arg(list ? QStringLiteral("из списка") : QStringLiteral("вводом")));
            return;
        }
        const QString answer = expected.toString();
        if (list) {
            const QStringList lines = listLines(row);
            if (lines.isEmpty()) {
                add(m_row, frame::Note, QStringLiteral("список ответов пуст: в Memo2 нет ни одной строки"));
            } else if (!listMatch(row)) {
                QString text =
                    QStringLiteral("ни одна строка списка (Memo2) не совпадает с Zedit «%1»: верного "
                                   "ответа из списка нет")
                        .arg(answer);
                // A line that differs only in Cyrillic letter case or in spaces is what the
                // teacher meant; the lesson compares those exactly.
                const QString loose = answer.simplified().toCaseFolded();
                for (const QString& line : lines) {
                    if (line.simplified().toCaseFolded() == loose) {
                        text +=
                            QStringLiteral(" (строка «%1» отличается регистром русских букв или пробелами)")
                                .arg(line);
                        break;
                    }
                }
                add(m_row, frame::RightAnswer, text);
            }
        }
        if (box && !typeable(answer))
            add(m_row, frame::RightAnswer,
                QStringLiteral(
                    "Zedit «%1» содержит перевод строки или табуляцию: в поле ввода такой ответ не "
                    "набрать")
                    .arg(QString(answer)
                             .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                             .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                             .replace(QLatin1Char('\t'), QStringLiteral("\\t"))));
    }

    const QVector<FrameRow>& m_frames;
    QString m_folder;
    QList<Problem> m_problems;
    QVector<QList<int>> m_moves;
    mutable QHash<QString, QSize> m_pictureSizes;
    int m_row = 0;
};

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    }
}

} // namespace

QString Problem::line() const
{
    if (row < 0) return text.left(1).toUpper() + text.mid(1);
    QString frameName;
    if (number.isNull()) {
        frameName = QStringLiteral("Строка %1 (N пусто)").arg(row + 1);
    } else {
        bool ok = false;
        const double d = number.toDouble(&ok);
        frameName = QStringLiteral("Кадр %1").arg(ok ? plat::formatGeneral(d) : number.toString());
    }
    return frameName + QStringLiteral(": ") + text;
}

QList<Problem> check(const QVector<FrameRow>& frames, const QString& courseFolder)
{
    return Checker(frames, courseFolder).run();
}

QVector<FrameRow> readFrames(const QString& databaseFile)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(databaseFile).absoluteFilePath());
    if (!QFileInfo(databaseFile).isFile())
        throw plat::Error(QStringLiteral("Таблица кадров %1 не найдена").arg(shown));
    if (paradoxtable::isParadoxTable(databaseFile))
        throw plat::Error(
            QStringLiteral("Таблица кадров %1 — таблица Paradox; переведите её в SQLite командой "
                           "lessonplayer --convert ПАПКА и проверьте урок снова")
                .arg(shown));
    sqlite3* db = nullptr;
    auto fail = [&](const QString& why) {
        const QString message = QStringLiteral("Таблица кадров %1 не читается: %2").arg(shown, why);
        sqlite3_close(db);
        return plat::Error(message);
    };
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_busy_timeout(db, 2000);
    const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid")
                               .arg(QLatin1String(frametable::TableName))
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        throw fail(why.contains(QLatin1String("no such table"))
                       ? QStringLiteral("в файле нет таблицы %1").arg(QLatin1String(frametable::TableName))
                       : why);
    }
    // Field names in any letter case, as the lesson's dataset reads them.
    const QStringList known = frametable::allFields();
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        QString field = name;
        for (const QString& k : known) {
            if (k.compare(name, Qt::CaseInsensitive) == 0) field = k;
        }
        names << field;
    }
    QVector<FrameRow> frames;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        FrameRow row;
        for (int c = 0; c < names.size(); ++c)
            row.insert(names.at(c), columnValue(statement, c));
        frames << row;
    }
    if (step != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        throw fail(why);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return frames;
}

int checkFolder(const QString& folder, QIODevice& out, QIODevice& err)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        err.write(QStringLiteral("Папка урока не найдена: %1\n")
                      .arg(QDir::toNativeSeparators(dir.absolutePath()))
                      .toUtf8());
        return 2;
    }
    QVector<FrameRow> frames;
    try {
        frames = readFrames(dir.absoluteFilePath(QString::fromLatin1(frametable::FileName)));
    } catch (const plat::Error& e) {
        err.write((e.message() + QLatin1Char('\n')).toUtf8());
        return 2;
    }
    const QList<Problem> problems = check(frames, dir.absolutePath());
    for (const Problem& p : problems)
        out.write((p.line() + QLatin1Char('\n')).toUtf8());
    if (problems.isEmpty()) {
        err.write(
            QStringLiteral("Урок в порядке: кадров %1, ошибок не найдено\n").arg(frames.size()).toUtf8());
        return 0;
    }
    err.write(
        QStringLiteral("Найдено ошибок: %1 (кадров %2)\n").arg(problems.size()).arg(frames.size()).toUtf8());
    return 1;
}

std::optional<int> run(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.contains(QLatin1String("--check"))) return std::nullopt;
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (args.size() != 2 || args.first() != QLatin1String("--check") ||
        args.at(1).startsWith(QLatin1Char('-'))) {
        err.write(Usage);
        return 2;
    }
    return checkFolder(args.at(1), out, err);
}

} // namespace lessoncheck
