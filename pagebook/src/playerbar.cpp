#include "playerbar.h"

#include "designpictures.h"

#include "app/guard.h"
#include "media/videoplayer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

PlayerBar::PlayerBar(QWidget* parent) : QWidget(parent)
{
    struct ButtonLook
    {
        const char* name;
        const char* caption;
        QIcon icon;
    };
    const ButtonLook looks[ButtonCount] = {
        {"playButton", "Воспроизведение", style()->standardIcon(QStyle::SP_MediaPlay)},
        {"pauseButton", "Пауза", style()->standardIcon(QStyle::SP_MediaPause)},
        {"stopButton", "Стоп", style()->standardIcon(QStyle::SP_MediaStop)},
        {"nextButton", "В конец", style()->standardIcon(QStyle::SP_MediaSkipForward)},
        {"prevButton", "В начало", style()->standardIcon(QStyle::SP_MediaSkipBackward)},
        {"stepButton", "Кадр вперёд", style()->standardIcon(QStyle::SP_MediaSeekForward)},
        {"backButton", "Кадр назад", style()->standardIcon(QStyle::SP_MediaSeekBackward)},
        {"recordButton", "Запись", design::recordPicture()},
        {"ejectButton", "Извлечь", design::ejectPicture()},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(looks[i].name));
        button->setIcon(looks[i].icon);
        button->setToolTip(QString::fromUtf8(looks[i].caption));
        button->setAccessibleName(QString::fromUtf8(looks[i].caption));
        // The bar's width is shared out among its buttons, as the designed player bar does.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const auto which = Button(i);
        connect(button, &QToolButton::clicked, this, plat::guard([this, which] { press(which); }));
        layout->addWidget(button);
        m_buttons[i] = button;
    }
    refresh();
}

void PlayerBar::setPlayer(plat::VideoPlayer* player)
{
    if (m_player != player) {
        if (m_player) disconnect(m_player, nullptr, this, nullptr);
        m_player = player;
        if (m_player) connect(m_player, &plat::VideoPlayer::changed, this, &PlayerBar::refresh);
    }
    refresh();
}

void PlayerBar::refresh()
{
    QWidget* const focused = QApplication::focusWidget();
    // Play works from the moment the file is open; the seeking buttons wait for its first
    // frame and its length.
    const bool usable = m_player && m_player->isOpen() && !m_player->hasFailed();
    const bool playing = usable && m_player->isPlaying();
    if (usable && m_player->atEnd()) m_stopped = true;
    const bool paused = usable && !playing && !m_stopped;

    m_buttons[Play]->setEnabled(usable && !playing);
    m_buttons[Pause]->setEnabled(playing || paused);
    m_buttons[Stop]->setEnabled(playing || paused);
    for (Button seek : {Next, Prev, Step, Back})
        m_buttons[seek]->setEnabled(m_player && m_player->isReady());
    m_buttons[Record]->setEnabled(false);
    m_buttons[Eject]->setEnabled(false);

    // A button that turns itself off hands the keyboard to its counterpart, so Space goes
    // on working the player instead of whatever button the focus chain reaches next.
    for (auto [from, to] : {std::pair{Play, Pause}, std::pair{Pause, Play}, std::pair{Stop, Play}}) {
        if (focused == m_buttons[from] && !m_buttons[from]->isEnabled() && m_buttons[to]->isEnabled())
            m_buttons[to]->setFocus();
    }
}

void PlayerBar::press(Button which)
{
    if (!m_player || !m_buttons[which]->isEnabled()) return;
    switch (which) {
    case Play:
        // Goes on from the frame shown; from the start at the last frame.
        m_stopped = false;
        m_player->play();
        break;
    case Pause:
        // A second press goes on playing.
        m_stopped = false;
        if (m_player->isPlaying())
            m_player->pause();
        else
            m_player->play();
        break;
    case Stop:
        // Stops where it is: Play goes on from here, not from the start.
        m_stopped = true;
        m_player->pause();
        break;
    case Next:
        // The last frame, held; Play then starts the video again.
        m_stopped = true;
        m_player->showFrame(m_player->lastFrame());
        break;
    case Prev:
        // The first frame; a playing video plays on from it.
        m_player->showFrame(0, true);
        break;
    case Step:
    case Back:
        m_stopped = false;
        m_player->showFrame(m_player->frameIndex() + (which == Step ? 1 : -1));
        break;
    case Record:
    case Eject:
        break;
    }
    refresh();
}
