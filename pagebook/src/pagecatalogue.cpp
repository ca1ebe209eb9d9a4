/*
 * Holds the book's menu as a flat list in which each item carries its own name, its parent's name,
 * a command and, for pages, a file. The tables supply the regular parts and build joins them with
 * the items written out by hand, once for each edition. items keeps both finished lists, and find
 * and pageFiles read from them. Names, not positions, link children to parents, so a renamed item
 * must be renamed wherever it is used as a parent.
 */
#include "pagecatalogue.h"

namespace catalogue {

namespace {

// The caption titles the chapter's submenu and the question titles its first entry. The page files
// aren't stored, because build derives them from the chapter's position.
struct Chapter
{
    const char* caption;
    const char* question;
};

// Section 1: each chapter holds its question, which opens the chapter's page "Gl<n>.mht",
// and "Контрольные вопросы", which opens its review questions "K<n>.mht"; in menu order,
// the n-th is the item "section1Chapter<n>".
const Chapter SectionOne[] = {
    {"Глава 1. Предмет и основные понятия и задачи", "Что такое квалиметрия?"},
    {"Глава 2. Общие сведения о квалиметрии", "Место квалиметрии в ряду других дисциплин"},
    {"Глава 3. Основные понятия качества", "Что такое качество?"},
    {"Глава 4. Мера качества", "Что является универсальным методом познания?"},
    {"Глава 5. Теорическая и прикладная квалиметрия",
     "Каковы задачи теоретической и прикладной квалиметрии?"},
    {"Глава 6. Система понятий и определений квалиметрии", "Какова система понятий квалиметрии?"},
    {"Глава 7. Классификация продукции и номенклатура показателей качества",
     "Что мы понимаем под объектами квалиметрии?"},
    {"Глава 8. Оценка уровней качества продукции", "Методы оценки показателей качества"},
    {"Глава 9. Весовые коэффициенты и способы их определения", "Что такое весовой коэффициент?"},
    {"Глава 10. Комплексирование показателей качества",
     "Какова связь физических величин и показателей качества?"},
    {"Глава 11 - Формирование экспертной комиссии",
     "Каким образом формируется качественный состав экспертной комиссии?"},
    {"Глава 12 - Интеллектуальные экспертные системы в квалиметрии",
     "Что мы понимаем под интеллектуальной системой?"},
};

// Unlike a chapter, a diagram carries its page file, so moving a row changes the item's name but
// not the page it opens.
struct Leaf
{
    const char* caption;
    const char* page;
};

// The diagrams, in menu order; the n-th is the item "diagram<n>".
const Leaf Diagrams[] = {
    {"Взаимосвязь стандартизации, метрологии, квалиметрии", "s1.mht"},
    {"Контроль свойств объектов", "s2.mht"},
    {"Соотношения одродных свойств множества объектов", "s3.mht"},
    {"Получение оценки выбранного свойства объекта", "s4.mht"},
    {"Виды и методы измерений", "s5.mht"},
    {"Реализация единиц физических величин и систем единиц", "s6.mht"},
    {"Выбор допустимой погрешности измерений", "s7.mht"},
    {"Погрешности измерений", "s8.mht"},
    {"Оценки погрешностей измерений (методы и результаты)", "s9.mht"},
    {"Методы выявления и исключения систематических погрешностей", "s10.mht"},
    {"Классификация средств измерений", "s11.mht"},
    {"Основные метрологические характеристики средств измерений", "s12.mht"},
};

// Captions hold Cyrillic and need UTF-8 decoding; names and page files are plain ASCII, which is
// why build reads those as Latin-1.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QList<Item> build(Edition edition)
{
    const bool full = edition == Edition::Full;
    QList<Item> all;
    // Appends in call order, which is the order callers see. The strings are copied into the item,
    // so a caller may pass pointers into temporary byte arrays. The page is left out for commands
    // that open none.
    auto add = [&](const QByteArray& name, const char* caption, const char* parent, Command command,
                   const QByteArray& page = {}) {
        all.append(
            {QString::fromLatin1(name), text(caption), text(parent), command, QString::fromLatin1(page)});
    };

    // The top-level items come first, and further down too a parent is added before its children,
    // so a reader going through the list once has met the parent by the time a child names it.
    add(names::Contents, "Оглавление", "", Command::OpenPage, "Og.mht");
    add(names::Introduction, "Введение", "", Command::OpenPage, "Vved.mht");
    add(names::SectionOne, "Раздел 1 - Ruzudizedod", "", Command::Submenu);
    add(names::SectionTwo, "Раздел 2 - Управление качеством", "", Command::Submenu);
    add(names::Diagrams, "Основные схемы", "", Command::Submenu);
    add(names::TestQuestions, "Тестовые вопросы", "", Command::OpenPage, "test.mht");
    // Both editions get an item of the same name and caption; only what it does differs. Code that
    // looks items up by name therefore finds it in either one.
    if (full)
        add(names::KnowledgeCheck, "Проверка знаний", "", Command::OpenPage, "Test.html");
    else
        add(names::KnowledgeCheck, "Проверка знаний", "", Command::Nothing);
    add(names::Video, "Видео", "", full ? Command::VideoWindow : Command::Nothing);
    add(names::AboutProgram, "О программе", "", Command::Submenu);
    add(names::EndProgram, "Выход из программы", "", Command::EndProgram);

    int number = 1;
    // The third chapter becomes section1Chapter3, whose two children open Gl3.mht and K3.mht. A
    // chapter inserted in the middle renumbers all those after it, so their page files would have
    // to be renamed as well.
    for (const Chapter& chapter : SectionOne) {
        const QByteArray n = QByteArray::number(number);
        const QByteArray item = "section1Chapter" + n;
        add(item, chapter.caption, names::SectionOne, Command::Submenu);
        add(item + "Question", chapter.question, item.constData(), Command::OpenPage, "Gl" + n + ".mht");
        add(item + "Review", "Контрольные вопросы", item.constData(), Command::OpenPage, "K" + n + ".mht");
        ++number;
    }

    // Written out one by one because the files follow no single pattern: the introduction is
    // W1.mht, and chapter 5 is a submenu whose two parts have a page each.
    add("section2Introduction", "Введение", names::SectionTwo, Command::OpenPage, "W1.mht");
    add("section2Chapter1", "Глава1. Основные этапы развития форм и методов обеспечения качеством",
        names::SectionTwo, Command::OpenPage, "Gla1.mht");
    add("section2Chapter2", "Глава 2. Опыт формирования систем управления качеством в разных странах",
        names::SectionTwo, Command::OpenPage, "Gla2.mht");
    add("section2Chapter3",
        "Глава 3. Ученые, внесшие ощутимый вклад современному подходу к управлению качеством",
        names::SectionTwo, Command::OpenPage, "Gla3.mht");
    add("section2Chapter4", "Глава 4. Определение системных показателей", names::SectionTwo,
        Command::OpenPage, "Gla4.mht");
    add("section2Chapter5", "Глава 5. Тотальное управление качеством", names::SectionTwo, Command::Submenu);
    add("section2Chapter5Part1", "Часть 1", "section2Chapter5", Command::OpenPage, "Gla5-1.mht");
    add("section2Chapter5Part2", "Часть 2", "section2Chapter5", Command::OpenPage, "Gla5-2.mht");

    // Counting starts again, so the first diagram is diagram1 and not 13, where the chapter loop
    // left off.
    number = 1;
    for (const Leaf& diagram : Diagrams)
        add("diagram" + QByteArray::number(number++), diagram.caption, names::Diagrams, Command::OpenPage,
            diagram.page);

    add(names::AboutAuthor, "Об авторе", names::AboutProgram, Command::AboutWindow);
    if (full)
        add(names::UserGuide, "Руководство пользователя", names::AboutProgram, Command::OpenPage, "ruc.mht");
    else
        add(names::UserGuide, "Руководство пользователя", names::AboutProgram, Command::EntryScreen);
    return all;
}

} // namespace

const QList<Item>& items(Edition edition)
{
    // Both lists are built on the first call, whichever edition is asked for, and live until the
    // program ends. That lets callers keep the returned reference, or a pointer from find. Each
    // list has 68 items.
    static const QList<Item> full = build(Edition::Full);
    static const QList<Item> shortEdition = build(Edition::Short);
    return edition == Edition::Full ? full : shortEdition;
}

// Searches from the front and compares names exactly, case included. An unknown name gives a null
// pointer, which the caller has to test for.
const Item* find(Edition edition, const QString& name)
{
    for (const Item& item : items(edition)) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

QStringList pageFiles(Edition edition)
{
    // The start page always leads the list, and if an item opens it too, it isn't listed again.
    // The other pages follow in catalogue order.
    QStringList pages{QString::fromLatin1(StartPage)};
    for (const Item& item : items(edition)) {
        // The short edition's list lacks Test.html and ruc.mht, since the items that open them in
        // the full edition have other commands there.
        if (item.command == Command::OpenPage && !pages.contains(item.page)) pages << item.page;
    }
    return pages;
}

} // namespace catalogue
