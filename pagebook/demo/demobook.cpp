/*
 * Builds the demo book on disk from the catalogue of an edition: page archives, a plain self-check
 * page, a picture and, for the full edition, a film. Control starts in writeBook; pages turns
 * catalogue items into Page records, and writeArchive turns each record into HTML and encoded
 * pictures, packed in the layout that styleOf picks. The file name of a page therefore steers both
 * its content and its archive style, so a renamed page can change in both.
 */
#include "demobook.h"

#include "aviwriter.h"
#include "bookpictures.h"

#include "app/error.h"
#include "web/archive/mhtwriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace demo {

namespace {

using catalogue::Edition;
using catalogue::Item;

// One illustration before encoding. The format string goes to QImage::save and also decides the
// file extension, the MIME type and the quality; there, anything other than JPEG is treated as
// PNG.
struct Picture
{
    QImage image;
    const char* format; // "JPEG" or "PNG"
    QString description;
};

// What one page says, apart from how it is packed. Heading, subheading and paragraphs are plain
// text that html escapes, but extraHtml is inserted as it stands, so whoever fills it escapes
// captions first.
struct Page
{
    QString file;
    QString heading;
    QString subheading;
    QStringList paragraphs;
    QString extraHtml; // lists and links after the paragraphs
    QList<Picture> pictures;
};

const char* const Paragraphs[] = {
    "Квалиметрия — научная область, объединяющая методы количественной оценки качества продукции, "
    "процессов и услуг. Её задача — выразить качество числом, которое можно сравнить, проверить и "
    "обосновать.",
    "Качество объекта складывается из многих свойств. Каждое свойство описывается показателем: его значение "
    "измеряют, рассчитывают или оценивают экспертным путём, а затем сравнивают с базовым значением.",
    "Относительный показатель качества равен отношению измеренного значения к базовому. Если рост показателя "
    "означает улучшение, берут прямое отношение, если ухудшение — обратное.",
    "Комплексный показатель объединяет единичные показатели с учётом их весовых коэффициентов. Сумма "
    "коэффициентов равна единице, а сами коэффициенты определяют экспертным методом или по опросам "
    "потребителей.",
    "Экспертная комиссия подбирается так, чтобы её мнение было согласованным и компетентным. Согласованность "
    "проверяют по коэффициенту конкордации, компетентность — по опыту экспертов и точности их прежних "
    "оценок.",
    "Управление качеством начинается с измерения: нельзя улучшить то, что не поддаётся оценке. Поэтому "
    "квалиметрия служит основой для стандартизации, сертификации и контроля.",
    "Погрешность измерения — это отклонение результата от истинного значения величины. Различают "
    "систематические, случайные и грубые погрешности; у каждой свои причины и свои способы уменьшения.",
    "Средство измерений характеризуется диапазоном, чувствительностью, классом точности и стабильностью. Эти "
    "характеристики указывают в паспорте прибора и проверяют при поверке.",
};
constexpr int ParagraphCount = int(sizeof Paragraphs / sizeof *Paragraphs);

// The two stock texts lie three places apart, so they differ as long as the list has more than
// three entries: with eight, index 7 takes entries 7 and 2. The index must not be negative.
QStringList paragraphs(int index, const QString& topic)
{
    return {QStringLiteral("В этом разделе рассматривается тема «%1».").arg(topic),
            QString::fromUtf8(Paragraphs[index % ParagraphCount]),
            QString::fromUtf8(Paragraphs[(index + 3) % ParagraphCount])};
}

// The parts of each diagram page, s1 to s12.
const QStringList DiagramParts[] = {
    {"Стандартизация", "Метрология", "Квалиметрия"},
    {"Измерение свойства", "Сравнение с нормой", "Решение о годности"},
    {"Единичные свойства", "Групповые свойства", "Обобщённое свойство"},
    {"Выбор показателя", "Измерение", "Оценка уровня"},
    {"Прямые", "Косвенные", "Совокупные", "Совместные"},
    {"Эталоны", "Рабочие средства", "Система единиц"},
    {"Допуск", "Погрешность", "Запас точности"},
    {"Систематические", "Случайные", "Грубые"},
    {"Точечные оценки", "Интервальные оценки", "Результат"},
    {"Поправки", "Замещение", "Компенсация"},
    {"Меры", "Приборы", "Преобразователи", "Системы"},
    {"Диапазон", "Чувствительность", "Класс точности"},
};

QByteArray encoded(const Picture& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // -1 lets Qt use its default quality for PNG. The format is compared through QByteArray
    // because == on two char pointers would compare addresses.
    picture.image.save(&buffer, picture.format, picture.format == QByteArray("JPEG") ? 88 : -1);
    return bytes;
}

QString extension(const Picture& picture)
{
    return picture.format == QByteArray("JPEG") ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString stem(const QString& file)
{
    return QFileInfo(file).completeBaseName();
}

// Fills one template for all archive styles. pictureRefs must hold an address for each picture, in
// the same order. The charset is only announced in the page: the caller must encode the returned
// text to match it. The office flag switches the paragraph class and the font.
QString html(const Page& page, const QStringList& pictureRefs, const char* charset, bool office)
{
    QString body;
    body += QStringLiteral("<h1>%1</h1>\n").arg(page.heading.toHtmlEscaped());
    if (!page.subheading.isEmpty())
        body += QStringLiteral("<h2>%1</h2>\n").arg(page.subheading.toHtmlEscaped());
    for (qsizetype i = 0; i < page.pictures.size(); ++i) {
        const Picture& picture = page.pictures.at(i);
        // The numbers go in first and the two texts together in one call, so a percent sign
        // followed by a digit in a description is not taken for a place marker.
        body += QStringLiteral("<p class=picture><img width=%1 height=%2 src=\"%3\" alt=\"%4\"></p>\n")
                    .arg(picture.image.width())
                    .arg(picture.image.height())
                    .arg(pictureRefs.at(i), picture.description.toHtmlEscaped());
        // The paragraphs follow the first picture, and later pictures come after them. As they are
        // written inside this loop, a page needs at least one picture for its paragraphs to
        // appear.
        if (i == 0) {
            for (const QString& paragraph : page.paragraphs)
                body += QStringLiteral("<p%1>%2</p>\n")
                            .arg(office ? QStringLiteral(" class=MsoNormal") : QString(),
                                 paragraph.toHtmlEscaped());
        }
    }
    body += page.extraHtml;
    const QString face =
        office ? QStringLiteral("\"Times New Roman\", serif") : QStringLiteral("Arial, sans-serif");
    return QStringLiteral(
               "<html>\n<head>\n<meta http-equiv=Content-Type content=\"text/html; charset=%1\">\n"
               "<title>%2</title>\n<style>\nbody { font-family: %3; font-size: 12pt; margin: 16px 24px; "
               "background: #fffdf6; color: #1a1a1a; }\nh1 { font-size: 20pt; color: #17365d; }\n"
               "h2 { font-size: 15pt; color: #365f91; }\np.picture { text-align: center; }\n"
               "</style>\n</head>\n<body lang=RU>\n%4</body>\n</html>\n")
        .arg(QString::fromLatin1(charset), page.heading.toHtmlEscaped(), face, body);
}

// Must stay in step with the charset named in the Office page and in its part, or the Cyrillic
// text would be read as other letters.
QByteArray windows1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Pages refer to a picture either by location or by content id, and the caller passes the other
// one empty.
plat::MhtOutputPart picturePart(const Picture& picture, const QString& location, const QString& id)
{
    const QByteArray type = picture.format == QByteArray("JPEG") ? "image/jpeg" : "image/png";
    return {type, {}, location, id, encoded(picture), plat::MhtEncoding::Base64};
}

// Each style has to make the address in the page's img tag agree with the location or id of the
// picture's part. The switch therefore fills refs and pictures in step, then builds the root part
// from the refs, and one call at the end writes the page followed by its pictures.
void writeArchive(const QString& folder, const Page& page)
{
    const ArchiveStyle style = styleOf(page.file);
    const QString name = stem(page.file);
    plat::MhtOutputPart root;
    QList<plat::MhtOutputPart> pictures;
    QStringList refs;
    plat::MhtWriteOptions options;

    switch (style) {
    case ArchiveStyle::Office:
    case ArchiveStyle::OfficeLf: {
        // Office suites save from a temporary folder of their own and refer to the pictures
        // relative to the page, in a "<name>.files" folder.
        const QByteArray folderName =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(8).toUpper();
        // The folder is the first 8 hex digits of a hash of the page name, so it looks arbitrary
        // yet is the same on every run.
        const QString base = QStringLiteral("file:///C:/%1/").arg(QString::fromLatin1(folderName));
        for (qsizetype i = 0; i < page.pictures.size(); ++i) {
            const Picture& picture = page.pictures.at(i);
            // For Gl3.mht a first picture in JPEG becomes Gl3.files/image001.jpg. Joined to base,
            // the folder of the page's own location, that gives exactly the location of the
            // picture's part.
            refs << QStringLiteral("%1.files/image%2.%3")
                        .arg(name)
                        .arg(i + 1, 3, 10, QLatin1Char('0'))
                        .arg(extension(picture));
            pictures << picturePart(picture, base + refs.last(), {});
        }
        root = {"text/html",
                "windows-1251",
                base + name + QStringLiteral(".htm"),
                {},
                windows1251(html(page, refs, "windows-1251", true)),
                plat::MhtEncoding::QuotedPrintable};
        options.preamble =
            "This document is a Single File Web Page, also known as a Web Archive file.  If you "
            "are seeing this message, your browser or editor doesn't support Web Archive files.";
        if (style == ArchiveStyle::OfficeLf) options.lineEnd = "\n";
        break;
    }
    case ArchiveStyle::Browser:
    case ArchiveStyle::BrowserLf: {
        // Browsers keep the addresses the page was saved from, absolute ones included.
        const QString site = QStringLiteral("http://velnoras.example/book/");
        for (qsizetype i = 0; i < page.pictures.size(); ++i) {
            const Picture& picture = page.pictures.at(i);
            // Here the reference is absolute and identical to the part's location, so no joining
            // is needed to match them.
            refs << QStringLiteral("%1img/%2-%3.%4")
                        .arg(site, name.toLower())
                        .arg(i + 1)
                        .arg(extension(picture));
            pictures << picturePart(picture, refs.last(), {});
        }
        const QString location = site + name.toLower() + QStringLiteral(".html");
        root = {"text/html",
                "utf-8",
                location,
                {},
                html(page, refs, "utf-8", false).toUtf8(),
                plat::MhtEncoding::Base64};
        options.snapshotLocation = location;
        options.subject = page.heading;
        if (style == ArchiveStyle::BrowserLf) options.lineEnd = "\n";
        break;
    }
    case ArchiveStyle::ContentId: {
        for (qsizetype i = 0; i < page.pictures.size(); ++i) {
            // Page name and picture number make the id unique within the archive. The page refers
            // to it with the cid: prefix, while the part carries it bare.
            const QString id = QStringLiteral("%1-image%2@velnoras").arg(name.toLower()).arg(i + 1);
            refs << QStringLiteral("cid:") + id;
            pictures << picturePart(page.pictures.at(i), {}, id);
        }
        const QString pageId = QStringLiteral("%1-page@velnoras").arg(name.toLower());
        root = {"text/html",
                "utf-8",
                {},
                pageId,
                html(page, refs, "utf-8", false).toUtf8(),
                plat::MhtEncoding::QuotedPrintable};
        // Points to the root part by its id, since in this style it has no location.
        options.start = pageId;
        options.subject = page.heading;
        break;
    }
    }
    plat::writeMhtFile(QDir(folder).filePath(page.file), QList{root} + pictures, options);
}

// Works like AviWriter::save: the final name is not touched until commit succeeds, and a failure
// at any step throws with the path.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw plat::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

// The caption is escaped here, so pass plain text. The page goes into the attribute as it is and
// must be a simple file name.
QString link(const QString& page, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(page, caption.toHtmlEscaped());
}

// The contents page lists the whole catalogue with links to its pages.
QString contentsList(Edition edition)
{
    const QList<Item>& items = catalogue::items(edition);
    // Walks the flat item list as a tree: a call writes the items whose parent is the given name,
    // and a submenu calls it again with its own name. Top-level items have an empty parent, so the
    // walk starts from an empty string. A submenu must have a name, or the recursion would start
    // over from the top without end.
    std::function<QString(const QString&)> list = [&](const QString& parent) {
        QString out = QStringLiteral("<ul>\n");
        for (const Item& item : items) {
            if (item.parent != parent) continue;
            if (item.command == catalogue::Command::OpenPage && item.page != QLatin1String("Og.mht"))
                out += QStringLiteral("<li>%1</li>\n").arg(link(item.page, item.caption));
            else if (item.command == catalogue::Command::Submenu)
                out += QStringLiteral("<li>%1\n%2</li>\n").arg(item.caption.toHtmlEscaped(), list(item.name));
        }
        return out + QStringLiteral("</ul>\n");
    };
    return list(QString());
}

// Returns the start page, then a page for each catalogue item that opens one, except Test.html. An
// item's page begins with general paragraphs and its caption as heading; the chain of name tests
// then replaces what its kind needs. The tests are case-sensitive and the first match wins, so
// check a new file name against the prefixes higher up in the chain.
QList<Page> pages(Edition edition)
{
    QList<Page> all;
    const QString title = QStringLiteral("Электронный учебник ") + QString::fromUtf8(catalogue::ProductTitle);

    all.append(
        {QString::fromLatin1(catalogue::StartPage),
         title,
         QStringLiteral("Квалиметрия и управление качеством"),
         {QStringLiteral("Добро пожаловать! Учебник знакомит с основами квалиметрии — науки об измерении "
                         "качества — и с тем, как на её методах строится управление качеством."),
          QString::fromUtf8(Paragraphs[0]),
          QStringLiteral("Главы учебника открываются из меню окна. Начните с оглавления.")},
         QStringLiteral("<p>%1</p>\n").arg(link(QStringLiteral("Og.mht"), QStringLiteral("Оглавление"))),
         {{coverPicture(), "JPEG", QStringLiteral("Обложка учебника")}}});

    int index = 0;
    for (const Item& item : catalogue::items(edition)) {
        if (item.command != catalogue::Command::OpenPage) continue;
        // Test.html is counted too, although it is skipped below. The number picks the stock
        // paragraphs and the fallback chart, so inserting an item changes the texts of those after
        // it.
        ++index;
        const QString file = item.page;
        // Pages named with Gl, K or s must sit under an item of the same edition, since their
        // branches read its caption. The last branch also takes a page without a parent.
        const Item* parent = catalogue::find(edition, item.parent);
        Page page{file, item.caption, {}, paragraphs(index, item.caption), {}, {}};

        if (file == QLatin1String("Og.mht")) {
            page.paragraphs = {QStringLiteral("Выберите главу в меню окна или по ссылке ниже.")};
            page.extraHtml = contentsList(edition);
            page.pictures = {{diagramPicture(QStringLiteral("Учебник"),
                                             {QStringLiteral("Раздел 1"), QStringLiteral("Раздел 2"),
                                              QStringLiteral("Основные схемы")}),
                              "PNG", QStringLiteral("Строение учебника")}};
        } else if (file.startsWith(QLatin1String("Gl")) && !file.startsWith(QLatin1String("Gla"))) {
            // Takes the digits between prefix and dot: Gl12.mht gives 12. A name with anything
            // else there gives 0.
            const int chapter = file.mid(2).section(QLatin1Char('.'), 0, 0).toInt();
            page.heading = parent->caption;
            page.subheading = item.caption;
            page.pictures = {
                {chartPicture(chapter, QStringLiteral("Показатели качества изделия, глава %1").arg(chapter)),
                 "JPEG", QStringLiteral("Диаграмма показателей качества")}};
        } else if (file.startsWith(QLatin1Char('K'))) {
            const int chapter = file.mid(1).section(QLatin1Char('.'), 0, 0).toInt();
            // The chapter's question is the first item of the same submenu.
            const Item* question = nullptr;
            // The K item has this parent too, so the search finds at least that item and question
            // is set after the loop.
            for (const Item& other : catalogue::items(edition)) {
                if (other.parent == item.parent) {
                    question = &other;
                    break;
                }
            }
            page.subheading = parent->caption;
            page.paragraphs = {QStringLiteral("Ответьте на вопросы, не заглядывая в текст главы.")};
            page.extraHtml =
                QStringLiteral("<ol>\n<li>%1</li>\n<li>Какие показатели качества рассматриваются в "
                               "главе?</li>\n<li>Приведите пример применения методов главы на "
                               "практике.</li>\n<li>Какие ошибки возможны при оценке и как их "
                               "избежать?</li>\n</ol>\n")
                    .arg(question->caption.toHtmlEscaped());
            page.pictures = {{questionPicture(chapter), "PNG", QStringLiteral("Вопрос")}};
        } else if (file.startsWith(QLatin1Char('s'))) {
            const int number = file.mid(1).section(QLatin1Char('.'), 0, 0).toInt();
            page.subheading = parent->caption;
            // Page numbers count from 1 and the array from 0: s1 takes the first row and s12 the
            // last. A further page needs its own row, as the index must stay within the array.
            page.pictures = {{diagramPicture(item.caption, DiagramParts[number - 1]), "PNG", item.caption}};
        } else if (file == QLatin1String("test.mht")) {
            page.paragraphs = {QStringLiteral("Вопросы для повторения всего курса.")};
            page.extraHtml = QStringLiteral(
                "<ol>\n<li>Что изучает квалиметрия?</li>\n<li>Чем относительный показатель качества "
                "отличается "
                "от абсолютного?</li>\n<li>Как определяют весовые коэффициенты?</li>\n<li>Что такое "
                "коэффициент конкордации?</li>\n<li>Какие бывают погрешности измерений?</li>\n</ol>\n");
            page.pictures = {{questionPicture(0), "PNG", QStringLiteral("Вопрос")}};
        } else if (file == QLatin1String("ruc.mht")) {
            page.paragraphs = {
                QStringLiteral("Оглавление учебника — это меню окна. Выберите раздел, затем главу: страница "
                               "откроется в окне. Ссылки на страницах ведут к другим страницам учебника."),
                QStringLiteral("«Видео» открывает окно видеоматериала; фильм запускается кнопкой "
                               "воспроизведения. «Проверка знаний» открывает страницу самопроверки."),
                QStringLiteral("«Выход из программы» сразу завершает работу.")};
            page.pictures = {{diagramPicture(QStringLiteral("Меню учебника"),
                                             {QStringLiteral("Разделы"), QStringLiteral("Схемы"),
                                              QStringLiteral("Проверка"), QStringLiteral("Видео")}),
                              "PNG", QStringLiteral("Меню учебника")}};
        } else if (file == QLatin1String("Test.html")) {
            continue; // a plain page, written on its own
        } else {
            // "Часть 1" reads as a heading only under its chapter's title.
            if (parent && parent->parent.isEmpty()) {
                page.subheading = parent->caption;
            } else if (parent) {
                page.heading = parent->caption;
                page.subheading = item.caption;
            }
            // The remainder plus 1 keeps the chart number between 1 and 12: index 11 gives 12 and
            // index 12 gives 1.
            page.pictures = {{chartPicture(index % 12 + 1, item.caption), "JPEG",
                              QStringLiteral("Диаграмма показателей качества")}};
        }
        all.append(page);
    }
    return all;
}

// A self-contained page whose script marks the answers in place. Each question is a radio group,
// q1 to q4, with value 1 on the right answer, and total in the script must equal the number of
// groups. An unanswered question earns nothing. The mark is out of 5: three right answers give 5 *
// 3 / 4 = 3.75, shown as 3,75. The text must not contain a closing bracket directly followed by a
// double quote, which would end the raw string.
const char SelfCheckPage[] = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Проверка знаний</title>
<style>
body { font-family: Arial, sans-serif; margin: 16px 24px; background: #f6fbff; }
h1 { color: #17365d; }
fieldset { margin: 10px 0; border: 1px solid #9bb; }
#result { font-size: 16pt; font-weight: bold; color: #17365d; }
</style>
</head>
<body>
<h1>Проверка знаний</h1>
<p>Выберите по одному ответу в каждом вопросе и нажмите «Проверить».</p>
<form id="quiz">
<fieldset><legend>1. Квалиметрия изучает</legend>
<label><input type="radio" name="q1" value="1"> количественную оценку качества</label><br>
<label><input type="radio" name="q1" value="0"> историю стандартов</label></fieldset>
<fieldset><legend>2. Сумма весовых коэффициентов равна</legend>
<label><input type="radio" name="q2" value="0"> нулю</label><br>
<label><input type="radio" name="q2" value="1"> единице</label></fieldset>
<fieldset><legend>3. Согласованность мнений экспертов проверяют по</legend>
<label><input type="radio" name="q3" value="1"> коэффициенту конкордации</label><br>
<label><input type="radio" name="q3" value="0"> классу точности</label></fieldset>
<fieldset><legend>4. Погрешность, которая повторяется от измерения к измерению, называется</legend>
<label><input type="radio" name="q4" value="0"> случайной</label><br>
<label><input type="radio" name="q4" value="1"> систематической</label></fieldset>
<p><button type="button" id="check">Проверить</button></p>
</form>
<p id="result"></p>
<script>
document.getElementById('check').addEventListener('click', function () {
    var right = 0, total = 4;
    for (var i = 1; i <= total; ++i) {
        var chosen = document.querySelector('input[name=q' + i + ']:checked');
        if (chosen && chosen.value === '1') ++right;
    }
    document.getElementById('result').textContent =
        'Правильных ответов: ' + right + ' из ' + total + '. Оценка: ' + (5 * right / total).toString().replace('.', ',');
});
</script>
</body>
</html>
)";

} // namespace

// Decides from the name alone, without folder or last suffix, how writeArchive packs a page. W1
// and test are matched whole, the others by prefix, and case counts. Whatever matches nothing,
// such as Gl3, Og or ruc, gets the Office style.
ArchiveStyle styleOf(const QString& pageFile)
{
    const QString name = stem(pageFile);
    if (name.startsWith(QLatin1String("Gla")) || name == QLatin1String("W1")) return ArchiveStyle::Browser;
    if (name.startsWith(QLatin1Char('K'))) return ArchiveStyle::OfficeLf;
    if (name == QLatin1String("test")) return ArchiveStyle::ContentId;
    if (name.startsWith(QLatin1Char('s'))) {
        const int number = name.mid(1).toInt();
        // s1 to s6 use content ids, and s7 onwards the browser layout with bare line feeds. A name
        // without a valid number gives 0 and so falls in the first group.
        return number <= 6 ? ArchiveStyle::ContentId : ArchiveStyle::BrowserLf;
    }
    return ArchiveStyle::Office;
}

// Creates the folder with any missing parents, then writes the parts one after another. An
// exception from any step ends the work there, and the files written before it stay.
void writeBook(const QString& folder, Edition edition)
{
    if (!QDir().mkpath(folder))
        throw plat::Error(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);

    for (const Page& page : pages(edition))
        writeArchive(folder, page);
    // The catalogue decides whether the edition has this page; pages leaves it out because it is
    // not an archive.
    if (catalogue::pageFiles(edition).contains(QStringLiteral("Test.html")))
        writeBytes(dir.filePath(QStringLiteral("Test.html")), QByteArray(SelfCheckPage));

    const QString run = dir.filePath(QStringLiteral("run.bmp"));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    runPicture().save(&buffer, "BMP");
    writeBytes(run, bmp);

    if (edition == Edition::Full) {
        const QString videoFolder = dir.filePath(QStringLiteral("Dizezudaver"));
        if (!QDir().mkpath(videoFolder))
            throw plat::Error(
                QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(videoFolder)));
        const QSize size(640, 400);
        AviWriter video(size, VideoFramesPerSecond);
        const int frames = VideoSeconds * VideoFramesPerSecond;
        // Times count from 0, so the last frame lies one frame short of the full length: 10
        // seconds at 10 frames per second would end at 9.9. The cast to double keeps the fractions
        // of a second. The frames stay in memory as JPEG data until save.
        for (int i = 0; i < frames; ++i)
            video.addFrame(videoFrame(size, double(i) / VideoFramesPerSecond, VideoSeconds), 80);
        video.save(QDir(videoFolder).filePath(QStringLiteral("Ruzudizedod.avi")));
    }
}

} // namespace demo
