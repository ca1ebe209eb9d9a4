#pragma once

#include <cstdint>

// The counters and flags of one run of the lesson player, shared by the sign-in, lesson
// and results windows. Nothing here is stored between runs except through the register.
struct LessonState
{
    std::int32_t RightCount = 0;
    std::int32_t WrongCount = 0;
    std::int32_t WrongStreak = 0;
    bool SignedIn = false;
    bool TeacherMode = false;
    bool ResumePending = false;
    bool SoundOn = true;
    std::int32_t CurrentPage = 0;
};

extern LessonState lesson;
