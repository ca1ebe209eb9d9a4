/*
 * Lays out the video surface and the player bar around one player and opens the video as a
 * separate step. The constructor connects all three, so the window is complete even if openVideo
 * then throws. With no file opened, the bar keeps its buttons off.
 */
#include "videowindow.h"

#include "designpictures.h"
#include "playerbar.h"
#include "videofile.h"

#include "app/error.h"
#include "app/placement.h"
#include "media/videoplayer.h"

#include <QDir>

VideoWindow::VideoWindow(QWidget* parent) : plat::Form(parent), m_player(new plat::VideoPlayer(this))
{
    setObjectName(QStringLiteral("videoWindow"));
    setWindowTitle(QStringLiteral("Видеоматериал"));
    setWindowIcon(design::windowIcon(design::WindowIcon::Video));
    setFixedSize(721, 486);

    m_videoSurface = new plat::VideoSurface(this);
    m_videoSurface->setObjectName(QStringLiteral("videoSurface"));
    m_videoSurface->setGeometry(0, 0, 721, 457);
    m_videoSurface->setAccessibleName(QStringLiteral("Видео"));
    m_player->setSurface(m_videoSurface);

    m_playerBar = new PlayerBar(this);
    m_playerBar->setObjectName(QStringLiteral("playerBar"));
    // The bar begins on the surface's last row, 456, and ends at the window's height: 456 + 30 =
    // 486.
    m_playerBar->setGeometry(0, 456, 721, 30);
    m_playerBar->setAccessibleName(QStringLiteral("Проигрыватель"));
    m_playerBar->setPlayer(m_player);

    plat::placeCentredOnScreen(this);
}

void VideoWindow::openVideo()
{
    // The current directory serves as the program folder, both for the search and in the error
    // text.
    const QString folder = QDir::currentPath();
    const QString path = videofile::locate(videofile::removableMediaRoots(), folder);
    if (path.isEmpty())
        throw plat::Error(
            QStringLiteral("Не найден видеофайл %1: папки Dizezudaver с файлом Ruzudizedod.avi "
                           "нет ни на съёмных носителях, ни в папке программы %2")
                .arg(QString::fromLatin1(videofile::DesignedPath), QDir::toNativeSeparators(folder)));
    m_player->open(path);
    // Reached only when open has not thrown; it brings the buttons in line with the opened file.
    m_playerBar->refresh();
}
