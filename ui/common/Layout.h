#pragma once

// The main window's design, shared by both front ends: every length is in pixels for a window
// font whose text height is 13 (at 96 pixels per inch) and scales with the real text height.

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace ui {

inline constexpr int kDesignTextHeight = 13;
inline constexpr int kClientWidth = 501;
inline constexpr int kClientHeight = 213;
// The map drop-down's opened list: rows shown before it scrolls, and the height of one.
inline constexpr int kDropDownRows = 8;
inline constexpr int kItemHeight = 13;
// The launch button's own font height.
inline constexpr int kLaunchFontHeight = 13;

struct ControlPlace {
    std::string_view name; // the control's layout name
    int left, top, width, height;
};

inline constexpr std::array<ControlPlace, 9> kControlPlaces{{
    {"I", 8, 8, 489, 41},
    {"B1", 200, 104, 193, 25},
    {"new", 8, 64, 401, 25},
    {"Button1", 416, 64, 81, 25},
    {"L", 8, 136, 489, 41},
    {"C1", 8, 104, 185, 21},
    {"Button2", 8, 184, 385, 25},
    {"PB", 400, 104, 97, 25},
    {"PB1", 400, 184, 97, 25},
}};

// The place of the control with this layout name, looked up while compiling: an unknown name
// reaches the throw, which no compile-time evaluation can, and does not compile.
consteval const ControlPlace& PlaceOf(std::string_view name) {
    for (const ControlPlace& place : kControlPlaces)
        if (place.name == name)
            return place;
    throw std::out_of_range("no control of that name in the layout");
}

// A window's control beside its place in the layout: each window keeps one table of them.
template <class Control> struct Placed {
    Control control;
    const ControlPlace& place;
};

// A window's table: its controls, given in the order of kControlPlaces, each beside its place.
template <class Control>
std::array<Placed<Control>, kControlPlaces.size()>
PlacedControls(const std::array<Control, kControlPlaces.size()>& controls) {
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
        return std::array<Placed<Control>, sizeof...(i)>{{{controls[i], kControlPlaces[i]}...}};
    }(std::make_index_sequence<kControlPlaces.size()>());
}

// The control in a window's table with this layout name; a null one when there is none.
template <class Control, std::size_t N>
Control ControlNamed(const std::array<Placed<Control>, N>& controls, std::string_view name) {
    for (const Placed<Control>& placed : controls)
        if (placed.place.name == name)
            return placed.control;
    return Control();
}

// The controls that Browse enables, in the order it enables them.
inline constexpr std::array<std::string_view, 5> kEnabledByBrowse{
    PlaceOf("B1").name,  PlaceOf("Button2").name, PlaceOf("L").name,
    PlaceOf("new").name, PlaceOf("C1").name,
};

// A rectangle of the screen, and a point on it.
struct ScreenRect {
    int left, top, width, height;
};
struct ScreenPoint {
    int left, top;
};

// Where a window of this size goes: centred on the desktop that spans all monitors, and never
// beyond its left or top edge.
constexpr ScreenPoint CentredOnDesktop(const ScreenRect& desktop, int width, int height) {
    return {desktop.left + std::max(0, (desktop.width - width) / 2),
            desktop.top + std::max(0, (desktop.height - height) / 2)};
}

// The texts the window shows, by the control that shows them.
inline constexpr char kWindowCaption[] = "Tamarvell";
inline constexpr char kMakeCaption[] = "Make";                                    // B1
inline constexpr char kBrowseCaption[] = "Browse";                                // Button1
inline constexpr char kLaunchCaption[] = "Launch SWBattlefront2";                 // L
inline constexpr char kRestoreCaption[] = "Restore default \"mission.lvl\" file"; // Button2
// The path box's text until a game is chosen.
inline constexpr char kPathPrompt[] = "Path to BattlefrontII.exe";
// The open dialog's one filter.
inline constexpr char kFilterDescription[] = "Battlefront2ExecuteFile";
inline constexpr char kFilterPattern[] = "BattlefrontII.exe";

// A design length in pixels of a window whose font has this text height, rounded.
constexpr int Scaled(int designPixels, int textHeight) {
    return (2 * designPixels * textHeight + kDesignTextHeight) / (2 * kDesignTextHeight);
}

} // namespace ui
