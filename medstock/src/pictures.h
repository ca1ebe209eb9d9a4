#pragma once

#include <QIcon>
#include <QImage>

// The program's own pictures, drawn in code so the program needs no picture files: the
// menu icons of the main window's image list, the button pictures and the help picture.
namespace pictures {

// Side of the menu icons, in pixels.
constexpr int MenuIconSize = 32;

// The image list of the main menu, by the index the menu items use: 1 edit, 2 delete,
// 3 add, 4 exit, 5 selection and dates, 6 sorting by name, 11 show all. Other indexes
// give an empty icon.
QIcon imageList(int index);

// The menu bar's button for the entries that do not fit: a double chevron.
QIcon overflowArrow();

QIcon saveButton();   // a diskette
QIcon searchButton(); // a magnifying glass
QIcon closeButton();  // a door with an arrow

// The help window's picture: a pharmacy shelf with a mortar, a bottle and a green cross.
QImage helpPicture();

} // namespace pictures
