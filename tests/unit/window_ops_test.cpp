/*
 * Runs the window helpers against real controls created on a plain parent form, and reads the
 * results back through the helpers or directly through the Windows API. Each test builds its own
 * form, so no windows are shared between tests. Besides the ordinary results, the tests fix what a
 * caller gets for a destroyed or null window, a tab index out of range and an ID that no control
 * has.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/plain_parent.h"
#include "ui/support/window_ops.h"

#include <commctrl.h>
#include <windows.h>

#include <string>

namespace {

const std::string kNewTab = "\xD0\xC2\xB1\xEA\xC7\xA9";   // 新标签

TEST(WindowOps, MoveSizeAndTextOnAnExistingWindow)
{
    PlainParent form;
    HWND edit = form.AddChild("Edit", 1);

    EXPECT_TRUE(SetControlPos(edit, 31, 47));
    EXPECT_TRUE(SetControlSize(edit, 205, 33));
    Placement place = form.PlaceOf(edit);
    EXPECT_EQ(place.x, 31);
    EXPECT_EQ(place.y, 47);
    // Starts at a value no control can have, so a size that was never written would show up.
    int width = -1;
    int height = -1;
    EXPECT_TRUE(GetControlSize(edit, &width, &height));
    EXPECT_EQ(width, 205);
    EXPECT_EQ(height, 33);

    // Moving keeps the size and sizing keeps the place.
    EXPECT_TRUE(SetControlPos(edit, 2, 3));
    EXPECT_TRUE(GetControlSize(edit, &width, &height));
    EXPECT_EQ(width, 205);
    EXPECT_EQ(height, 33);
    EXPECT_TRUE(SetControlSize(edit, 50, 20));
    EXPECT_EQ(form.PlaceOf(edit).x, 2);
    EXPECT_EQ(form.PlaceOf(edit).y, 3);

    EXPECT_EQ(GetControlText(edit), "");
    // The 3000 byte text catches a read through a short fixed buffer, and the empty one at the end
    // must clear the long text before it.
    const std::string texts[] = {"http://127.0.0.1:8080/a?b=c", kNewTab, std::string(3000, 'x'), ""};
    for (const std::string& text : texts) {
        EXPECT_TRUE(SetControlText(edit, text));
        EXPECT_EQ(GetControlText(edit), text) << text.size() << " bytes";
    }
}

TEST(WindowOps, DestroyedWindowIsLeftAloneWithZeroAnswers)
{
    PlainParent form;
    HWND edit = form.AddChild("Edit", 1, WS_CHILD | WS_VISIBLE, "text");
    DestroyWindow(edit);
    // The handle value is kept after the window is gone; the calls below must recognise it as
    // dead.
    ASSERT_FALSE(IsWindow(edit));

    EXPECT_FALSE(SetControlPos(edit, 1, 2));
    EXPECT_FALSE(SetControlSize(edit, 3, 4));
    // Arbitrary marks: a failed GetControlSize must leave both outputs as they were, not set them
    // to zero.
    int width = 1234;
    int height = 5678;
    EXPECT_FALSE(GetControlSize(edit, &width, &height));
    EXPECT_EQ(width, 1234);
    EXPECT_EQ(height, 5678);
    EXPECT_EQ(GetControlText(edit), "");
    EXPECT_FALSE(SetControlText(edit, "x"));
    EXPECT_EQ(SetTabItemText(edit, "x", 0), 0);
    EXPECT_EQ(SetWindowStyle(edit, WS_CHILD), 0);

    EXPECT_FALSE(GetControlSize(nullptr, &width, &height));
    EXPECT_EQ(GetControlText(nullptr), "");
}

// Reads a caption straight from the control, independently of the helper under test. The zeroed
// buffer holds 63 bytes and a terminator, so longer captions would not come back whole.
std::string TabText(HWND tabControl, int index)
{
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabControl, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(WindowOps, TabItemTextIsReplacedByIndex)
{
    PlainParent form;
    HWND tabControl = form.AddChild(WC_TABCONTROLA, 1);
    for (const char* caption : {"Tab 1", "Tab 2", "Tab 3"}) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        // The structure's text pointer is not const because it also serves for reading; inserting
        // an item only reads from it.
        item.pszText = const_cast<char*>(caption);
        // The current item count serves as the index, so each tab is appended: the captions land
        // at 0, 1 and 2.
        SendMessageA(tabControl, TCM_INSERTITEMA, SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0),
                     reinterpret_cast<LPARAM>(&item));
    }

    EXPECT_TRUE(SetTabItemText(tabControl, kNewTab, 1));
    // The neighbours are read as well, to show that only the item at index 1 changed.
    EXPECT_EQ(TabText(tabControl, 0), "Tab 1");
    EXPECT_EQ(TabText(tabControl, 1), kNewTab);
    EXPECT_EQ(TabText(tabControl, 2), "Tab 3");
    EXPECT_TRUE(SetTabItemText(tabControl, "", 2));
    EXPECT_EQ(TabText(tabControl, 2), "");
    // With three tabs the valid indexes are 0 to 2. Both 3 and -1 must be refused, and the count
    // below shows that no tab was added for them.
    EXPECT_FALSE(SetTabItemText(tabControl, "x", 3));
    EXPECT_FALSE(SetTabItemText(tabControl, "x", -1));
    EXPECT_EQ(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0), 3);
}

TEST(WindowOps, SetWindowStyleAnswersThePreviousStyle)
{
    PlainParent form;
    HWND button = form.AddChild("Button", 1, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    LONG before = GetWindowLongA(button, GWL_STYLE);
    // Adds WS_DISABLED and another button type to the starting style. The helper replaces the
    // whole style instead of merging bits, so reading it back must give exactly this value.
    LONG changed = WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_DEFPUSHBUTTON;
    EXPECT_EQ(SetWindowStyle(button, changed), before);
    EXPECT_EQ(GetWindowLongA(button, GWL_STYLE), changed);
    // The answer is now the style set above, which shows that it follows the window's current
    // state.
    EXPECT_EQ(SetWindowStyle(button, before), changed);
}

// Children of children are searched too, and a control's handle stands for
// its whole form.
TEST(WindowOps, FindChildByIDSearchesTheWholeForm)
{
    PlainParent form;
    HWND toolbarLike = form.AddChild("Static", 5100);
    HWND addressBox = form.AddChild("Edit", 1001);
    HWND tabControl = form.AddChild(WC_TABCONTROLA, 1003);
    // A child of the tab control and so a grandchild of the form. A search that starts from it has
    // to climb past the tab control to reach ID 5100.
    HWND closeButton = form.AddChild("Button", 2001, WS_CHILD | WS_VISIBLE, "X", tabControl);
    // Repeats ID 1001 on a later control; the searches for 1001 must still answer the address box,
    // which was created first.
    HWND secondAddress = form.AddChild("Edit", 1001);

    const struct {
        const char* name;
        HWND from;
        std::uint16_t id;
        HWND found;
    } cases[] = {
        {"from the form", form.window(), 1001, addressBox},
        {"a sibling from a control", addressBox, 1003, tabControl},
        {"the control itself", addressBox, 1001, addressBox},
        {"a grandchild from the form", form.window(), 2001, closeButton},
        {"a grandchild from a sibling", toolbarLike, 2001, closeButton},
        {"the form from a grandchild", closeButton, 5100, toolbarLike},
        {"missing from the form", form.window(), 4242, nullptr},
        {"missing from a control", tabControl, 4242, nullptr},
    };
    for (const auto& search : cases)
        EXPECT_EQ(FindChildByID(search.from, search.id), search.found) << search.name;
    // Two distinct handles, so the rows for 1001 really tell the first control from the second.
    EXPECT_NE(secondAddress, addressBox);
}

}  // namespace
