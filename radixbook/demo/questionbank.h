#pragma once

#include <QString>
#include <QStringList>

// The demo course's two tests, as the lines of their question and answer files.
namespace demo {

struct TestFiles
{
    QStringList questionBlocks; // each block's lines joined with '\n', without its separator
    QStringList answers;        // answer line k for block k
};

// Multiple-choice questions, options A) to E), one right letter each.
TestFiles theoryTest();
// Conversions with typed answers; every answer is computed from the question's number.
TestFiles practiceTest();

} // namespace demo
