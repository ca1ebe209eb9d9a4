/*
 * Defines the one global run state, starting from its defaults.
 */
#include "lessonstate.h"

LessonState lesson;
