#pragma once

#include <QString>

// The names of the files a course folder holds for the textbook. The program reads them
// from the folder it is started in; the demo course writes them.
namespace coursefiles {

inline QString startPageFile()
{
    return QStringLiteral("Здравствуйте.htm");
}
inline QString helpFile()
{
    return QStringLiteral("Справка.txt");
}
inline QString theoryQuestionFile()
{
    return QStringLiteral("wopros.dll");
}
inline QString theoryAnswerFile()
{
    return QStringLiteral("otwet.dll");
}
inline QString practiceQuestionFile()
{
    return QStringLiteral("wopros1.dll");
}
inline QString practiceAnswerFile()
{
    return QStringLiteral("otwet1.dll");
}

} // namespace coursefiles
