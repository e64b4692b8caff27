#include "StartupFonts.h"
#include "Unit1.h"
#include "installer/platform/Files.h"

#include <QApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// The platforms Qt is to try in turn, or empty where its own choice stands. A player's
// QT_QPA_PLATFORM is tried first; where an X display is given, X11 follows it, so that a
// platform that cannot start here (Wayland without its server, a misspelt name) does not end
// Tamarvell. Handed to Qt as an argument, not through the environment, which the games that
// Launch starts inherit.
QByteArray PlatformList() {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (asked.isEmpty()) {
#ifdef TAMARVELL_PREFER_X11
        // The portable folder's Qt tries X11 first, where the window can place itself, then
        // Wayland (first only where there is no X display).
        return x11 ? "xcb;wayland" : "wayland;xcb";
#else
        return {};
#endif
    }
    if (!x11)
        return {};
    // Qt's form: platforms parted by ';', each name before its ':' options.
    for (const QByteArray& entry : asked.split(';')) {
        if (entry.split(':').front().trimmed().toLower() == "xcb")
            return {};
    }
    return asked + ";xcb";
}

// Qt's messages while it starts its platform are held until one has started: where none can,
// Qt ends in an abort after its own account, which here gives way to one sentence for the
// player and exit status 1.
class TPlatformStart {
  public:
    TPlatformStart() { previous_ = qInstallMessageHandler(Hold); }
    TPlatformStart(const TPlatformStart&) = delete;
    TPlatformStart& operator=(const TPlatformStart&) = delete;

    // Qt's messages go on as they came, and from now on as Qt sends them.
    void Started() {
        std::vector<THeld> held;
        {
            const std::lock_guard lock(mutex_);
            if (!holding_)
                return;
            holding_ = false;
            held.swap(held_);
        }
        qInstallMessageHandler(previous_);
        for (const THeld& message : held) {
            const QMessageLogContext context(Text(message.file), message.line,
                                             Text(message.function), Text(message.category));
            Pass(message.type, context, message.text);
        }
    }

  private:
    // A context's texts, kept beyond the call; Qt tells an absent one from an empty one.
    struct THeld {
        QtMsgType type;
        std::optional<std::string> file, function, category;
        int line;
        QString text;
    };
    static const char* Text(const std::optional<std::string>& text) {
        return text ? text->c_str() : nullptr;
    }

    static void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (previous_)
            previous_(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Qt names its platform once one has started: before, a fatal message is the last
        // platform's failure.
        if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
            std::fprintf(stderr, "%s\n", NoPlatform().c_str());
            std::_Exit(1);
        }
        {
            const std::lock_guard lock(mutex_);
            if (holding_ && type != QtFatalMsg) {
                const auto copy = [](const char* from) {
                    return from ? std::optional<std::string>(from) : std::nullopt;
                };
                held_.push_back({type, copy(context.file), copy(context.function),
                                 copy(context.category), context.line, text});
                return;
            }
        }
        Pass(type, context, text);
    }

    static std::string NoPlatform() {
        const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
        if (asked.isEmpty())
            return "Tamarvell cannot open its window: neither an X11 nor a Wayland display "
                   "answered; start Tamarvell from your desktop's menu, or from a terminal "
                   "inside your desktop.";
        return "Tamarvell cannot open its window: QT_QPA_PLATFORM is set to \"" +
               asked.toStdString() +
               "\", a platform that cannot start on this desktop; unset QT_QPA_PLATFORM, or "
               "set it to one this desktop has (xcb for X11, wayland for Wayland).";
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline std::mutex mutex_;
    static inline bool holding_ = true;
    static inline std::vector<THeld> held_;
};

} // namespace

int main(int, char** argv) {
    // Tamarvell takes no command-line arguments, not even Qt's own.
    int argc = 1;
    QByteArray platforms = PlatformList();
    char platformOption[] = "-platform";
    char* arguments[] = {argv[0], platformOption, platforms.data(), nullptr};
    if (!platforms.isEmpty()) {
        argc = 3;
        argv = arguments;
    }
    // A file size limit then fails the write ("Disk full") instead of killing Tamarvell.
    installer::platform::IgnoreFileSizeSignal();
    TStartupFonts fonts;
    TPlatformStart platformStart;
    QApplication application(argc, argv);
    platformStart.Started();
    if (!platforms.isEmpty() && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        QGuiApplication::platformName() == "xcb")
        std::fprintf(stderr,
                     "Tamarvell: QT_QPA_PLATFORM is set to \"%s\", a platform that cannot start "
                     "on this desktop; the window opens on X11 instead.\n",
                     qgetenv("QT_QPA_PLATFORM").constData());
    fonts.ApplicationMade();
    TForm1 Form1;
    fonts.Finish();
    Form1.show();
    // The window goes to the X server now, not after the work that showing it queued.
    // Offscreen beside an X display answers for X11 too, with no connection of its own.
    if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
        x11 && x11->connection())
        xcb_flush(x11->connection());
    return application.exec();
}
