#pragma once

#include <cstdint>

// The counters and flags of one run of the lesson player, shared by the sign-in, lesson
// and results windows. Nothing here is stored between runs except through the register.
struct LessonState
{
    std::int32_t rightCount = 0;
    std::int32_t wrongCount = 0;
    std::int32_t wrongStreak = 0;
    bool signedIn = false;
    bool teacherMode = false;
    bool resumePending = false;
    bool soundOn = true;
    std::int32_t currentPage = 0;
    // The row the student signed in with (SQLite rowid), -1 before a sign-in. The results
    // go to this row even when the journal has moved the shared cursor since.
    std::int64_t signedInRow = -1;
};
