#pragma once

#include <QWidget>

class QToolButton;
namespace plat {
class VideoPlayer;
}

// The media player's bar of buttons: play, pause, stop, next, previous, step, back, record
// and eject, each enabled as the opened file allows. A video file can be played, paused,
// stopped where it is, wound to its last or first frame and stepped a frame either way; it
// can be neither recorded to nor ejected, so those two stay disabled.
class PlayerBar : public QWidget
{
    Q_OBJECT
public:
    enum Button { Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject };
    static constexpr int ButtonCount = 9;

    explicit PlayerBar(QWidget* parent = nullptr);

    // The player the buttons act on; with none, or with nothing opened, every button is off.
    void setPlayer(plat::VideoPlayer* player);
    plat::VideoPlayer* player() const { return m_player; }
    QToolButton* button(Button which) const { return m_buttons[which]; }
    // What a click on the button does (when it is enabled).
    void press(Button which);
    // Enables the buttons as the player's state now allows.
    void refresh();

private:
    QToolButton* m_buttons[ButtonCount] = {};
    plat::VideoPlayer* m_player = nullptr;
    // Stopped or wound to the end, not paused: Pause and Stop have nothing to do.
    bool m_stopped = true;
};
