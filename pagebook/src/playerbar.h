#pragma once

#include <QWidget>

class QToolButton;
namespace plat {
class MediaPlayer;
}

// The media player's bar of buttons: play, pause, stop, next, previous, step, back, record
// and eject, each enabled as the opened file allows. A video file can be played, paused,
// stopped where it is, wound to its end or start and stepped a frame either way; it can be
// neither recorded to nor ejected, so those two stay disabled.
class PlayerBar : public QWidget
{
    Q_OBJECT
public:
    enum Button { Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject };
    static constexpr int ButtonCount = 9;

    explicit PlayerBar(QWidget* parent = nullptr);

    // The player the buttons act on; with none, or with nothing opened, every button is off.
    void setPlayer(plat::MediaPlayer* player);
    plat::MediaPlayer* player() const { return m_player; }
    QToolButton* button(Button which) const { return m_buttons[which]; }
    // What a click on the button does (when it is enabled).
    void press(Button which);
    // Enables the buttons as the player's state now allows.
    void refresh();

private:
    qint64 frameDuration() const;

    QToolButton* m_buttons[ButtonCount] = {};
    plat::MediaPlayer* m_player = nullptr;
    bool m_stopped = true; // stopped (not paused): Pause and Stop have nothing to do
};
