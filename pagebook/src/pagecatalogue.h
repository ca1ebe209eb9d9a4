#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The book's table of contents: every item of the catalogue window's menu with its
// name, caption, place and command, in menu order. The program, the demo book
// generator, the tests and the teachers' documentation all read this one table.
namespace catalogue {

enum class Edition { Full, Short };

// The names of the menu bar's items and of the two items under «О программе», which the
// menu pictures and the editions refer to. The other items are named by their place:
// section 1 holds "section1Chapter<n>", each with its "…Question" and "…Review"; section 2
// holds "section2Introduction", "section2Chapter<n>" and "section2Chapter5Part<n>"; the
// diagrams are "diagram<n>".
namespace names {
inline constexpr char Contents[] = "contents";
inline constexpr char Introduction[] = "introduction";
inline constexpr char SectionOne[] = "section1";
inline constexpr char SectionTwo[] = "section2";
inline constexpr char Diagrams[] = "diagrams";
inline constexpr char TestQuestions[] = "testQuestions";
inline constexpr char KnowledgeCheck[] = "knowledgeCheck";
inline constexpr char Video[] = "video";
inline constexpr char AboutProgram[] = "aboutProgram";
inline constexpr char EndProgram[] = "endProgram";
inline constexpr char AboutAuthor[] = "aboutAuthor";
inline constexpr char UserGuide[] = "userGuide";
} // namespace names

enum class Command {
    OpenPage,    // show the item's page file in the web view
    Submenu,     // only holds a submenu
    AboutWindow, // show the about window
    VideoWindow, // show the video window
    EntryScreen, // show the entry screen again (the short edition's user-guide item)
    EndProgram,  // end the program at once
    Nothing,     // stays on the menu with its caption and picture, does nothing
};

struct Item
{
    QString name;    // what the item is: "contents", "section1Chapter3Review", "diagram5"
    QString caption; // exactly as shown
    QString parent;  // the item whose submenu holds this one; empty on the menu bar
    Command command;
    QString page; // the page file, for OpenPage
};

// The items of an edition, parents before their children, each submenu in menu order.
const QList<Item>& items(Edition edition);
// The item of that name, or nullptr.
const Item* find(Edition edition, const QString& name);

// The start page, opened when the catalogue window is created.
inline constexpr char StartPage[] = "Doc1.mht";
// Every page file an edition uses: the start page, then the menu's pages in menu order.
QStringList pageFiles(Edition edition);

// The product title, as the catalogue window's caption and the about window show it.
inline constexpr char ProductTitle[] = "\"Velnoras\"";

} // namespace catalogue
