#include <gtest/gtest.h>

#include "tabs/tab_set.h"

namespace {

HWND Window(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

TEST(CloseButtonCheck, FindsTheFirstSlotHoldingThePressedWindow)
{
    const std::vector<HWND> buttons = {Window(0x10), Window(0x20), Window(0x30)};
    const struct {
        const char* name;
        std::vector<HWND> buttons;
        std::int32_t tabCount;
        HWND pressed;
        std::int32_t index;
    } cases[] = {
        {"first tab", buttons, 3, Window(0x10), 0},
        {"a tab that is not current", buttons, 3, Window(0x30), 2},
        {"another window", buttons, 3, Window(0x40), -1},
        {"no tabs open", buttons, 0, Window(0x10), -1},
        {"the empty slot before the first tab", {nullptr}, 0, nullptr, -1},
        {"a press without a window", {nullptr, Window(0x20)}, 2, nullptr, -1},
        {"the same button twice", {Window(0x20), Window(0x20)}, 2, Window(0x20), 0},
        {"more tabs counted than buttons", {Window(0x10)}, 5, Window(0x10), 0},
        {"no buttons at all", {}, 1, Window(0x10), -1},
    };
    for (const auto& check : cases)
        EXPECT_EQ(FindCloseButton(check.buttons, check.tabCount, check.pressed), check.index) << check.name;
}

}  // namespace
