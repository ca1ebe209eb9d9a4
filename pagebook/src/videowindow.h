#pragma once

#include "app/form.h"

class PlayerBar;
namespace plat {
class VideoPlayer;
class VideoSurface;
} // namespace plat

// The video window (full edition only): the book's video on a surface above the player
// bar. The video never starts by itself; closing the window hides it and lets a playing
// video go on, to be seen again when "Видео" shows the window.
class VideoWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit VideoWindow(QWidget* parent = nullptr);

    // Finds and opens the video file. Throws plat::Error when there is none or it cannot
    // be opened; the player bar then stays disabled for the whole run.
    void openVideo();

    plat::VideoPlayer* player() const { return m_player; }
    plat::VideoSurface* videoSurface() const { return m_videoSurface; }
    PlayerBar* playerBar() const { return m_playerBar; }

private:
    plat::VideoPlayer* m_player;
    plat::VideoSurface* m_videoSurface;
    PlayerBar* m_playerBar;
};
