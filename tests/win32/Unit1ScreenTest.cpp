// The real window as the X server shows it and as a player's keys reach it, under Wine and
// Xvfb: the bars seen at 50 and full, the drop-down's edits through real keyboard input, and the
// banner's place at 96 and 144 dpi. Each test has the screen and the keyboard to itself.

#include "FakeHoldClock.h"
#include "ProgressBarAdapter.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "resource.h"

#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/WideText.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;
using tamarvell::test::Filler;
using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

// The X server's picture of one part of the screen, in screen coordinates.
struct Picture {
    RECT area{};
    std::string rgb; // 3 bytes a pixel, rows from the top

    COLORREF At(int x, int y) const {
        const std::size_t at = 3 * (static_cast<std::size_t>(y - area.top) *
                                        static_cast<std::size_t>(area.right - area.left) +
                                    static_cast<std::size_t>(x - area.left));
        return RGB(static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                   static_cast<unsigned char>(rgb[at + 2]));
    }
};

// The Unix name of a file that Wine keeps at a Windows path.
std::string UnixNameOf(const fs::path& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        throw std::runtime_error("not under Wine: no wine_get_unix_file_name");
    char* name = unixName(path.wstring().c_str());
    if (!name)
        throw std::runtime_error("no Unix name for " + path.string());
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

// A picture that ImageMagick's import takes from the Linux side, as the player's screen shows
// it. Wine starts Unix programs but cannot wait for them: the picture is read once its file has
// its full size.
struct PendingPicture {
    RECT area;
    fs::path file;
    std::string header;
};

PendingPicture StartPicture(const RECT& area, const fs::path& folder) {
    static std::atomic<int> count{0};
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    PendingPicture pending{area, folder / ("capture-" + std::to_string(++count) + ".ppm"),
                           "P6\n" + std::to_string(width) + " " + std::to_string(height) +
                               "\n255\n"};
    // ImageMagick 7's import is magick, which picks its tool from the name it is started under:
    // Wine runs the application's file with the command line's first word as that name.
    std::string command = "import -silent -window root -crop " + std::to_string(width) + "x" +
                          std::to_string(height) + "+" + std::to_string(area.left) + "+" +
                          std::to_string(area.top) +
                          " +repage -depth 8 ppm:" + UnixNameOf(pending.file);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA("Z:\\usr\\bin\\import", command.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &process))
        throw std::runtime_error("import did not start (error " + std::to_string(::GetLastError()) +
                                 ")");
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return pending;
}

Picture Collect(const PendingPicture& pending) {
    const RECT& area = pending.area;
    const auto width = static_cast<std::uintmax_t>(area.right - area.left);
    const auto height = static_cast<std::uintmax_t>(area.bottom - area.top);
    const std::uintmax_t size = pending.header.size() + 3u * width * height;
    std::error_code error;
    for (int wait = 0; fs::file_size(pending.file, error) != size || error; ++wait) {
        if (wait == 2000)
            throw std::runtime_error("no picture of the screen came from import");
        ::Sleep(5);
    }
    const std::string bytes = ReadBytes(pending.file);
    fs::remove(pending.file, error);
    if (bytes.compare(0, pending.header.size(), pending.header) != 0)
        throw std::runtime_error("import wrote another picture than asked");
    return {area, bytes.substr(pending.header.size())};
}

Picture Capture(const RECT& area, const fs::path& folder) {
    return Collect(StartPicture(area, folder));
}

RECT ScreenRectOf(HWND window) {
    RECT rect;
    ::GetClientRect(window, &rect);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT Union(const RECT& a, const RECT& b) {
    RECT both;
    ::UnionRect(&both, &a, &b);
    return both;
}

// How far a bar's fill reaches along its middle row on the screen: 0 (none) to 1 (full).
double FillOf(const Picture& picture, const RECT& bar) {
    const COLORREF fill = ::GetSysColor(COLOR_HIGHLIGHT);
    const int row = (bar.top + bar.bottom) / 2;
    int reach = 0;
    for (int x = bar.left; x < bar.right; ++x) {
        if (picture.At(x, row) == fill)
            reach = x - bar.left + 1;
    }
    return static_cast<double>(reach) / (bar.right - bar.left);
}

enum class Seen { Empty, Half, Full, Other };

Seen SeenAs(double fill) {
    if (fill == 0)
        return Seen::Empty;
    if (fill >= 0.9)
        return Seen::Full;
    if (fill >= 0.35 && fill <= 0.7)
        return Seen::Half;
    return Seen::Other;
}

const char* NameOf(Seen seen) {
    switch (seen) {
    case Seen::Empty:
        return "empty";
    case Seen::Half:
        return "half";
    case Seen::Full:
        return "full";
    case Seen::Other:
        break;
    }
    return "other";
}

// The program's own message loop (main.cpp), run until the queue stays empty for a while.
void Pump(HWND window) {
    for (int quiet = 0; quiet < 3;) {
        MSG message;
        bool any = false;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (window && ::IsDialogMessageW(window, &message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        quiet = any ? 0 : quiet + 1;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// One key as the keyboard gives it, with a modifier held around it.
struct Stroke {
    WORD key;
    WORD modifier = 0;
};

bool Extended(WORD key) {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_INSERT:
        return true;
    }
    return false;
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (Extended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Through the system's input queue into the focused window, one stroke after the other.
void Press(HWND window, const std::vector<Stroke>& strokes) {
    for (const Stroke& stroke : strokes) {
        std::vector<INPUT> inputs;
        if (stroke.modifier)
            inputs.push_back(KeyInput(stroke.modifier, false));
        inputs.push_back(KeyInput(stroke.key, false));
        inputs.push_back(KeyInput(stroke.key, true));
        if (stroke.modifier)
            inputs.push_back(KeyInput(stroke.modifier, true));
        const auto sent = ::SendInput(inputs.size(), inputs.data(), sizeof(INPUT));
        if (sent != inputs.size())
            throw std::runtime_error("SendInput refused the keys");
        Pump(window);
    }
}

void SetClipboardText(HWND owner, const std::string& text) {
    if (!::OpenClipboard(owner))
        throw std::runtime_error("no clipboard");
    ::EmptyClipboard();
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_TEXT, memory);
    ::CloseClipboard();
}

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!::OpenClipboard(owner))
        return text;
    if (const HANDLE data = ::GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

std::string TextOf(HWND window) {
    char text[1024] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

class Unit1Screen : public tamarvell::test::WindowFixture {
  protected:
    void TearDown() override {
        form.reset();
        Pump(nullptr);
        WindowFixture::TearDown();
    }

    // The window with this map list, after Browse, in the foreground with the keyboard in C1.
    void OpenAndBrowse(const std::string& list) {
        form.reset();
        Pump(nullptr);
        WriteList(list);
        Open();
        Browse(Game());
        ::SetForegroundWindow(form->Handle());
        // Into the drop-down as a player goes there: Tab from the control before it, which
        // highlights the whole field.
        ::SetFocus(Control(IDC_L));
        Press(form->Handle(), {{VK_TAB}});
    }
};

constexpr const char* kList = "cor#kas#Kashyyyk#mos eisley#";

// Paused right after each new position has been put on the screen, the X server shows it.
TEST_F(Unit1Screen, TheBarsAreSeenHalfThenFullThenEmpty) {
    OpenAndBrowse(kList);
    const RECT make = ScreenRectOf(Control(IDC_PB));
    const RECT restore = ScreenRectOf(Control(IDC_PB1));
    struct Sight {
        HWND bar;
        int position;
        Seen make, restore;
    };
    std::vector<Sight> sights;
    const auto barShownAnswer = ui::win32::BarShownSeam().Answer([&](HWND bar) {
        const Picture picture = Capture(Union(make, restore), root);
        sights.push_back({bar, static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0)),
                          SeenAs(FillOf(picture, make)), SeenAs(FillOf(picture, restore))});
    });
    ::SendMessageA(Control(IDC_B1), BM_CLICK, 0, 0);
    ::SendMessageA(Control(IDC_BUTTON2), BM_CLICK, 0, 0);
    ASSERT_TRUE(errors.empty()) << errors[0].text;

    const HWND PB = Control(IDC_PB), PB1 = Control(IDC_PB1);
    const Sight expected[] = {
        {PB, 50, Seen::Half, Seen::Empty},   {PB, 100, Seen::Full, Seen::Empty},
        {PB, 0, Seen::Empty, Seen::Empty},   {PB1, 50, Seen::Empty, Seen::Half},
        {PB1, 100, Seen::Empty, Seen::Full}, {PB1, 0, Seen::Empty, Seen::Empty},
    };
    ASSERT_EQ(sights.size(), std::size(expected));
    int half = 0, full = 0;
    for (std::size_t i = 0; i < sights.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sights[i].bar, expected[i].bar);
        EXPECT_EQ(sights[i].position, expected[i].position);
        EXPECT_STREQ(NameOf(sights[i].make), NameOf(expected[i].make));
        EXPECT_STREQ(NameOf(sights[i].restore), NameOf(expected[i].restore));
        for (Seen seen : {sights[i].make, sights[i].restore}) {
            half += seen == Seen::Half;
            full += seen == Seen::Full;
        }
    }
    std::printf("paused captures: %zu, half %d, full %d\n", sights.size(), half, full);
}

// With the hold's clock standing still, each click waits out its whole hold while the X server
// shows its bar full, and the bar is seen empty once the click is over.
TEST_F(Unit1Screen, TheFullBarIsOnTheScreenThroughItsWholeHold) {
    OpenAndBrowse(kList);
    const RECT make = ScreenRectOf(Control(IDC_PB));
    const RECT restore = ScreenRectOf(Control(IDC_PB1));
    const auto look = [&] {
        const Picture picture = Capture(Union(make, restore), root);
        return std::make_pair(std::string(NameOf(SeenAs(FillOf(picture, make)))),
                              std::string(NameOf(SeenAs(FillOf(picture, restore)))));
    };
    tamarvell::test::TFakeHoldClock clock;
    const ui::TScopedHoldClock useClock(clock);
    std::vector<std::pair<std::string, std::string>> duringHolds, afterClicks;
    clock.during = [&] { duringHolds.push_back(look()); };
    for (const int button : {IDC_B1, IDC_BUTTON2}) {
        ::SendMessageA(Control(button), BM_CLICK, 0, 0);
        afterClicks.push_back(look());
    }
    ASSERT_TRUE(errors.empty()) << errors[0].text;

    using Sight = std::pair<std::string, std::string>; // Make's bar, Restore's
    EXPECT_EQ(clock.waits, (std::vector<std::chrono::milliseconds>(2, ui::kFullBarHold)));
    EXPECT_EQ(duringHolds, (std::vector<Sight>{{"full", "empty"}, {"empty", "full"}}));
    EXPECT_EQ(afterClicks, (std::vector<Sight>(2, {"empty", "empty"})));
}

// Without any pause, pictures taken every 40 ms while Make and Restore run show each bar full:
// Make's bar is full only inside Make's click, Restore's inside Restore's.
TEST_F(Unit1Screen, TheFullBarsAreSeenWhileTheClicksRun) {
    OpenAndBrowse(kList);
    const RECT make = ScreenRectOf(Control(IDC_PB));
    const RECT restore = ScreenRectOf(Control(IDC_PB1));
    std::vector<PendingPicture> pending;
    std::atomic<bool> stop{false};
    std::string failure;
    std::thread camera([&] {
        try {
            while (!stop) {
                pending.push_back(StartPicture(Union(make, restore), root));
                ::Sleep(40);
            }
        } catch (const std::exception& error) {
            failure = error.what();
        }
    });
    ::Sleep(200);
    ::SendMessageA(Control(IDC_B1), BM_CLICK, 0, 0);
    ::SendMessageA(Control(IDC_BUTTON2), BM_CLICK, 0, 0);
    Pump(form->Handle());
    ::Sleep(200);
    stop = true;
    camera.join();
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(errors.empty()) << errors[0].text;

    int seen[2][4] = {}; // bar, what it showed
    for (const PendingPicture& one : pending) {
        const Picture picture = Collect(one);
        ++seen[0][static_cast<int>(SeenAs(FillOf(picture, make)))];
        ++seen[1][static_cast<int>(SeenAs(FillOf(picture, restore)))];
    }
    const auto full = static_cast<int>(Seen::Full), half = static_cast<int>(Seen::Half);
    std::printf("captures: %zu; PB full %d, half %d; PB1 full %d, half %d\n", pending.size(),
                seen[0][full], seen[0][half], seen[1][full], seen[1][half]);
    EXPECT_GT(seen[0][full], 0);
    EXPECT_GT(seen[1][full], 0);
}

// Keys as a player presses them, each followed by its key up, into the focused drop-down:
// whatever edits the field ends with an entry selected and exactly its text shown.
TEST_F(Unit1Screen, TheDropDownEndsOnAnEntryAfterEveryEditingKey) {
    const Stroke down{VK_DOWN}, up{VK_UP}, end{VK_END}, home{VK_HOME}, back{VK_BACK},
        del{VK_DELETE}, f4{VK_F4}, cut{'X', VK_CONTROL}, paste{'V', VK_CONTROL};
    const auto typed = [](const char* letters) {
        std::vector<Stroke> strokes;
        for (const char* at = letters; *at; ++at)
            strokes.push_back({static_cast<WORD>(std::toupper(static_cast<unsigned char>(*at)))});
        return strokes;
    };
    const auto join = [](std::vector<Stroke> a, const std::vector<Stroke>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        const char* list;
        std::vector<Stroke> keys;
        int selected;
        const char* shows;
        const char* clipboardBefore = nullptr;
        const char* clipboardAfter = nullptr;
        bool listOpen = false; // the opened list is still open afterwards
    } cases[] = {
        {"Down alone moves to the next entry", kList, {down}, 1, "kas"},
        {"Down, End, Backspace", kList, {down, end, back}, 0, "cor"},
        {"Down twice, Up, End, Backspace", kList, {down, down, up, end, back}, 0, "cor"},
        {"Down, Backspace over the highlighted entry", kList, {down, back}, 0, "cor"},
        {"Down, Home, Backspace before the text", kList, {down, home, back}, 0, "cor"},
        {"typed k, Backspace over the completion", kList, join(typed("k"), {back}), 0, "cor"},
        {"typed kash, End, Backspace", kList, join(typed("kash"), {end, back}), 0, "cor"},
        {"typed kas alone keeps its entry", kList, typed("kas"), 1, "kas"},
        {"opened list, Down, Backspace", kList, {f4, down, back}, 0, "cor", nullptr, nullptr, true},
        {"opened list, Down twice, Backspace, closed", kList, {f4, down, down, back, f4}, 0, "cor"},
        {"Down, Home, Delete", kList, {down, home, del}, 0, "cor"},
        {"Down, Ctrl+X", kList, {down, cut}, 0, "cor", nullptr, "kas"},
        {"Down, Ctrl+V of a map's name", kList, {down, paste}, 0, "cor", "mos eisley"},
        {"Backspace on an empty field", "#cor#", {back}, 0, ""},
        {"Backspace with an empty list", "", {back}, -1, ""},
        {"typed x, Backspace with an empty list", "", join(typed("x"), {back}), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAndBrowse(c.list);
        ASSERT_EQ(::GetFocus(), field);
        if (c.clipboardBefore)
            SetClipboardText(form->Handle(), c.clipboardBefore);
        Press(form->Handle(), c.keys);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(TextOf(field), c.shows);
        EXPECT_EQ(::SendMessageA(Control(IDC_C1), CB_GETDROPPEDSTATE, 0, 0) != 0, c.listOpen);
        if (c.clipboardAfter) {
            EXPECT_EQ(ClipboardText(form->Handle()), c.clipboardAfter);
        }
        EXPECT_TRUE(errors.empty());
    }
}

// And Make installs the entry shown, not the one the arrow keys chose before Backspace.
TEST_F(Unit1Screen, MakeAfterBackspaceInstallsTheEntryShown) {
    OpenAndBrowse(kList);
    Press(form->Handle(), {{VK_DOWN}, {VK_END}, {VK_BACK}});
    ASSERT_EQ(TextOf(field), "cor");
    ::SendMessageA(Control(IDC_B1), BM_CLICK, 0, 0);
    ASSERT_TRUE(errors.empty()) << errors[0].text;
    const auto record = installer::RecordForEntry("cor");
    EXPECT_EQ(ReadBytes(gameFile()).substr(installer::MissionPatchOffset, record->bytes.size()),
              std::string(record->bytes.begin(), record->bytes.end()));
}

// Where the banner is drawn, as the screen shows it, in the window at the system's DPI: one line
// "dpi slot-left top right bottom banner-left top right bottom", in client coordinates.
int ReportBanner() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    const auto errorBoxAnswer =
        ui::win32::ErrorBoxSeam().Answer([](HWND, const ui::win32::ErrorBoxContent&) {});
    TForm1 form;
    form.Show();
    Pump(form.Handle());
    // The banner's slot is the launch button's: the same left, width and height in the layout.
    RECT launch;
    ::GetWindowRect(::GetDlgItem(form.Handle(), IDC_L), &launch);
    ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&launch), 2);
    const RECT slot{launch.left, launch.left, launch.right,
                    launch.left + (launch.bottom - launch.top)};
    RECT onScreen = slot;
    ::MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    const Picture picture = Capture(onScreen, fs::current_path());
    // The banner is white to its edges; the window around it has the button face.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    RECT banner{onScreen.right, onScreen.bottom, onScreen.left, onScreen.top};
    for (int y = onScreen.top; y < onScreen.bottom; ++y) {
        for (int x = onScreen.left; x < onScreen.right; ++x) {
            if (picture.At(x, y) != face) {
                banner.left = std::min<LONG>(banner.left, x);
                banner.top = std::min<LONG>(banner.top, y);
                banner.right = std::max<LONG>(banner.right, x + 1);
                banner.bottom = std::max<LONG>(banner.bottom, y + 1);
            }
        }
    }
    ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&banner), 2);
    std::printf("%u %ld %ld %ld %ld %ld %ld %ld %ld\n", ::GetDpiForWindow(form.Handle()), slot.left,
                slot.top, slot.right, slot.bottom, banner.left, banner.top, banner.right,
                banner.bottom);
    std::fflush(stdout);
    return 0;
}

// This test program started again to report the banner, with its output.
std::string RunReportBanner() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("no pipe");
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    char self[MAX_PATH * 2] = {};
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = "\"" + std::string(self) + "\" --report-banner";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(write);
    std::string output;
    char buffer[512];
    DWORD count = 0;
    while (started && ::ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count)
        output.append(buffer, count);
    ::CloseHandle(read);
    if (!started)
        throw std::runtime_error("the banner report did not start");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return output;
}

// The banner keeps its 489 by 41 pixels and sits in the middle of its slot, which grows with
// the DPI, as in the Linux window. dpi.sh runs it once for each DPI, set for a Wine server of its
// own before that server starts.
TEST_F(Unit1Screen, TheBannerSitsInTheMiddleOfItsSlot) {
    const char* setting = std::getenv("TAMARVELL_SCREEN_DPI");
    ASSERT_TRUE(setting) << "no TAMARVELL_SCREEN_DPI: dpi.sh runs this test with the DPI it set";
    const unsigned dpi = static_cast<unsigned>(std::strtoul(setting, nullptr, 10));
    ASSERT_TRUE(dpi == 96 || dpi == 144) << setting;
    WriteBytes(root / "data" / "list.bft", kList);
    const std::string output = RunReportBanner();
    std::istringstream in(output);
    unsigned shownDpi = 0;
    RECT slot{}, banner{};
    in >> shownDpi >> slot.left >> slot.top >> slot.right >> slot.bottom >> banner.left >>
        banner.top >> banner.right >> banner.bottom;
    ASSERT_TRUE(in) << output;
    EXPECT_EQ(shownDpi, dpi);
    EXPECT_EQ(banner.right - banner.left, 489);
    EXPECT_EQ(banner.bottom - banner.top, 41);
    EXPECT_EQ(banner.left - slot.left, (slot.right - slot.left - 489) / 2);
    EXPECT_EQ(banner.top - slot.top, (slot.bottom - slot.top - 41) / 2);
    if (dpi == 96) {
        EXPECT_EQ(slot.left, 8);
        EXPECT_EQ(slot.right - slot.left, 489);
    } else {
        EXPECT_GE(slot.right - slot.left, 489 * 14 / 10) << "the slot did not grow";
    }
    std::printf("%u dpi: slot %ld,%ld-%ld,%ld, banner %ld,%ld-%ld,%ld\n", dpi, slot.left, slot.top,
                slot.right, slot.bottom, banner.left, banner.top, banner.right, banner.bottom);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--report-banner")
        return ReportBanner();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
