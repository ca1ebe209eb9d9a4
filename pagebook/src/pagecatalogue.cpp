#include "pagecatalogue.h"

namespace catalogue {

namespace {

struct Chapter
{
    const char* item;
    const char* caption;
    const char* questionItem;
    const char* question;
    const char* reviewItem;
};

// Section 1: each chapter holds its question, which opens the chapter's page "Gl<n>.mht",
// and "Контрольные вопросы", which opens its review questions "K<n>.mht".
const Chapter SectionOne[] = {
    {"N13", "Глава 1. Предмет и основные понятия и задачи", "N8", "Что такое квалиметрия?", "N16"},
    {"N21", "Глава 2. Общие сведения о квалиметрии", "N17", "Место квалиметрии в ряду других дисциплин",
     "N18"},
    {"N31", "Глава 3. Основные понятия качества", "N19", "Что такое качество?", "N20"},
    {"N41", "Глава 4. Мера качества", "N25", "Что является универсальным методом познания?", "N26"},
    {"N51", "Глава 5. Теорическая и прикладная квалиметрия", "N27",
     "Каковы задачи теоретической и прикладной квалиметрии?", "N28"},
    {"N61", "Глава 6. Система понятий и определений квалиметрии", "N29",
     "Какова система понятий квалиметрии?", "N30"},
    {"N71", "Глава 7. Классификация продукции и номенклатура показателей качества", "N33",
     "Что мы понимаем под объектами квалиметрии?", "N34"},
    {"N81", "Глава 8. Оценка уровней качества продукции", "N35", "Методы оценки показателей качества", "N36"},
    {"N91", "Глава 9. Весовые коэффициенты и способы их определения", "N37", "Что такое весовой коэффициент?",
     "N38"},
    {"N101", "Глава 10. Комплексирование показателей качества", "N39",
     "Какова связь физических величин и показателей качества?", "N40"},
    {"N111", "Глава 11 - Формирование экспертной комиссии", "N2",
     "Каким образом формируется качественный состав экспертной комиссии?", "N3"},
    {"N121", "Глава 12 - Интеллектуальные экспертные системы в квалиметрии", "N43",
     "Что мы понимаем под интеллектуальной системой?", "N44"},
};

struct Leaf
{
    const char* item;
    const char* caption;
    const char* page;
};

const Leaf Diagrams[] = {
    {"N5", "Взаимосвязь стандартизации, метрологии, квалиметрии", "s1.mht"},
    {"N6", "Контроль свойств объектов", "s2.mht"},
    {"N7", "Соотношения одродных свойств множества объектов", "s3.mht"},
    {"N9", "Получение оценки выбранного свойства объекта", "s4.mht"},
    {"N10", "Виды и методы измерений", "s5.mht"},
    {"N46", "Реализация единиц физических величин и систем единиц", "s6.mht"},
    {"N47", "Выбор допустимой погрешности измерений", "s7.mht"},
    {"N48", "Погрешности измерений", "s8.mht"},
    {"N49", "Оценки погрешностей измерений (методы и результаты)", "s9.mht"},
    {"N50", "Методы выявления и исключения систематических погрешностей", "s10.mht"},
    {"N53", "Классификация средств измерений", "s11.mht"},
    {"N54", "Основные метрологические характеристики средств измерений", "s12.mht"},
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QList<Item> build(Edition edition)
{
    const bool full = edition == Edition::Full;
    QList<Item> all;
    auto add = [&](const char* name, const char* caption, const char* parent, Command command,
                   const char* page = "") {
        all.append({text(name), text(caption), text(parent), command, text(page)});
    };

    add("N45", "Оглавление", "", Command::OpenPage, "Og.mht");
    add("N11", "Введение", "", Command::OpenPage, "Vved.mht");
    add("N12", "Раздел 1 - Ruzudizedod", "", Command::Submenu);
    add("N22", "Раздел 2 - Управление качеством", "", Command::Submenu);
    add("N4", "Основные схемы", "", Command::Submenu);
    add("N55", "Тестовые вопросы", "", Command::OpenPage, "test.mht");
    if (full)
        add("N56", "Проверка знаний", "", Command::OpenPage, "Test.html");
    else
        add("N56", "Проверка знаний", "", Command::Nothing);
    add("N62", "Видео", "", full ? Command::VideoWindow : Command::Nothing);
    add("N57", "О программе", "", Command::Submenu);
    add("N60", "Выход из программы", "", Command::EndProgram);

    int number = 1;
    for (const Chapter& chapter : SectionOne) {
        const QByteArray gl = "Gl" + QByteArray::number(number) + ".mht";
        const QByteArray k = "K" + QByteArray::number(number) + ".mht";
        add(chapter.item, chapter.caption, "N12", Command::Submenu);
        add(chapter.questionItem, chapter.question, chapter.item, Command::OpenPage, gl.constData());
        add(chapter.reviewItem, "Контрольные вопросы", chapter.item, Command::OpenPage, k.constData());
        ++number;
    }

    add("N1", "Введение", "N22", Command::OpenPage, "W1.mht");
    add("N14", "Глава1. Основные этапы развития форм и методов обеспечения качеством", "N22",
        Command::OpenPage, "Gla1.mht");
    add("N23", "Глава 2. Опыт формирования систем управления качеством в разных странах", "N22",
        Command::OpenPage, "Gla2.mht");
    add("N32", "Глава 3. Ученые, внесшие ощутимый вклад современному подходу к управлению качеством", "N22",
        Command::OpenPage, "Gla3.mht");
    add("N42", "Глава 4. Определение системных показателей", "N22", Command::OpenPage, "Gla4.mht");
    add("N52", "Глава 5. Тотальное управление качеством", "N22", Command::Submenu);
    add("N15", "Часть 1", "N52", Command::OpenPage, "Gla5-1.mht");
    add("N24", "Часть 2", "N52", Command::OpenPage, "Gla5-2.mht");

    for (const Leaf& diagram : Diagrams)
        add(diagram.item, diagram.caption, "N4", Command::OpenPage, diagram.page);

    add("N58", "Об авторе", "N57", Command::AboutWindow);
    if (full)
        add("N59", "Руководство пользователя", "N57", Command::OpenPage, "ruc.mht");
    else
        add("N59", "Руководство пользователя", "N57", Command::EntryScreen);
    return all;
}

} // namespace

const QList<Item>& items(Edition edition)
{
    static const QList<Item> full = build(Edition::Full);
    static const QList<Item> shortEdition = build(Edition::Short);
    return edition == Edition::Full ? full : shortEdition;
}

const Item* find(Edition edition, const QString& name)
{
    for (const Item& item : items(edition)) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

QStringList pageFiles(Edition edition)
{
    QStringList pages{QString::fromLatin1(StartPage)};
    for (const Item& item : items(edition)) {
        if (item.command == Command::OpenPage && !pages.contains(item.page)) pages << item.page;
    }
    return pages;
}

} // namespace catalogue
