// The window's design that both front ends lay out by.

#include "ui/common/Layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace {

// The expected pixels are design * textHeight / 13 rounded to the nearest whole number: 501 at 14
// is 539.5, so 540, and 213 at 14 is 229.4, so 229. At a text height of 13 a size stays as
// designed.
TEST(Layout, ScalesWithTheTextHeightRounded) {
    const struct {
        int design, textHeight, pixels;
    } cases[] = {
        {501, 13, 501}, {501, 14, 540}, {213, 14, 229}, {489, 12, 451},
        {25, 12, 23},   {13, 26, 26},   {1, 20, 2},     {0, 14, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::Scaled(c.design, c.textHeight), c.pixels)
            << c.design << " at " << c.textHeight;
    // Both conditions are checked while compiling, so PlaceOf has to stay usable in constant
    // expressions.
    static_assert(ui::PlaceOf("C1").width == 185 && ui::PlaceOf("PB1").top == 184);
}

TEST(Layout, CentresOnTheDesktopButNeverBeyondItsLeftOrTopEdge) {
    const struct {
        const char* name;
        // The last two numbers are the desktop's width and height, not its right and bottom edges:
        // -1920 + (3200 - 500) / 2 gives the left of -570. For a window that is too big the same
        // sum gives -100 + (400 - 500) / 2 = -150, which is held at the desktop's own left, -100.
        ui::ScreenRect desktop;
        int width, height;
        int left, top;
    } cases[] = {
        {"one monitor", {0, 0, 1280, 1024}, 507, 240, 386, 392},
        {"odd room rounds down", {0, 0, 101, 101}, 50, 50, 25, 25},
        {"monitors left of and above the first", {-1920, -200, 3200, 1280}, 500, 200, -570, 340},
        {"wider and higher than the desktop", {0, 0, 400, 300}, 500, 400, 0, 0},
        {"too big, desktop off the origin", {-100, -50, 400, 300}, 500, 400, -100, -50},
        {"exactly the desktop", {10, 20, 500, 200}, 500, 200, 10, 20},
    };
    for (const auto& c : cases) {
        const ui::ScreenPoint at = ui::CentredOnDesktop(c.desktop, c.width, c.height);
        EXPECT_EQ(at.left, c.left) << c.name;
        EXPECT_EQ(at.top, c.top) << c.name;
    }
}

TEST(Layout, NamesEachControlOfAWindowsTableByItsLayoutName) {
    const std::array<ui::Placed<int>, 3> controls{{
        {1, ui::PlaceOf("B1")},
        {2, ui::PlaceOf("new")},
        {3, ui::PlaceOf("C1")},
    }};
    EXPECT_EQ(ui::ControlNamed(controls, "new"), 2);
    EXPECT_EQ(ui::ControlNamed(controls, "C1"), 3);
    // A missing name gives 0, so the controls above are numbered from 1 to keep the two apart.
    EXPECT_EQ(ui::ControlNamed(controls, "PB"), 0) << "not in this table";
    // Every control Browse enables is one of the layout's: a name that is not does not compile.
    static_assert(ui::kEnabledByBrowse.front() == "B1" && ui::kEnabledByBrowse.back() == "C1");
}

// A window gives its controls in the layout's order and gets each beside its own place.
TEST(Layout, PlacedControlsPutsEachControlBesideItsPlaceInTheLayoutsOrder) {
    const auto controls = ui::PlacedControls<int>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::string_view names[] = {"I",  "B1",      "new", "Button1", "L",
                                      "C1", "Button2", "PB",  "PB1"};
    // This has to stop the test on a mismatch, because the loop uses the size of controls to index
    // names.
    ASSERT_EQ(controls.size(), std::size(names));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].control, static_cast<int>(i) + 1);
        EXPECT_EQ(controls[i].place.name, names[i]);
        // Comparing addresses shows that place refers to the layout's own entry and is not a copy
        // of it.
        EXPECT_EQ(&controls[i].place, &ui::kControlPlaces[i]);
    }
    EXPECT_EQ(ui::ControlNamed(controls, "L"), 5);
}

} // namespace
