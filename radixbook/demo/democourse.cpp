/*
 * Fills a folder with the demo textbook: HTML pages and style sheet in UTF-8, then two tests and
 * the help as Windows text. writeCourse() makes the folder first, then passes each finished byte
 * array to writeFile(). The test and help texts go through courseText(), and question blocks are
 * first flattened into lines by questionFileLines(). A failed write throws plat::Error, which ends
 * the run at that file.
 */
#include "democourse.h"

#include "coursefiles.h"
#include "pages.h"
#include "questionbank.h"

#include "app/error.h"
#include "text/encoding.h"

#include <QDir>
#include <QSaveFile>

namespace demo {

namespace {

void writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // An error message shows this full path, so it must be built from the folder and not from the
    // bare name.
    const QString path = QDir(folder).filePath(name);
    // Written beside and renamed over the old file: a folder is never left half written.
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure. A failed write returns -1, which
    // also differs from the size. Without commit() the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw plat::Error(QStringLiteral("Не удалось записать файл %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Course text files as they come from Windows: windows-1251, every line ended by CR LF.
QByteArray courseText(const QStringList& lines)
{
    // Lines must come in without their own line breaks, since CR LF is added to each, the last
    // included: "a", "b" become "a\r\nb\r\n". An empty list gives an empty file.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return plat::encodeCp1251(text);
}

QStringList questionFileLines(const TestFiles& test)
{
    // Blocks are split at line feeds so that courseText() can end each line properly. A closing
    // line with a number counted from 1 follows each block, the last one too.
    QStringList lines;
    for (int i = 0; i < test.questionBlocks.size(); ++i) {
        lines << test.questionBlocks.at(i).split(u'\n');
        lines << QStringLiteral("***** конец вопроса %1").arg(i + 1);
    }
    return lines;
}

} // namespace

QString helpText()
{
    // Line feeds alone separate the lines here; writeCourse() splits on them to get CR LF in the
    // file.
    return QStringLiteral(
        "Учебник «Системы счисления»\n"
        "\n"
        "Чтение\n"
        "Учебник открывается на странице «Здравствуйте». Щёлкайте по ссылкам оглавления, чтобы "
        "перейти к главам; внизу каждой главы есть ссылки на соседние главы и на оглавление.\n"
        "\n"
        "Проверь себя\n"
        "Кнопка «Проверь себя» внизу окна (или клавиша Enter) открывает выбор теста. Кнопка "
        "«Вернуться к учебнику» снова показывает страницы.\n"
        "\n"
        "Проверим знание теории\n"
        "Нажмите «Начать». К каждому вопросу даны пять вариантов ответа, A–E. Отметьте букву "
        "верного, на Ваш взгляд, ответа и нажмите «Далее».\n"
        "\n"
        "Практические упражнения\n"
        "Нажмите «Начать». Наберите ответ в поле ввода и нажмите «Далее». Ответ должен совпасть "
        "с верным в точности: без лишних пробелов, шестнадцатеричные цифры — заглавными "
        "латинскими буквами. Поле не очищается: перед следующим ответом сотрите прежний.\n"
        "\n"
        "Оценка\n"
        "После последнего вопроса появится оценка по пятибалльной шкале: 5, умноженное на число "
        "верных ответов и делённое на число всех ответов.\n"
        "\n"
        "Справка и выход\n"
        "Клавиша F1 открывает это окно из любого окна учебника. Кнопка «ВЫХОД» завершает работу "
        "после подтверждения.");
}

void writeCourse(const QString& folder)
{
    // mkpath() also makes missing parent folders and succeeds when the folder already exists, so a
    // repeated run passes.
    if (!QDir().mkpath(folder))
        throw plat::Error(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder)));

    // UTF-8 here must match the charset that the pages declare in their head.
    for (const PageFile& page : pages())
        writeFile(folder, page.name, page.content.toUtf8());

    const TestFiles theory = theoryTest();
    writeFile(folder, coursefiles::TheoryQuestions, courseText(questionFileLines(theory)));
    writeFile(folder, coursefiles::TheoryAnswers, courseText(theory.answers));
    const TestFiles practice = practiceTest();
    writeFile(folder, coursefiles::PracticeQuestions, courseText(questionFileLines(practice)));
    writeFile(folder, coursefiles::PracticeAnswers, courseText(practice.answers));

    writeFile(folder, coursefiles::Help, courseText(helpText().split(u'\n')));
}

} // namespace demo
