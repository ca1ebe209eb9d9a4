#pragma once

#include <QString>

// Lays out the demo course folder of the number-systems textbook.
namespace demo {

// Creates `folder` if needed and writes the whole course into it: the start page
// "Здравствуйте.htm" with its lessons and style sheet, both tests' question and answer
// files ("wopros.dll", "otwet.dll", "wopros1.dll", "otwet1.dll") and the help text
// "Справка.txt", the last five in windows-1251 with CR LF line ends. Every file is
// replaced whole, so a second run gives the same folder. Throws plat::Error with the full
// path of what could not be written.
void writeCourse(const QString& folder);

// The help text, as the help window shows it.
QString helpText();

} // namespace demo
