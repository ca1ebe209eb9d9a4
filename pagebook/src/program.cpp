/*
 * Creates the windows and joins them by signals: the entry screen leads to the catalogue window,
 * whose requests show the entry screen, the about window or the video window. createOtherWindows
 * can be reached from the constructor, from start() and from the entered signal, and whichever
 * comes first does the work.
 */
#include "program.h"

#include "aboutwindow.h"
#include "cataloguewindow.h"
#include "entryscreen.h"
#include "picturewindow.h"
#ifndef PAGEBOOK_SHORT_EDITION
#include "videowindow.h"
#endif

#include "app/guard.h"
#include "app/startup.h"

PageBookProgram::PageBookProgram(Creation creation)
{
    plat::Form::resetActiveForm();
    m_entryScreen = std::make_unique<EntryScreen>();
    QObject::connect(m_entryScreen.get(), &EntryScreen::entered, m_entryScreen.get(), [this] {
        // The entry screen may be left before the deferred creation has run, so the catalogue
        // window is made here before it is used.
        createOtherWindows();
        m_catalogueWindow->showActive();
    });
    if (creation == Creation::AllAtOnce) createOtherWindows();
}

void PageBookProgram::createOtherWindows()
{
    // The catalogue window's pointer marks that creation has begun, so a second call makes nothing
    // twice.
    if (m_catalogueWindow) return;
    m_catalogueWindow = std::make_unique<CatalogueWindow>();
    QObject::connect(m_catalogueWindow.get(), &CatalogueWindow::entryScreenRequested, m_entryScreen.get(),
                     &EntryScreen::showActive);
    // Each loading step has its own guard, so a missing start page does not keep the later windows
    // from being made.
    plat::guarded([this] { m_catalogueWindow->openStartPage(); });

    m_pictureWindow = std::make_unique<PictureWindow>();
    plat::guarded([this] { m_pictureWindow->loadPicture(); });

    m_aboutWindow = std::make_unique<AboutWindow>();
    QObject::connect(m_catalogueWindow.get(), &CatalogueWindow::aboutWindowRequested, m_aboutWindow.get(),
                     &AboutWindow::showActive);

#ifndef PAGEBOOK_SHORT_EDITION
    m_videoWindow = std::make_unique<VideoWindow>();
    QObject::connect(m_catalogueWindow.get(), &CatalogueWindow::videoWindowRequested, m_videoWindow.get(),
                     &VideoWindow::showActive);
    plat::guarded([this] { m_videoWindow->openVideo(); });
#endif
}

PageBookProgram::~PageBookProgram()
{
#ifndef PAGEBOOK_SHORT_EDITION
    m_videoWindow.reset();
#endif
    m_aboutWindow.reset();
    m_pictureWindow.reset();
    m_catalogueWindow.reset();
    m_entryScreen.reset();
}

void PageBookProgram::start()
{
    m_entryScreen->showActive();
    plat::whenWindowsShown(m_entryScreen.get(), [this] { createOtherWindows(); });
}
