#include "questionfile.h"

#include "app/error.h"
#include "app/messages.h"
#include "text/encoding.h"
#include "text/numberformat.h"
#include "text/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

namespace questions {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(fullPath(path));
}

// The name of a kind of file as a message uses it: after "Не найден" and the like, and
// after "Вместо".
struct KindNames
{
    QString name;
    QString genitive;
};

KindNames namesOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Questions:
        return {QStringLiteral("файл вопросов"), QStringLiteral("файла вопросов")};
    case FileKind::Answers:
        return {QStringLiteral("файл ответов"), QStringLiteral("файла ответов")};
    case FileKind::Help:
        break;
    }
    return {QStringLiteral("файл справки"), QStringLiteral("файла справки")};
}

// The bytes of a course text file, refused with a message naming the file whenever they
// cannot be a text a teacher wrote.
QByteArray readTextBytes(const QString& path, FileKind kind)
{
    const auto [what, whatGenitive] = namesOf(kind);
    const QFileInfo info(path);
    if (!info.exists()) throw plat::Error(QStringLiteral("Не найден %1: %2").arg(what, shown(path)));
    if (info.isDir())
        throw plat::Error(QStringLiteral("Вместо %1 в папке лежит каталог: %2").arg(whatGenitive, shown(path)));
    // The size is looked at before reading, so a huge file costs nothing.
    if (info.size() > MaxFileBytes)
        throw plat::Error(QStringLiteral("Слишком большой %1: %2 (%3 МБ, допускается не больше %4 МБ)")
                              .arg(what, shown(path))
                              .arg((info.size() + (1 << 20) - 1) >> 20)
                              .arg(MaxFileBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(
            QStringLiteral("Не удалось открыть %1: %2 (%3)").arg(what, shown(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw plat::Error(
            QStringLiteral("Не удалось прочитать %1: %2 (%3)").arg(what, shown(path), file.errorString()));
    // Every byte means some letter in windows-1251, so only a zero byte tells a program,
    // a picture or a UTF-16 text apart from a text in the code page.
    if (bytes.contains('\0'))
        throw plat::Error(
            QStringLiteral("%1 не похож на текст в кодировке windows-1251 (в нём есть нулевые байты): %2")
                .arg(what.left(1).toUpper() + what.mid(1), shown(path)));
    return bytes;
}

} // namespace

bool isSeparator(const QString& line)
{
    return line.startsWith(QLatin1String("*****"));
}

QString fullPath(const QString& name)
{
    return QFileInfo(name).absoluteFilePath();
}

QStringList readTextLines(const QString& path, FileKind kind)
{
    return plat::splitLines(plat::decodeText(readTextBytes(path, kind)));
}

QStringList readQuestionLines(const QString& path)
{
    const QString text = plat::decodeText(readTextBytes(path, FileKind::Questions));
    if (!plat::rtf::isRtf(text)) return plat::splitLines(text);
    QTextDocument document;
    plat::rtf::read(text, &document);
    return plat::splitLines(document.toPlainText());
}

int TestRun::questionCount() const
{
    return int(std::count_if(questionLines.cbegin(), questionLines.cend(), isSeparator));
}

QString TestRun::answerLine(int k) const
{
    return k >= 1 && k <= answerLines.size() ? answerLines.at(k - 1) : QString();
}

void TestRun::judge(bool right)
{
    if (askedCount <= 0) return;
    if (right)
        ++rightAnswers;
    else
        ++wrongAnswers;
}

QStringList TestRun::readBlock()
{
    QStringList block;
    const int n = lineCount();
    do {
        const QString line = nextLine < n ? questionLines.at(nextLine) : QString();
        ++nextLine;
        if (isSeparator(line)) break;
        block.append(line);
    } while (nextLine <= n);
    ++askedCount;
    return block;
}

double TestRun::grade() const
{
    const qint64 points = 5 * qint64(rightAnswers);
    return double(points) / double(rightAnswers + wrongAnswers);
}

void TestRun::rewind()
{
    nextLine = 0;
    rightAnswers = 0;
    wrongAnswers = 0;
}

void showGrade(QWidget* parent, const TestRun& run)
{
    plat::MessageRequest box;
    box.caption = plat::applicationTitle();
    box.icon = QMessageBox::NoIcon;
    box.buttons = QMessageBox::Ok;
    if (run.hasAnswers()) {
        box.text = QStringLiteral("Ваша оценка - ") + plat::formatGeneral(run.grade());
    } else if (!run.questionsRead) {
        // The separator rule would send the teacher looking for a fault the file may not
        // have; the start-up message already said why it could not be read.
        box.text = QStringLiteral("Оценка не выставлена: не удалось прочитать файл вопросов %1")
                       .arg(QDir::toNativeSeparators(run.questionPath));
    } else {
        // Without a single answer the grade would be 0/0; the teacher needs to know why.
        box.text = QStringLiteral("В тесте нет ни одного вопроса, оценка не выставлена.\n"
                                  "Каждый вопрос в файле вопросов должен заканчиваться строкой "
                                  "из пяти звёздочек «*****»: %1")
                       .arg(QDir::toNativeSeparators(run.questionPath));
    }
    plat::showMessage(parent, box);
}

QString countOf(int n, const char* one, const char* few, const char* many)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* noun = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            noun = one;
        else if (last >= 2 && last <= 4)
            noun = few;
    }
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(noun));
}

void warnOfMissingAnswers(QWidget* parent, const TestRun& run, const QString& rest)
{
    const int questions = run.questionCount();
    const int answers = int(run.answerLines.size());
    if (answers >= questions) return;
    plat::MessageRequest box;
    box.caption = plat::applicationTitle();
    box.icon = QMessageBox::Warning;
    box.buttons = QMessageBox::Ok;
    box.text = QStringLiteral("В файле ответов %1 — %2 на %3.\n%4")
                   .arg(QDir::toNativeSeparators(run.answerPath), countOf(answers, "ответ", "ответа", "ответов"),
                        countOf(questions, "вопрос", "вопроса", "вопросов"), rest);
    plat::showMessage(parent, box);
}

} // namespace questions
