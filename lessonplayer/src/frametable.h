#pragma once

#include <QString>
#include <QStringList>

// The frame table wopr1.db: one row per frame of the lesson, in rowid order.
namespace frametable {

inline constexpr const char* FileName = "wopr1.db";
inline constexpr const char* TableName = "wopr1";

// The fields in the order of the editor's grid (50 columns), without the two texts.
QStringList gridFields();
// Every field, with Memo1 and Memo2 last.
QStringList allFields();
// The CREATE TABLE statement: whole numbers INTEGER, numbers REAL, texts TEXT.
QString createStatement();

} // namespace frametable
