#pragma once

#include <memory>

class AboutWindow;
class CatalogueWindow;
class EntryScreen;
class PictureWindow;
class VideoWindow;

// The page book's windows, created in their fixed order, connected to one another and
// owned for the whole run.
class PageBookProgram
{
public:
    // How the windows are made: all at once, or the entry screen alone and the others once
    // it is on screen (the program's own start: its first window waits for nothing else).
    enum class Creation { AllAtOnce, EntryScreenFirst };

    // Creates every window once, hidden: the entry screen first (the application's main
    // window), then the catalogue window, which opens the start page, the picture window,
    // which loads "run.bmp", the about window and, in the full edition, the video window,
    // which opens the video. A failing creation step is reported and start-up goes on.
    // With EntryScreenFirst the windows after the entry screen are made by start(), once
    // the entry screen is shown, or at once when the entry screen leads on before then.
    explicit PageBookProgram(Creation creation = Creation::AllAtOnce);
    // Frees the windows in reverse order (tests run several programs in one process); the
    // video is closed.
    ~PageBookProgram();
    PageBookProgram(const PageBookProgram&) = delete;
    PageBookProgram& operator=(const PageBookProgram&) = delete;

    // Shows the entry screen.
    void start();

    EntryScreen& entryScreen() const { return *m_entryScreen; }
    CatalogueWindow& catalogueWindow() const { return *m_catalogueWindow; }
    PictureWindow& pictureWindow() const { return *m_pictureWindow; }
    AboutWindow& aboutWindow() const { return *m_aboutWindow; }
#ifndef PAGEBOOK_SHORT_EDITION
    VideoWindow& videoWindow() const { return *m_videoWindow; }
#endif

private:
    void createOtherWindows();

    std::unique_ptr<EntryScreen> m_entryScreen;
    std::unique_ptr<CatalogueWindow> m_catalogueWindow;
    std::unique_ptr<PictureWindow> m_pictureWindow;
    std::unique_ptr<AboutWindow> m_aboutWindow;
#ifndef PAGEBOOK_SHORT_EDITION
    std::unique_ptr<VideoWindow> m_videoWindow;
#endif
};
