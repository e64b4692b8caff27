#include "StartupFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>
#include <sched.h>

#include <cstddef>

TStartupFonts::TStartupFonts() {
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

void TStartupFonts::Finish() {
    Tell(kGiveUp);
    if (started_)
        pthread_join(thread_, nullptr);
    started_ = false;
}

void* TStartupFonts::Read(void* self) {
    FcInit();
    auto& step = static_cast<TStartupFonts*>(self)->step_;
    step.wait(kWait);
    if (step.load() == kGoOn) {
        static_cast<void>(QFontDatabase::families());
        static_cast<void>(QFontMetrics(QGuiApplication::font()).height());
    }
    return nullptr;
}

void TStartupFonts::Tell(Step step) {
    Step waiting = kWait;
    if (step_.compare_exchange_strong(waiting, step))
        step_.notify_one();
}
