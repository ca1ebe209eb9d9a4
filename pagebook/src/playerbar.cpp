#include "playerbar.h"

#include "designpictures.h"

#include "app/guard.h"
#include "media/mediaplayer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMediaMetaData>
#include <QMediaPlayer>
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
        {"Play", "Воспроизведение", style()->standardIcon(QStyle::SP_MediaPlay)},
        {"Pause", "Пауза", style()->standardIcon(QStyle::SP_MediaPause)},
        {"Stop", "Стоп", style()->standardIcon(QStyle::SP_MediaStop)},
        {"Next", "В конец", style()->standardIcon(QStyle::SP_MediaSkipForward)},
        {"Prev", "В начало", style()->standardIcon(QStyle::SP_MediaSkipBackward)},
        {"Step", "Кадр вперёд", style()->standardIcon(QStyle::SP_MediaSeekForward)},
        {"Back", "Кадр назад", style()->standardIcon(QStyle::SP_MediaSeekBackward)},
        {"Record", "Запись", design::recordPicture()},
        {"Eject", "Извлечь", design::ejectPicture()},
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

void PlayerBar::setPlayer(plat::MediaPlayer* player)
{
    if (m_player != player) {
        if (m_player) disconnect(m_player->backend(), nullptr, this, nullptr);
        m_player = player;
        if (m_player) {
            QMediaPlayer* backend = m_player->backend();
            connect(backend, &QMediaPlayer::playbackStateChanged, this, &PlayerBar::refresh);
            connect(backend, &QMediaPlayer::mediaStatusChanged, this, &PlayerBar::refresh);
            connect(m_player, &plat::MediaPlayer::failed, this, &PlayerBar::refresh);
        }
    }
    refresh();
}

void PlayerBar::refresh()
{
    QWidget* const focused = QApplication::focusWidget();
    QMediaPlayer* backend = m_player ? m_player->backend() : nullptr;
    const QMediaPlayer::MediaStatus status = backend ? backend->mediaStatus() : QMediaPlayer::NoMedia;
    const bool usable = backend && m_player->isOpen() && status != QMediaPlayer::NoMedia &&
                        status != QMediaPlayer::InvalidMedia;
    const QMediaPlayer::PlaybackState state = backend ? backend->playbackState() : QMediaPlayer::StoppedState;
    if (state == QMediaPlayer::StoppedState) m_stopped = true;
    const bool playing = state == QMediaPlayer::PlayingState;
    const bool paused = state == QMediaPlayer::PausedState && !m_stopped;

    m_buttons[Play]->setEnabled(usable && !playing);
    m_buttons[Pause]->setEnabled(usable && (playing || paused));
    m_buttons[Stop]->setEnabled(usable && (playing || paused));
    for (Button seek : {Next, Prev, Step, Back})
        m_buttons[seek]->setEnabled(usable);
    m_buttons[Record]->setEnabled(false);
    m_buttons[Eject]->setEnabled(false);

    // A button that turns itself off hands the keyboard to its counterpart, so Space goes
    // on working the player instead of whatever button the focus chain reaches next.
    for (auto [from, to] : {std::pair{Play, Pause}, std::pair{Pause, Play}, std::pair{Stop, Play}}) {
        if (focused == m_buttons[from] && !m_buttons[from]->isEnabled() && m_buttons[to]->isEnabled())
            m_buttons[to]->setFocus();
    }
}

qint64 PlayerBar::frameDuration() const
{
    const double rate = m_player->backend()->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
    return rate > 0 ? qMax<qint64>(1, qRound64(1000.0 / rate)) : 40;
}

void PlayerBar::press(Button which)
{
    if (!m_player || !m_buttons[which]->isEnabled()) return;
    QMediaPlayer* backend = m_player->backend();
    const bool playing = backend->playbackState() == QMediaPlayer::PlayingState;
    switch (which) {
    case Play:
        // Goes on from where the video stands; from the start after the end.
        m_stopped = false;
        backend->play();
        break;
    case Pause:
        // A second press goes on playing.
        m_stopped = false;
        if (playing)
            backend->pause();
        else
            backend->play();
        break;
    case Stop:
        // Stops where it is: Play goes on from here, not from the start.
        m_stopped = true;
        backend->pause();
        break;
    case Next:
        backend->setPosition(backend->duration());
        break;
    case Prev:
        backend->setPosition(0);
        break;
    case Step:
    case Back: {
        const qint64 step = which == Step ? frameDuration() : -frameDuration();
        const qint64 target =
            qBound<qint64>(0, backend->position() + step, qMax<qint64>(0, backend->duration()));
        m_stopped = false;
        backend->pause();
        backend->setPosition(target);
        break;
    }
    case Record:
    case Eject:
        break;
    }
    refresh();
}
