#pragma once

#include <pthread.h>

#include <atomic>

// The window is sized by its text, and before it can measure any, fontconfig reads the system's
// font settings and Qt its list of fonts and the window font: most of the start-up's own work.
// A thread does it beside Qt's own start and the making of the controls; both are kept for the
// whole program, so the window finds them read. Without the thread Qt reads them itself.
class TStartupFonts {
  public:
    TStartupFonts();
    ~TStartupFonts() { Finish(); }
    TStartupFonts(const TStartupFonts&) = delete;
    TStartupFonts& operator=(const TStartupFonts&) = delete;

    // The application exists: Qt's fonts may be read.
    void ApplicationMade() { Tell(kGoOn); }
    // Waits for the thread. Qt's fonts are read only while the application exists: where it was
    // never made, the thread is told to leave them.
    void Finish();

  private:
    enum Step { kWait, kGoOn, kGiveUp };

    static void* Read(void* self);
    // The first word counts.
    void Tell(Step step);

    std::atomic<Step> step_{kWait};
    pthread_t thread_{};
    bool started_ = false;
};
