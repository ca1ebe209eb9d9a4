// The video window as the student sees it: on a real X display, every button of the
// player bar is pressed in the orders people press them, and the picture on the screen
// is read back to tell which frame of the video it is. Each frame of the test video
// carries its number in coloured stripes, so a black or stale picture cannot pass.

#include "aviwriter.h"
#include "cataloguewindow.h"
#include "entryscreen.h"
#include "fixture.h"
#include "playerbar.h"
#include "program.h"
#include "videowindow.h"

#include "media/videoplayer.h"

#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr int Frames = 80; // 3.2 s at 25 frames a second
constexpr int Stripes = 7; // bits of the frame number, most significant on the left
constexpr int FrameRate = 25;

QColor stripeColour(bool bit)
{
    return bit ? QColor(230, 30, 30) : QColor(30, 30, 230);
}

void writeNumberedVideo(PageBookFixture& fx)
{
    const QString path = fx.path(QStringLiteral("Dizezudaver/Ruzudizedod.avi"));
    QDir().mkpath(QFileInfo(path).path());
    demo::AviWriter avi(QSize(160, 120), FrameRate);
    for (int i = 0; i < Frames; ++i) {
        QImage frame(160, 120, QImage::Format_RGB32);
        QPainter p(&frame);
        for (int s = 0; s < Stripes; ++s) {
            const bool bit = (i >> (Stripes - 1 - s)) & 1;
            p.fillRect(QRect(s * 160 / Stripes, 0, 160 / Stripes + 1, 120), stripeColour(bit));
        }
        p.end();
        avi.addFrame(frame, 95);
    }
    avi.save(path);
}

// The frame on the screen, or -1 when the surface shows no frame of the video (black,
// the window's background, or anything else). On a real display the picture is read back
// from the screen, as the student sees it; offscreen, from what the surface paints.
int frameOnScreen(const VideoWindow& video)
{
    QWidget* surface = video.videoSurface();
    if (!surface->isVisible()) return -1;
    QImage shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint origin = surface->mapTo(&video, QPoint(0, 0));
        shot = video.screen()
                   ->grabWindow(video.winId(), origin.x(), origin.y(), surface->width(), surface->height())
                   .toImage();
    } else {
        shot = surface->grab().toImage();
    }
    if (shot.isNull()) return -1;
    // The picture keeps its proportions inside the surface, centred.
    const QSize shown = QSize(160, 120).scaled(shot.size(), Qt::KeepAspectRatio);
    const QPoint corner((shot.width() - shown.width()) / 2, (shot.height() - shown.height()) / 2);
    int number = 0;
    for (int s = 0; s < Stripes; ++s) {
        const QColor c = shot.pixelColor(corner.x() + (2 * s + 1) * shown.width() / (2 * Stripes),
                                         corner.y() + shown.height() / 2);
        const bool red = c.red() > 150 && c.blue() < 100 && c.green() < 100;
        const bool blue = c.blue() > 150 && c.red() < 100 && c.green() < 100;
        if (!red && !blue) return -1;
        number = number * 2 + (red ? 1 : 0);
    }
    return number < Frames ? number : -1;
}

} // namespace

class VideoOnScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row presses buttons (and closes and opens the window, or waits for the end) in
    // an order people use, then checks the picture on the surface and the bar.
    void buttons_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("frame");       // -2: the video is seen playing on
        QTest::addColumn<QString>("enabled"); // Play Pause Stop Next Prev Step Back Record Eject

        const QString stopped = "100111100", paused = "111111100", playing = "011111100";
        const int last = Frames - 1, plays = -2;
        auto row = [](const char* name, const QString& steps, int frame, const QString& enabled) {
            QTest::newRow(name) << (steps.isEmpty() ? QStringList() : steps.split(' ')) << frame << enabled;
        };
        row("opened shows the first frame", "", 0, stopped);
        row("the end keeps the last frame", "Play end", last, stopped);
        row("Next shows the last frame", "Next", last, stopped);
        row("Next while playing holds the last frame", "Play playing Next", last, stopped);
        row("Play after Next starts again", "Next Play", plays, playing);
        row("Play after the end starts again", "Play end Play", plays, playing);
        row("Prev after the end shows the first frame", "Play end Prev", 0, stopped);
        row("Prev after Next shows the first frame", "Next Prev", 0, stopped);
        row("Prev from stopped shows the first frame", "Play playing Stop Prev", 0, stopped);
        row("Prev while playing plays on from the start", "Play playing Prev", plays, playing);
        row("Step Step Back", "Step Step Back", 1, paused);
        row("Back at the first frame stays", "Back", 0, paused);
        row("Step at the last frame stays", "Next Step", last, paused);
        row("Back from the end", "Play end Back", last - 1, paused);
        row("Back after Next", "Next Back Back", last - 2, paused);
        row("Step after Prev", "Play playing Prev Step", 1, paused);
        row("Stop then Play goes on", "Play playing Stop Play", plays, playing);
        row("reopened while playing shows the video", "Play playing reopen", plays, playing);
        row("reopened twice while playing", "Play reopen reopen", plays, playing);
        row("reopened while paused shows the frame", "Step Step Step reopen", 3, paused);
        row("reopened after the end shows the last frame", "Play end reopen", last, stopped);
        row("reopened after Next then Play", "Next reopen Play", plays, playing);
    }

    void buttons()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, frame);
        QFETCH(QString, enabled);

        PageBookFixture fx;
        writeNumberedVideo(fx);
        fx.start();
        EntryScreen& entry = fx.program().entryScreen();
        VideoWindow& video = fx.program().videoWindow();
        entry.enter();
        reopen(fx.program());
        QTRY_VERIFY_WITH_TIMEOUT(video.player()->isReady(), 15000);

        for (const QString& step : steps) {
            if (step == "end") {
                QTRY_VERIFY_WITH_TIMEOUT(video.player()->atEnd(), 15000);
            } else if (step == "playing") {
                // Some frames in, well before the end.
                QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(video) >= 3, 15000);
            } else if (step == "reopen") {
                video.close();
                QTRY_VERIFY(!video.isVisible());
                reopen(fx.program());
            } else {
                const auto button = PlayerBar::Button(buttonNames().indexOf(step));
                QVERIFY2(video.playerBar()->button(button)->isEnabled(), qPrintable(step));
                QTest::mouseClick(video.playerBar()->button(button), Qt::LeftButton);
            }
        }

        if (frame == -2) {
            // Playing on: a frame of the video shows, then a later one.
            int seen = -1;
            QTRY_VERIFY_WITH_TIMEOUT((seen = frameOnScreen(video)) >= 0, 15000);
            if (seen < Frames - 1) QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(video) > seen, 15000);
            QCOMPARE(enabledButtons(video), enabled);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(video), frame, 15000);
            QCOMPARE(video.player()->frameIndex(), frame);
            QVERIFY(!video.player()->isPlaying());
            QCOMPARE(enabledButtons(video), enabled);
        }
        QVERIFY(fx.messages.isEmpty());
    }

private:
    static QStringList buttonNames()
    {
        return {"Play", "Pause", "Stop", "Next", "Prev", "Step", "Back", "Record", "Eject"};
    }

    static QString enabledButtons(const VideoWindow& video)
    {
        QString bits;
        for (int i = 0; i < PlayerBar::ButtonCount; ++i)
            bits += video.playerBar()->button(PlayerBar::Button(i))->isEnabled() ? '1' : '0';
        return bits;
    }

    // As the student does it: «Видео» in the menu.
    static void reopen(PageBookProgram& program)
    {
        program.catalogueWindow().menuItem("video")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&program.videoWindow()));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform the other tests use has no screen to read back.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    plat::prepareWebEngine();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!plat::loadWebEngine()) qFatal("%s", qPrintable(plat::webEngineError()));
    webtest::useOwnSettings();
    VideoOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videoscreen.moc"
