#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/webtestmain.h"

#include <memory>

class PageBookProgram;

// A book folder for one test, holding "run.bmp" and the start page "Doc1.mht" from the
// start; pages and the video are written on demand. start() creates the program, and so
// its windows, with that folder as the current directory. Messages the program would show
// in boxes are collected instead, and the end of the run is recorded.
class PageBookFixture
{
public:
    PageBookFixture();
    ~PageBookFixture();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;

    // A web archive whose page has the heading and one picture of the given width.
    void writeArchive(const QString& relative, const QString& heading, int pictureWidth = 64);
    void writeFile(const QString& relative, const QByteArray& bytes);
    void writeRunPicture(QSize size = QSize(529, 337));
    // A short video (MJPEG AVI) at Dizezudaver/Ruzudizedod.avi, or under `relative`.
    void writeVideo(const QString& relative = QStringLiteral("Dizezudaver/Ruzudizedod.avi"), int frames = 50);

    // Creates the program with the current directory set to the book folder.
    void start();
    // Makes `relative` (a sub-folder) the current directory while the windows are created,
    // as when the program is started from another folder.
    void startIn(const QString& relative);
    // Ends the program and starts it again in the same folder, as the next run would.
    void restart();
    // The program made by start(); its windows stay hidden until a test shows them.
    PageBookProgram& program() const { return *m_program; }

    QStringList messages; // texts of the boxes the program showed, in order
    int endings = 0;      // how often the program asked to end

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<PageBookProgram> m_program;
};
