#include "Unit1.h"
#include "installer/platform/Files.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstddef>

namespace {

// The window is sized by its text, and before it can measure any, fontconfig reads the system's
// font settings and Qt its list of fonts and the window font: most of the start-up's own work.
// A thread does it beside Qt's own start and the making of the controls; both are kept for the
// whole program, so the window finds them read. Without the thread Qt reads them itself.
class TStartupFonts {
  public:
    TStartupFonts() {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return;
        // Linux tends to start a thread on its parent's processor, where the two would take
        // turns instead of running side by side; with one processor it goes where it may.
        cpu_set_t others;
        CPU_ZERO(&others);
        const int current = sched_getcpu();
        if (current >= 0 && sched_getaffinity(0, sizeof others, &others) == 0) {
            CPU_CLR(static_cast<std::size_t>(current), &others);
            if (CPU_COUNT(&others) > 0)
                pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
        }
        started_ = pthread_create(&thread_, &attributes, Read, this) == 0;
        pthread_attr_destroy(&attributes);
    }
    ~TStartupFonts() { Finish(); }
    TStartupFonts(const TStartupFonts&) = delete;
    TStartupFonts& operator=(const TStartupFonts&) = delete;

    // The application exists: Qt's fonts may be read.
    void ApplicationMade() { Tell(kGoOn); }
    // Waits for the thread. Qt's fonts are read only while the application exists: where it was
    // never made, the thread is told to leave them.
    void Finish() {
        Tell(kGiveUp);
        if (started_)
            pthread_join(thread_, nullptr);
        started_ = false;
    }

  private:
    enum Step { kWait, kGoOn, kGiveUp };

    static void* Read(void* self) {
        FcInit();
        auto& step = static_cast<TStartupFonts*>(self)->step_;
        step.wait(kWait);
        if (step.load() == kGoOn) {
            static_cast<void>(QFontDatabase::families());
            static_cast<void>(QFontMetrics(QGuiApplication::font()).height());
        }
        return nullptr;
    }

    // The first word counts.
    void Tell(Step step) {
        Step waiting = kWait;
        if (step_.compare_exchange_strong(waiting, step))
            step_.notify_one();
    }

    std::atomic<Step> step_{kWait};
    pthread_t thread_{};
    bool started_ = false;
};

} // namespace

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
#ifdef TAMARVELL_PREFER_X11
    // The portable folder's Qt tries X11 first, where the window can place itself, then
    // Wayland (first only where there is no X display); a player's QT_QPA_PLATFORM wins.
    // Handed to Qt as an argument, not through the environment, which the games that Launch
    // starts inherit.
    char platformOption[] = "-platform";
    char x11First[] = "xcb;wayland";
    char waylandFirst[] = "wayland;xcb";
    char* arguments[] = {argv[0], platformOption,
                         qEnvironmentVariableIsEmpty("DISPLAY") ? waylandFirst : x11First, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        argc = 3;
        argv = arguments;
    }
#endif
    // A file size limit then fails the write ("Disk full") instead of killing Tamarvell.
    installer::platform::IgnoreFileSizeSignal();
    TStartupFonts fonts;
    QApplication application(argc, argv);
    fonts.ApplicationMade();
    TForm1 Form1;
    fonts.Finish();
    Form1.show();
    // The window goes to the X server now, not after the work that showing it queued.
    if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    return application.exec();
}
