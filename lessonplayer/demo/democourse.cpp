#include "democourse.h"

#include "registerstore.h"

#include "lessonframes.h"
#include "lessonpictures.h"

#include "app/error.h"
#include "media/soundfiles.h"

#include "../src/frametable.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sqlite3.h>

#include <cstdio>

namespace demo {

namespace {

// A database file opened through SQLite itself; every failure names the file.
class SqliteFile
{
public:
    explicit SqliteFile(const QString& path) : m_path(path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("не удалось открыть"));
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const QString& sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    // Runs one statement with its parameters; returns whether it gave a row.
    bool run(const QString& sql, const QVariantList& values = {})
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) fail(sql);
        for (int i = 0; i < values.size(); ++i)
            bind(stmt, i + 1, values[i]);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(sql);
        return rc == SQLITE_ROW;
    }

private:
    // Whole numbers go in as integers and fractions as reals, so each column keeps the
    // type a teacher sees in an SQLite tool; an empty value is a blank field (NULL).
    void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
    {
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }

    [[noreturn]] void fail(const QString& what)
    {
        throw plat::Error(
            QStringLiteral("Ошибка базы данных %1: %2 (%3)")
                .arg(QDir::toNativeSeparators(m_path), what, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    QString m_path;
    sqlite3* m_db = nullptr;
};

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw plat::Error(QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(path)));
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw plat::Error(QStringLiteral("Не удалось записать файл %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writePicture(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw plat::Error(QStringLiteral("Не удалось записать рисунок %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    writer.setOptimizedWrite(true);
    if (!writer.write(image) || !file.commit())
        throw plat::Error(QStringLiteral("Не удалось записать рисунок %1: %2")
                              .arg(QDir::toNativeSeparators(path), writer.errorString()));
}

// A slide as a camera would give it: full HD, the slide scaled into it on paper, and the
// grain of a photograph over all of it. The grain is what makes a camera's JPEG files
// large and slow to decode; a drawing of flat colours decodes several times faster.
// The same name gives the same grain, so a second run writes the same file.
QImage asPhotograph(const QImage& slide, const QString& name)
{
    QImage photo(1920, 1080, QImage::Format_RGB32);
    photo.fill(slide.pixel(0, slide.height() - 1));
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize size = slide.size().scaled(photo.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(0, 0), size), slide);
    }
    QRandomGenerator grain(qHash(name));
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(grain.bounded(41)) - 20;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return photo;
}

// The new table is built beside the old one and put in its place by one rename, so a
// failure half-way leaves the previous lesson whole.
void writeFrameTable(const QString& path, const QList<Frame>& frames)
{
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    const QStringList fields = frametable::allFields();
    {
        SqliteFile db(building);
        db.exec(QStringLiteral("BEGIN"));
        db.exec(frametable::createStatement());
        QStringList names, marks;
        for (const QString& f : fields) {
            names << QStringLiteral("\"%1\"").arg(f);
            marks << QStringLiteral("?");
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(frametable::TableName), names.join(u','), marks.join(u','));
        for (const Frame& frame : frames) {
            const QVariantMap row = rowOf(frame);
            QVariantList values;
            for (const QString& f : fields)
                values << row.value(f);
            db.run(insert, values);
        }
        db.exec(QStringLiteral("COMMIT"));
    }
    // A journal left by a crash beside the old file would be played back into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
        throw plat::Error(QStringLiteral("Не удалось заменить файл %1").arg(QDir::toNativeSeparators(path)));
}

struct RegisterRow
{
    int nom;
    const char16_t* fio;
    const char16_t* gruppa;
    const char* codeWord; // the README tells these to whoever tries the demo
};

// Nom 1 is the teacher's row: signing in with it opens the editor and the journal.
constexpr RegisterRow RegisterRows[] = {
    {1, u"Учитель", u"Преподаватели", "uchitel"},
    {2, u"Иванова Анна Сергеевна", u"10А", "anna"},
    {3, u"Петров Максим Игоревич", u"10А", "maxim"},
};

void writeRegister(const QString& path)
{
    // The schema and the code-word hashing are the program's own, so the demo register
    // is exactly what the program would have made.
    registerstore::ensure(path);
    SqliteFile db(path);
    db.exec(QStringLiteral("BEGIN"));
    for (const RegisterRow& r : RegisterRows) {
        if (db.run(QStringLiteral("SELECT 1 FROM reg WHERE Nom = ?"), {r.nom})) continue;
        db.run(QStringLiteral("INSERT INTO reg (Nom, Fio, Gruppa, Rejting, Page, Word, ocenka) "
                              "VALUES (?, ?, ?, 0.0, 0, ?, 0.0)"),
               {r.nom, QString::fromUtf16(r.fio), QString::fromUtf16(r.gruppa),
                registerstore::hashCodeWord(path, QString::fromLatin1(r.codeWord))});
    }
    db.exec(QStringLiteral("COMMIT"));
}

void writeSounds(const QDir& course)
{
    using plat::Note;
    const QString wav = course.filePath(QStringLiteral("wav/"));
    const QString mid = course.filePath(QStringLiteral("mid/"));
    // A quick rising step for a right answer, a low falling one for a wrong answer.
    plat::writeWav(wav + QLatin1String(sounds::Right), plat::melodySamples({{76, 110, 100}, {81, 260, 110}}));
    plat::writeWav(wav + QLatin1String(sounds::Wrong),
                   plat::melodySamples({{55, 180, 110}, {-1, 40}, {50, 340, 110}}, 22050, 0.45));
    // The sign-in window plays this one each time it opens.
    plat::writeWav(wav + QStringLiteral("Logoff.wav"),
                   plat::melodySamples({{72, 140, 90}, {76, 140, 90}, {79, 320, 100}}, 22050, 0.4));

    plat::writeMidi(mid + QLatin1String(sounds::Intro), {{60, 240},
                                                         {64, 240},
                                                         {67, 240},
                                                         {72, 480},
                                                         {71, 240},
                                                         {67, 240},
                                                         {64, 480},
                                                         {65, 240},
                                                         {69, 240},
                                                         {72, 240},
                                                         {77, 480},
                                                         {76, 240},
                                                         {72, 240},
                                                         {67, 240},
                                                         {72, 720}});
    plat::writeMidi(mid + QLatin1String(sounds::Finish),
                    {{67, 150}, {67, 150}, {67, 150}, {72, 600}, {-1, 120}, {76, 220}, {79, 800}}, 56);
}

// The reference card of the last frames; the web view reads it as UTF-8.
QByteArray referencePage()
{
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Операции над списком</title>
<style>
  body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 14px; color: #1f2a3c;
         background: #fbf8f1; margin: 12px; }
  h1 { font-size: 19px; color: #1f3a68; margin: 0 0 8px 0; border-bottom: 3px solid #d9822b;
       padding-bottom: 4px; }
  table { border-collapse: collapse; width: 100%; }
  th { background: #2f5d9a; color: #fff; text-align: left; padding: 5px 6px; font-size: 13px; }
  td { border-bottom: 1px solid #d5dde9; padding: 5px 6px; vertical-align: top; }
  tr:nth-child(even) td { background: #eef3fa; }
  code { font-family: "DejaVu Sans Mono", monospace; font-size: 12px; color: #6a4c93; }
  .time { white-space: nowrap; font-weight: bold; color: #2e7d32; }
  .slow { color: #b22222; }
  p.note { font-size: 12px; color: #5b677a; margin-top: 8px; }
</style>
</head>
<body>
<h1>Операции над списком</h1>
<table>
  <tr><th>Операция</th><th>На Паскале</th><th>Время</th></tr>
  <tr><td>Пустой ли список</td><td><code>head = nil</code></td><td class="time">O(1)</td></tr>
  <tr><td>Обход</td><td><code>p := head;<br>while p &lt;&gt; nil do<br>&nbsp;&nbsp;p := p^.next</code></td>
      <td class="time slow">O(n)</td></tr>
  <tr><td>Вставка в начало</td><td><code>q^.next := head;<br>head := q</code></td><td class="time">O(1)</td></tr>
  <tr><td>Вставка после p</td><td><code>q^.next := p^.next;<br>p^.next := q</code></td>
      <td class="time">O(1)</td></tr>
  <tr><td>Удаление после p</td><td><code>q := p^.next;<br>p^.next := q^.next;<br>dispose(q)</code></td>
      <td class="time">O(1)</td></tr>
  <tr><td>Удаление первого</td><td><code>q := head;<br>head := head^.next;<br>dispose(q)</code></td>
      <td class="time">O(1)</td></tr>
  <tr><td>Поиск значения</td><td><code>while (p &lt;&gt; nil) and<br>&nbsp;&nbsp;(p^.data &lt;&gt; x) do<br>&nbsp;&nbsp;p := p^.next</code></td>
      <td class="time slow">O(n)</td></tr>
</table>
<p class="note">n — число узлов. O(1): время не зависит от длины списка; O(n): растёт вместе с ней.
Порядок присваиваний при вставке важен: сначала новый узел запоминает продолжение списка.</p>
</body>
</html>
)")
        .toUtf8();
}

} // namespace

void writeCourse(const QString& folder, Pictures pictures)
{
    const QDir course(QDir(folder).absolutePath());
    makeFolder(course.path());
    for (const char* sub : {"jpg", "html", "mid", "wav", "exe"})
        makeFolder(course.filePath(QLatin1String(sub)));

    const Lesson lesson = buildLesson();
    for (auto it = lesson.pictures.cbegin(); it != lesson.pictures.cend(); ++it) {
        // The gliding pointer stays a small icon.
        const bool slide = it.value().size() == QSize(Slide::Width, Slide::Height);
        writePicture(course.filePath(QStringLiteral("jpg/") + it.key()),
                     pictures == Pictures::Photographs && slide ? asPhotograph(it.value(), it.key()) : it.value());
    }
    writeSounds(course);
    writeText(course.filePath(QStringLiteral("html/") + QLatin1String(ReferencePage)), referencePage());
    writeFrameTable(course.filePath(QLatin1String(frametable::FileName)), lesson.frames);
    writeRegister(course.filePath(QStringLiteral("reg.db")));
}

} // namespace demo
