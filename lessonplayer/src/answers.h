#pragma once

#include <QString>

// Upper-cases the 26 Latin letters only; Cyrillic and every other character stay as they
// are. Answers are compared through it, so "nil" matches "NIL" while "узел" and "Узел" differ.
QString comparableAnswer(const QString& text);
