#pragma once

#include "pagecatalogue.h"

#include <QString>

// Lays out the demo book folder of the page-book viewer.
namespace demo {

// How a page's archive is written, so the demo book holds archives of every kind the
// viewer meets: office suites (file:///C:/ locations, quoted-printable, windows-1251),
// the same passed through a tool that left bare LF line ends, browsers (http locations,
// base64, UTF-8) and tools that refer to pictures by cid:.
enum class ArchiveStyle { Office, OfficeLf, Browser, BrowserLf, ContentId };

// The style the demo book uses for a page file.
ArchiveStyle styleOf(const QString& pageFile);

// Creates `folder` if needed and writes the book of the edition into it: every page file
// the edition uses (the start page, then the catalogue's pages), "run.bmp" and, for the
// full edition, the video Dizezudaver/Ruzudizedod.avi. Every file is written whole and
// the same on every run, so running it again gives the same folder. Throws plat::Error
// with the full path of what could not be written. Needs a QGuiApplication (the pictures
// are drawn with fonts).
void writeBook(const QString& folder, catalogue::Edition edition);

// The video's length and frame rate.
inline constexpr int VideoSeconds = 10;
inline constexpr int VideoFramesPerSecond = 15;

} // namespace demo
