#pragma once

#include <QString>

// The names of the files a course folder holds for the textbook. The program reads them
// from the folder it is started in; the demo course writes them.
namespace coursefiles {

inline const QString StartPage = QStringLiteral("Здравствуйте.htm");
inline const QString Help = QStringLiteral("Справка.txt");
inline const QString TheoryQuestions = QStringLiteral("wopros.dll");
inline const QString TheoryAnswers = QStringLiteral("otwet.dll");
inline const QString PracticeQuestions = QStringLiteral("wopros1.dll");
inline const QString PracticeAnswers = QStringLiteral("otwet1.dll");

} // namespace coursefiles
