#pragma once

#include <QString>

// Lays out the demo course folder of the lesson player.
namespace demo {

// How the pictures of the course are made.
enum class Pictures {
    Slides,      // drawn at 1000 x 640, as the course is meant to be seen
    Photographs, // the same slides at 1920 x 1080 with a photograph's grain, as large and as
                 // slow to decode as camera pictures; for measuring the lesson player with
                 // them (the boxes over the pictures stay where the slides have them)
};

// Creates `folder` if needed and writes the whole course into it: the frame table
// wopr1.db, the pictures in jpg/, the sounds in wav/ and mid/, the reference page in
// html/, an empty exe/ and the register reg.db.
//
// Our own lesson files are rewritten every time, each replaced whole, so a second run
// gives the same folder. The register is different: it holds what students have
// achieved, so an existing reg.db keeps its rows; only the demo rows it lacks (by Nom)
// are added. Throws plat::Error with the full path of what could not be written.
// Needs a QGuiApplication (the pictures are drawn with fonts).
void writeCourse(const QString& folder, Pictures pictures = Pictures::Slides);

} // namespace demo
