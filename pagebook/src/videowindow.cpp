#include "videowindow.h"

#include "designpictures.h"
#include "app/placement.h"
#include "playerbar.h"
#include "videofile.h"

#include "app/error.h"
#include "media/videoplayer.h"

#include <QDir>

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : plat::Form(parent), m_player(new plat::VideoPlayer(this))
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Видеоматериал"));
    setWindowIcon(design::windowIcon(design::WindowIcon::Video));
    setFixedSize(721, 486);

    Panel1 = new plat::VideoSurface(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 721, 457);
    Panel1->setAccessibleName(QStringLiteral("Видео"));
    m_player->setSurface(Panel1);

    MediaPlayer1 = new PlayerBar(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1->setGeometry(0, 456, 721, 30);
    MediaPlayer1->setAccessibleName(QStringLiteral("Проигрыватель"));
    MediaPlayer1->setPlayer(m_player);

    plat::placeCentredOnScreen(this);
}

void TForm6::FormCreate()
{
    const QString folder = QDir::currentPath();
    const QString path = videofile::locate(videofile::removableMediaRoots(), folder);
    if (path.isEmpty())
        throw plat::Error(
            QStringLiteral("Не найден видеофайл %1: папки Dizezudaver с файлом Ruzudizedod.avi "
                           "нет ни на съёмных носителях, ни в папке программы %2")
                .arg(QString::fromLatin1(videofile::DesignedPath), QDir::toNativeSeparators(folder)));
    m_player->open(path);
    MediaPlayer1->refresh();
}
