#pragma once

#include "app/form.h"

class PlayerBar;
namespace plat {
class VideoPlayer;
class VideoSurface;
}

// The video window (full edition only): the book's video on a surface above the player
// bar. The video never starts by itself; closing the window hides it and lets a playing
// video go on, to be seen again when "Видео" shows the window.
class TForm6 : public plat::Form
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    // Finds and opens the video file. Throws plat::Error when there is none or it cannot
    // be opened; the player bar then stays disabled for the whole run.
    void FormCreate();

    plat::VideoSurface* Panel1;
    PlayerBar* MediaPlayer1;

    plat::VideoPlayer* player() const { return m_player; }

private:
    plat::VideoPlayer* m_player;
};

extern TForm6* Form6;
