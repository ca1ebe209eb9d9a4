/*
 * Holds the expected menu as three constant tables that refer to one another by item name. Pages
 * and submenus name their parent, and following the parents leads up to the menu bar:
 * "section1Chapter3Review" to "section1Chapter3", then "section1", then the empty string.
 * ExpectedMenuBar gives the order of the top level, which the other two tables do not. Its ten
 * names are the four pages and four submenus with an empty parent, plus "video" and "endProgram",
 * which open no page and hold no submenu and so stand in neither table.
 */
#pragma once

// The book's menu as its design gives it, written out here independently of the program's
// catalogue, so the tests compare the program against the design and not against itself:
// every item that opens a page, with its caption, the item whose submenu holds it (empty
// on the menu bar) and its page file.
struct ExpectedPage
{
    // The key of the row: names do not repeat within a table or between the page and submenu
    // tables, while captions do.
    const char* item;
    // Not unique: "Контрольные вопросы" stands in twelve rows and "Введение" in two, so a caption
    // finds an item only together with its parent. The text is Cyrillic and has to be read as
    // UTF-8, not Latin-1, when a QString is made from it.
    const char* caption;
    // Names a row of ExpectedSubmenus, or is an empty string, not a null pointer, so it can be
    // compared without a check.
    const char* parent;
    // Each row has a file of its own. Letter case and extension count: "test.mht" and "Test.html"
    // belong to two different items.
    const char* page;
};

// The rows are not in menu order: "testQuestions" comes before the chapters here but after
// "diagrams" on the menu bar. Each of the twelve chapters of section 1 gives two rows, its
// question with page Gl<n>.mht and its review with K<n>.mht, 24 in all. A new page needs a row
// here, a parent that exists in ExpectedSubmenus and, with an empty parent, a place in
// ExpectedMenuBar too.
inline constexpr ExpectedPage ExpectedPages[] = {
    {"contents", "Оглавление", "", "Og.mht"},
    {"introduction", "Введение", "", "Vved.mht"},
    {"testQuestions", "Тестовые вопросы", "", "test.mht"},
    {"knowledgeCheck", "Проверка знаний", "", "Test.html"},
    {"userGuide", "Руководство пользователя", "aboutProgram", "ruc.mht"},
    {"section1Chapter1Question", "Что такое квалиметрия?", "section1Chapter1", "Gl1.mht"},
    {"section1Chapter1Review", "Контрольные вопросы", "section1Chapter1", "K1.mht"},
    {"section1Chapter2Question", "Место квалиметрии в ряду других дисциплин", "section1Chapter2", "Gl2.mht"},
    {"section1Chapter2Review", "Контрольные вопросы", "section1Chapter2", "K2.mht"},
    {"section1Chapter3Question", "Что такое качество?", "section1Chapter3", "Gl3.mht"},
    {"section1Chapter3Review", "Контрольные вопросы", "section1Chapter3", "K3.mht"},
    {"section1Chapter4Question", "Что является универсальным методом познания?", "section1Chapter4",
     "Gl4.mht"},
    {"section1Chapter4Review", "Контрольные вопросы", "section1Chapter4", "K4.mht"},
    {"section1Chapter5Question", "Каковы задачи теоретической и прикладной квалиметрии?", "section1Chapter5",
     "Gl5.mht"},
    {"section1Chapter5Review", "Контрольные вопросы", "section1Chapter5", "K5.mht"},
    {"section1Chapter6Question", "Какова система понятий квалиметрии?", "section1Chapter6", "Gl6.mht"},
    {"section1Chapter6Review", "Контрольные вопросы", "section1Chapter6", "K6.mht"},
    {"section1Chapter7Question", "Что мы понимаем под объектами квалиметрии?", "section1Chapter7", "Gl7.mht"},
    {"section1Chapter7Review", "Контрольные вопросы", "section1Chapter7", "K7.mht"},
    {"section1Chapter8Question", "Методы оценки показателей качества", "section1Chapter8", "Gl8.mht"},
    {"section1Chapter8Review", "Контрольные вопросы", "section1Chapter8", "K8.mht"},
    {"section1Chapter9Question", "Что такое весовой коэффициент?", "section1Chapter9", "Gl9.mht"},
    {"section1Chapter9Review", "Контрольные вопросы", "section1Chapter9", "K9.mht"},
    {"section1Chapter10Question", "Какова связь физических величин и показателей качества?",
     "section1Chapter10", "Gl10.mht"},
    {"section1Chapter10Review", "Контрольные вопросы", "section1Chapter10", "K10.mht"},
    {"section1Chapter11Question", "Каким образом формируется качественный состав экспертной комиссии?",
     "section1Chapter11", "Gl11.mht"},
    {"section1Chapter11Review", "Контрольные вопросы", "section1Chapter11", "K11.mht"},
    {"section1Chapter12Question", "Что мы понимаем под интеллектуальной системой?", "section1Chapter12",
     "Gl12.mht"},
    {"section1Chapter12Review", "Контрольные вопросы", "section1Chapter12", "K12.mht"},
    {"section2Introduction", "Введение", "section2", "W1.mht"},
    {"section2Chapter1", "Глава1. Основные этапы развития форм и методов обеспечения качеством", "section2",
     "Gla1.mht"},
    {"section2Chapter2", "Глава 2. Опыт формирования систем управления качеством в разных странах",
     "section2", "Gla2.mht"},
    {"section2Chapter3",
     "Глава 3. Ученые, внесшие ощутимый вклад современному подходу к управлению качеством", "section2",
     "Gla3.mht"},
    {"section2Chapter4", "Глава 4. Определение системных показателей", "section2", "Gla4.mht"},
    {"section2Chapter5Part1", "Часть 1", "section2Chapter5", "Gla5-1.mht"},
    {"section2Chapter5Part2", "Часть 2", "section2Chapter5", "Gla5-2.mht"},
    {"diagram1", "Взаимосвязь стандартизации, метрологии, квалиметрии", "diagrams", "s1.mht"},
    {"diagram2", "Контроль свойств объектов", "diagrams", "s2.mht"},
    {"diagram3", "Соотношения одродных свойств множества объектов", "diagrams", "s3.mht"},
    {"diagram4", "Получение оценки выбранного свойства объекта", "diagrams", "s4.mht"},
    {"diagram5", "Виды и методы измерений", "diagrams", "s5.mht"},
    {"diagram6", "Реализация единиц физических величин и систем единиц", "diagrams", "s6.mht"},
    {"diagram7", "Выбор допустимой погрешности измерений", "diagrams", "s7.mht"},
    {"diagram8", "Погрешности измерений", "diagrams", "s8.mht"},
    {"diagram9", "Оценки погрешностей измерений (методы и результаты)", "diagrams", "s9.mht"},
    {"diagram10", "Методы выявления и исключения систематических погрешностей", "diagrams", "s10.mht"},
    {"diagram11", "Классификация средств измерений", "diagrams", "s11.mht"},
    {"diagram12", "Основные метрологические характеристики средств измерений", "diagrams", "s12.mht"},
};

// Items that only hold a submenu, with the item that holds each (empty on the menu bar).
struct ExpectedSubmenu
{
    const char* item;
    const char* caption;
    // Refers to another row of this same table, so submenus can nest: "section1Chapter1" lies in
    // "section1", which lies on the menu bar.
    const char* parent;
};

// The children of one submenu can be spread over both tables: "section2" holds its introduction
// and chapters 1 to 4 as pages, but chapter 5 stands here because it is split into two parts. A
// count of a submenu's items therefore has to add up both tables, for "section2" 5 + 1 = 6.
inline constexpr ExpectedSubmenu ExpectedSubmenus[] = {
    {"section1", "Раздел 1 - Ruzudizedod", ""},
    {"section2", "Раздел 2 - Управление качеством", ""},
    {"diagrams", "Основные схемы", ""},
    {"aboutProgram", "О программе", ""},
    {"section1Chapter1", "Глава 1. Предмет и основные понятия и задачи", "section1"},
    {"section1Chapter2", "Глава 2. Общие сведения о квалиметрии", "section1"},
    {"section1Chapter3", "Глава 3. Основные понятия качества", "section1"},
    {"section1Chapter4", "Глава 4. Мера качества", "section1"},
    {"section1Chapter5", "Глава 5. Теорическая и прикладная квалиметрия", "section1"},
    {"section1Chapter6", "Глава 6. Система понятий и определений квалиметрии", "section1"},
    {"section1Chapter7", "Глава 7. Классификация продукции и номенклатура показателей качества", "section1"},
    {"section1Chapter8", "Глава 8. Оценка уровней качества продукции", "section1"},
    {"section1Chapter9", "Глава 9. Весовые коэффициенты и способы их определения", "section1"},
    {"section1Chapter10", "Глава 10. Комплексирование показателей качества", "section1"},
    {"section1Chapter11", "Глава 11 - Формирование экспертной комиссии", "section1"},
    {"section1Chapter12", "Глава 12 - Интеллектуальные экспертные системы в квалиметрии", "section1"},
    {"section2Chapter5", "Глава 5. Тотальное управление качеством", "section2"},
};

// The menu bar from left to right.
inline constexpr const char* ExpectedMenuBar[] = {
    "contents",      "introduction",   "section1", "section2",     "diagrams",
    "testQuestions", "knowledgeCheck", "video",    "aboutProgram", "endProgram"};
