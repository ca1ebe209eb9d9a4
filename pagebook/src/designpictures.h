#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The pictures that belong to the windows' design: menu pictures, window icons, the entry
// screen's button pictures and the about window's picture. All are drawn here, so the
// program needs no picture files of its own besides the book's.
namespace design {

// The picture beside a top-level menu item, by its name ("contents"); a null icon for
// any other item.
QIcon menuPicture(const QString& itemName);

enum class WindowIcon { Catalogue, EntryScreen, About, Video };
QIcon windowIcon(WindowIcon which);

// The entry screen's emblem (its flat picture button, 49 by 49) and the picture of "Вход".
QImage entryEmblem();
QIcon enterPicture();

// The about window's picture, 265 by 345.
QImage aboutPicture();

// The player bar's record and eject pictures, which the widget style does not offer.
QIcon recordPicture();
QIcon ejectPicture();

} // namespace design
