#pragma once

#include <QString>

// Lays out the demo course folder of the lesson player.
namespace demo {

// Creates `folder` if needed and writes the whole course into it: the frame table
// wopr1.db, the pictures in jpg/, the sounds in wav/ and mid/, the reference page in
// html/, an empty exe/ and the register reg.db.
//
// Our own lesson files are rewritten every time, each replaced whole, so a second run
// gives the same folder. The register is different: it holds what students have
// achieved, so an existing reg.db keeps its rows; only the demo rows it lacks (by Nom)
// are added. Throws plat::Error with the full path of what could not be written.
// Needs a QGuiApplication (the pictures are drawn with fonts).
void writeCourse(const QString& folder);

} // namespace demo
