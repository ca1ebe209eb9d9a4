/*
 * Builds a throwaway book folder on disk and runs the page book's program inside it. The
 * constructor installs the message and end-of-program hooks and writes the two default files. A
 * test then adds or damages files before start() or startIn() switches the current directory and
 * creates the windows. The process-wide hooks and current directory are put back by the
 * destructor.
 */
#include "fixture.h"

#include "aviwriter.h"
#include "program.h"

#include "app/application.h"
#include "app/form.h"
#include "app/messages.h"
#include "web/archive/mhtwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

PageBookFixture::PageBookFixture()
{
    // The lambda captures this, so the hook must not outlive the fixture. Each box is answered
    // with Ok at once, which lets a test run on without a user.
    plat::setMessageHook([this](const plat::MessageRequest& r) {
        messages << r.text;
        return QMessageBox::Ok;
    });
    plat::setEndProgramHook([this] { ++endings; });
    writeRunPicture();
    writeArchive(QStringLiteral("Doc1.mht"), QStringLiteral("Начало"));
}

PageBookFixture::~PageBookFixture()
{
    // Without start() there is no saved directory to return to. The windows go first, while the
    // hooks still collect their messages, and the directory is left before m_dir deletes the
    // folder.
    if (m_program) {
        m_program.reset();
        QDir::setCurrent(m_previousDir);
    }
    plat::setMessageHook({});
    plat::setEndProgramHook({});
}

QString PageBookFixture::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void PageBookFixture::writeArchive(const QString& relative, const QString& heading, int pictureWidth)
{
    QImage image(pictureWidth, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const QString html = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>"
                                        "<img src=\"page.files/image001.jpg\"></body></html>")
                             .arg(heading);
    QDir().mkpath(QFileInfo(path(relative)).path());
    plat::writeMhtFile(
        path(relative),
        {{"text/html",
          "utf-8",
          "file:///C:/book/page.htm",
          {},
          html.toUtf8(),
          plat::MhtEncoding::QuotedPrintable},
         {"image/jpeg", {}, "file:///C:/book/page.files/image001.jpg", {}, jpeg, plat::MhtEncoding::Base64}});
}

void PageBookFixture::writeFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile f(path(relative));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void PageBookFixture::writeRunPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(path(QStringLiteral("run.bmp")), "BMP"));
}

void PageBookFixture::writeVideo(const QString& relative, int frames)
{
    QDir().mkpath(QFileInfo(path(relative)).path());
    demo::AviWriter avi(QSize(160, 120), 25);
    for (int i = 0; i < frames; ++i) {
        QImage frame(160, 120, QImage::Format_RGB32);
        // The hue moves 7 degrees a frame, so the default 50 frames run from 0 to 343 without
        // repeating a colour.
        frame.fill(QColor::fromHsv(i * 7 % 360, 200, 220));
        avi.addFrame(frame);
    }
    avi.save(path(relative));
}

void PageBookFixture::start()
{
    startIn(QString());
}

void PageBookFixture::startIn(const QString& relative)
{
    // Must be read before setCurrent(). A second run goes through restart(), which leaves this
    // value alone.
    m_previousDir = QDir::currentPath();
    QDir().mkpath(path(relative));
    QDir::setCurrent(relative.isEmpty() ? m_dir.path() : path(relative));
    m_program = std::make_unique<PageBookProgram>();
}

void PageBookFixture::restart()
{
    // The old windows are destroyed before new ones are built; assignment alone would have both
    // programs alive for a while. Collected messages and endings carry over.
    m_program.reset();
    m_program = std::make_unique<PageBookProgram>();
}
