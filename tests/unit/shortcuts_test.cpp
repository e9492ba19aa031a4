// The browser's keyboard shortcuts: which key does what, and that each one
// goes through the handler of the button or click it stands for, with the
// same engine calls and the same trace.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/handlers.h"
#include "ui/shortcuts.h"

#include <commctrl.h>

namespace {

// Checks the browser's shortcuts in three layers: the mapping from a key and its modifiers to an
// action, the arithmetic that turns a tab action into a tab index, and whole key presses sent
// through the main loop's step. The whole-press tests mostly run twice, once by mouse or command
// and once by key, and compare the recorded engine calls, the captured trace or both. Those runs
// share global state, such as the current tab, the view windows and the thread's keyboard state.
// So each run builds its own browser, puts it in a known state, and only then clears the calls and
// starts capturing.
TEST(Shortcuts, KeysOfWindowsBrowsers)
{
    using A = ShortcutAction;
    const struct {
        const char* name;
        unsigned key;
        bool control, shift, alt;
        ShortcutAction action;
        // Zero-based, so the digit keys are one higher: Ctrl+5 expects 4. It is compared only for
        // kSelectTab rows, and the 0 in other rows is filler.
        int tab;
    } cases[] = {
        {"Ctrl+L", 'L', true, false, false, A::kFocusAddress, 0},
        {"Alt+D", 'D', false, false, true, A::kFocusAddress, 0},
        {"F6", VK_F6, false, false, false, A::kFocusAddress, 0},
        {"Ctrl+T", 'T', true, false, false, A::kAddTab, 0},
        {"Ctrl+W", 'W', true, false, false, A::kCloseTab, 0},
        {"Ctrl+F4", VK_F4, true, false, false, A::kCloseTab, 0},
        {"Ctrl+Tab", VK_TAB, true, false, false, A::kNextTab, 0},
        {"Ctrl+PgDn", VK_NEXT, true, false, false, A::kNextTab, 0},
        {"Ctrl+Shift+Tab", VK_TAB, true, true, false, A::kPreviousTab, 0},
        {"Ctrl+PgUp", VK_PRIOR, true, false, false, A::kPreviousTab, 0},
        {"Ctrl+1", '1', true, false, false, A::kSelectTab, 0},
        {"Ctrl+5", '5', true, false, false, A::kSelectTab, 4},
        {"Ctrl+8", '8', true, false, false, A::kSelectTab, 7},
        {"Ctrl+9", '9', true, false, false, A::kLastTab, 0},
        {"Alt+Left", VK_LEFT, false, false, true, A::kBack, 0},
        {"Alt+Right", VK_RIGHT, false, false, true, A::kForward, 0},
        {"F5", VK_F5, false, false, false, A::kRefresh, 0},
        {"Ctrl+R", 'R', true, false, false, A::kRefresh, 0},
        {"Esc", VK_ESCAPE, false, false, false, A::kStop, 0},
        // The page's own keys.
        {"Ctrl+A", 'A', true, false, false, A::kNone, 0},
        {"Ctrl+C", 'C', true, false, false, A::kNone, 0},
        {"Ctrl+V", 'V', true, false, false, A::kNone, 0},
        {"Ctrl+X", 'X', true, false, false, A::kNone, 0},
        {"Ctrl+F", 'F', true, false, false, A::kNone, 0},
        {"Ctrl+0 (zoom)", '0', true, false, false, A::kNone, 0},
        {"Left", VK_LEFT, false, false, false, A::kNone, 0},
        {"Ctrl+Left (a word back)", VK_LEFT, true, false, false, A::kNone, 0},
        {"Backspace", VK_BACK, false, false, false, A::kNone, 0},
        {"Tab", VK_TAB, false, false, false, A::kNone, 0},
        {"PgDn", VK_NEXT, false, false, false, A::kNone, 0},
        {"L alone", 'L', false, false, false, A::kNone, 0},
        {"Ctrl+Shift+T", 'T', true, true, false, A::kNone, 0},
        {"AltGr+D (Ctrl+Alt)", 'D', true, false, true, A::kNone, 0},
        {"Alt+F4 is the system's", VK_F4, false, false, true, A::kNone, 0},
        {"Shift+F5", VK_F5, false, true, false, A::kNone, 0},
        {"Ctrl+Alt+1", '1', true, false, true, A::kNone, 0},
    };
    for (const auto& check : cases) {
        const Shortcut shortcut = ShortcutForKey(check.key, check.control, check.shift, check.alt);
        // The casts let a failure print the two actions as numbers, since gtest has no readable
        // form for a scoped enum.
        EXPECT_EQ(static_cast<int>(shortcut.action), static_cast<int>(check.action)) << check.name;
        if (check.action == A::kSelectTab)
            EXPECT_EQ(shortcut.tab, check.tab) << check.name;
    }
}

TEST(Shortcuts, TheTabEachPicks)
{
    using A = ShortcutAction;
    const struct {
        const char* name;
        Shortcut shortcut;
        // A current of -1 means that no tab is selected. Stepping from there enters at the near
        // end: with three tabs, next gives 0 and previous gives 2.
        int current, count;
        // The index to show, or -1 when the shortcut picks nothing: a digit beyond the last tab,
        // an empty tab set, or an action that has nothing to do with tabs.
        int picked;
    } cases[] = {
        {"next", {A::kNextTab, 0}, 0, 3, 1},
        {"next from the last wraps", {A::kNextTab, 0}, 2, 3, 0},
        {"previous", {A::kPreviousTab, 0}, 2, 3, 1},
        {"previous from the first wraps", {A::kPreviousTab, 0}, 0, 3, 2},
        {"next of one is itself", {A::kNextTab, 0}, 0, 1, 0},
        {"next with none current", {A::kNextTab, 0}, -1, 3, 0},
        {"previous with none current", {A::kPreviousTab, 0}, -1, 3, 2},
        {"Ctrl+3 of five", {A::kSelectTab, 2}, 0, 5, 2},
        {"Ctrl+8 of three: none", {A::kSelectTab, 7}, 0, 3, -1},
        {"Ctrl+9: the last", {A::kLastTab, 0}, 0, 12, 11},
        {"Ctrl+9 of one", {A::kLastTab, 0}, 0, 1, 0},
        {"no tabs", {A::kNextTab, 0}, -1, 0, -1},
        {"Ctrl+9 with no tabs", {A::kLastTab, 0}, -1, 0, -1},
        {"not a tab shortcut", {A::kRefresh, 0}, 0, 3, -1},
    };
    for (const auto& check : cases)
        EXPECT_EQ(TabForShortcut(check.shortcut, check.current, check.count), check.picked) << check.name;
}

// Two browsers' runs compared: window handles differ from one main window
// to the next, so a trace's handle numbers (and the alignment they shift)
// and a view's parent window are left out.
std::string WithoutHandles(const std::string& trace)
{
    std::string plain;
    // Length of the digit run at the end of plain. Digits are copied at once, and the run is
    // judged when the next other character arrives, so "hwnd 123456  ok" becomes "hwnd # ok".
    std::size_t digits = 0;
    for (char c : trace) {
        if (c >= '0' && c <= '9') {
            ++digits;
            plain.push_back(c);
            continue;
        }
        // Five digits or more count as a handle. Shorter numbers, such as view 201 or a tab index,
        // stay in the text and are still compared. The current character has not been added yet,
        // so the run is exactly the tail of plain.
        if (digits >= 5)
            plain.replace(plain.size() - digits, digits, "#");
        digits = 0;
        // Padding after a number varies with its width, so a row of spaces shrinks to one.
        if (c == ' ' && !plain.empty() && plain.back() == ' ')
            continue;
        plain.push_back(c);
    }
    return plain;
}

// Takes the list by value, so the engine's own record stays as it was. Only the second argument of
// the window creation is zeroed, and every other argument still has to match.
std::vector<EngineCall> WithoutParents(std::vector<EngineCall> calls)
{
    for (EngineCall& call : calls) {
        if (call.name == "wkeCreateWebWindow" && call.arguments.size() > 1)
            call.arguments[1] = 0;
    }
    return calls;
}

// Keys held as the thread's keyboard state says, for GetKeyState.
class HeldKeys {
public:
    // Saves the thread's keyboard state before replacing it. The new state starts from zero, so
    // keys not listed count as up whatever the real keyboard is doing.
    HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(saved_);
        BYTE state[256] = {};
        // The high bit is the one GetKeyState reports as "down".
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// A key pressed where the keyboard is, through the main loop's step.
void Press(HWND window, unsigned key, std::initializer_list<int> held = {})
{
    // Has to outlive the ProcessLoopMessage call below, because the modifiers are read while the
    // message is handled. The earlier state returns when Press ends.
    HeldKeys holding(held);
    bool alt = false;
    for (int heldKey : held)
        alt = alt || heldKey == VK_MENU;
    MSG message = {};
    message.hwnd = window;
    // Windows sends key presses made with Alt as WM_SYSKEYDOWN, so Alt+Left has to arrive that way
    // and not as WM_KEYDOWN.
    message.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1;
    ProcessLoopMessage(message);
}

// Opens tabs on views 101, 102 and so on, so tab n belongs to view 101 + n, and gives each a title
// through the engine's callback. The last one opened is left current. The function returns void
// because ASSERT_EQ needs that, and a failed assertion leaves only this helper, not the calling
// test.
void OpenTabs(Browser& browser, int tabs)
{
    for (int tab = 0; tab < tabs; ++tab) {
        ASSERT_EQ(browser.AddTab(101 + tab), tab);
        browser.engine().titleHandler(101 + tab, 0,
                                      browser.engine().MakeString(("Page " + std::to_string(tab)).c_str()));
    }
}

// What a click on item index writes.
std::string TraceOfAClickOn(int index)
{
    TraceCapture trace;
    SelectTab(index);
    // The selection is moved first and the notification sent by hand after it, in the order of a
    // real click, so the handler finds the new index already selected.
    NMHDR header = {TabControlHandle, static_cast<UINT_PTR>(GetDlgCtrlID(TabControlHandle)),
                    static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(MainWindowHandle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return trace.bytes();
}

// Each tab shortcut, from the address box and from the page, shows the tab
// a click on its item shows, writing what that click writes.
TEST(Shortcuts, TabPicksAsAClickOnTheTab)
{
    const struct {
        const char* name;
        unsigned key;
        std::initializer_list<int> held;
        int from, shown;
    } cases[] = {
        {"Ctrl+Tab", VK_TAB, {VK_CONTROL}, 0, 1},
        {"Ctrl+PgDn from the last", VK_NEXT, {VK_CONTROL}, 3, 0},
        {"Ctrl+Shift+Tab", VK_TAB, {VK_CONTROL, VK_SHIFT}, 2, 1},
        {"Ctrl+PgUp from the first", VK_PRIOR, {VK_CONTROL}, 0, 3},
        {"Ctrl+3", '3', {VK_CONTROL}, 0, 2},
        {"Ctrl+9", '9', {VK_CONTROL}, 1, 3},
    };
    for (const auto& check : cases) {
        for (bool fromPage : {false, true}) {
            SCOPED_TRACE(std::string(check.name) + (fromPage ? " in the page" : " in the address box"));
            Browser browser;
            OpenTabs(browser, 4);
            // The reference click is recorded in the same browser, before the starting tab is set.
            // Its capture has ended by the time the key's own capture begins.
            const std::string expected = TraceOfAClickOn(check.shown);
            SelectTab(check.from);
            // Selecting the item alone is not enough here: this brings the visible view into line
            // with it, so the key starts from a settled state.
            clsWKE.ChangeChildWindow();
            TraceCapture trace;
            Press(fromPage ? clsWKE.ViewWindows[check.from] : AddressBoxHandle, check.key, check.held);
            EXPECT_EQ(clsWKE.CurrentIndex(), check.shown);
            EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[check.shown]));
            EXPECT_EQ(trace.bytes(), expected);
        }
    }
    Browser browser;
    OpenTabs(browser, 2);
    TraceCapture trace;
    // The key asks for index 4 while only 0 and 1 exist, so the second tab must stay current and
    // nothing may be traced.
    Press(AddressBoxHandle, '5', {VK_CONTROL});
    EXPECT_EQ(clsWKE.CurrentIndex(), 1) << "Ctrl+5 of two tabs picks none";
    EXPECT_EQ(trace.bytes(), "");
}

// The toolbar's commands: the engine calls and the trace of the button.
TEST(Shortcuts, ToolbarCommandsAsTheirButtons)
{
    const struct {
        const char* name;
        unsigned key;
        std::initializer_list<int> held;
        // Index into commands below, not a control ID. F5 and Ctrl+R share entry 3 because both
        // stand for the refresh button.
        int command;
    } cases[] = {
        {"Ctrl+T", 'T', {VK_CONTROL}, 0},
        {"Alt+Left", VK_LEFT, {VK_MENU}, 1},
        {"Alt+Right", VK_RIGHT, {VK_MENU}, 2},
        {"F5", VK_F5, {}, 3},
        {"Ctrl+R", 'R', {VK_CONTROL}, 3},
        {"Esc while loading", VK_ESCAPE, {}, 4},
    };
    // Read once a browser has assigned them.
    const int* const commands[] = {&ID_TB_ADD, &ID_TB_BACK, &ID_TB_FORWARD, &ID_TB_REFRESH, &ID_TB_STOP};
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        std::vector<EngineCall> clicked, pressed;
        std::string clickedTrace, pressedTrace;
        // The first pass clicks and the second presses the key, each in a fresh browser so that
        // neither sees what the other changed.
        for (bool byKey : {false, true}) {
            Browser browser;
            OpenTabs(browser, 2);
            browser.engine().canGoBack = 1;
            browser.engine().canGoForward = 1;
            // Makes the page count as still loading, the state in which Esc is taken as a stop
            // command.
            browser.engine().loadComplete = 0;
            browser.engine().viewsToCreate.push_back(201);
            // Drops the calls made while opening the tabs, so that only those of the command are
            // compared.
            browser.engine().calls.clear();
            TraceCapture trace;
            if (byKey)
                Press(clsWKE.ViewWindows[1], check.key, check.held);
            else
                browser.Command(*commands[check.command], BN_CLICKED, ToolbarHandle);
            (byKey ? pressed : clicked) = WithoutParents(browser.engine().calls);
            (byKey ? pressedTrace : clickedTrace) = WithoutHandles(trace.bytes());
        }
        // Without this, two empty lists would match and the comparison would prove nothing.
        EXPECT_FALSE(clicked.empty());
        // Esc asks first whether the page loads: otherwise the key is the page's.
        if (check.key == VK_ESCAPE)
            clicked.insert(clicked.begin(), EngineCall("wkeIsLoadComplete", {102}));
        EXPECT_TRUE(CallsMatch(pressed, clicked));
        EXPECT_EQ(pressedTrace, clickedTrace);
    }
}

TEST(Shortcuts, CloseTheCurrentTabAsItsXDoes)
{
    for (unsigned key : {static_cast<unsigned>('W'), static_cast<unsigned>(VK_F4)}) {
        SCOPED_TRACE(key);
        std::vector<EngineCall> clicked, pressed;
        std::string clickedTrace, pressedTrace;
        for (bool byKey : {false, true}) {
            Browser browser;
            OpenTabs(browser, 3);
            // The middle of three tabs is closed, so there is a neighbour on both sides.
            SelectTab(1);
            clsWKE.ChangeChildWindow();
            browser.engine().calls.clear();
            TraceCapture trace;
            if (byKey) {
                Press(AddressBoxHandle, key, {VK_CONTROL});
            } else {
                // The press on the X goes through the main loop's step, as the key does, so both
                // paths enter at the same point.
                MSG press = {CloseButtons[1], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)};
                ProcessLoopMessage(press);
            }
            EXPECT_EQ(TabCount, 2);
            (byKey ? pressed : clicked) = browser.engine().calls;
            (byKey ? pressedTrace : clickedTrace) = WithoutHandles(trace.bytes());
        }
        EXPECT_TRUE(CallsMatch(pressed, clicked));
        EXPECT_EQ(pressedTrace, clickedTrace);
    }
}

// Ctrl+L, Alt+D and F6 take the keyboard to the address box with its text
// selected; the page's own keys, and Esc when nothing loads, are left to
// the window they were meant for.
TEST(Shortcuts, AddressBoxFocusAndKeysLeftAlone)
{
    const struct {
        const char* name;
        unsigned key;
        std::initializer_list<int> held;
    } focusing[] = {{"Ctrl+L", 'L', {VK_CONTROL}}, {"Alt+D", 'D', {VK_MENU}}, {"F6", VK_F6, {}}};
    for (const auto& check : focusing) {
        SCOPED_TRACE(check.name);
        Browser browser;
        OpenTabs(browser, 1);
        SetWindowTextA(AddressBoxHandle, "http://page.example/");
        // Moves the focus away from the address box first, so that finding it there afterwards is
        // the key's doing.
        SetFocus(clsWKE.ViewWindows[0]);
        Press(clsWKE.ViewWindows[0], check.key, check.held);
        EXPECT_EQ(GetFocus(), AddressBoxHandle);
        // Starting values that both checks reject, so an unanswered EM_GETSEL cannot pass.
        DWORD start = 1, end = 0;
        SendMessageA(AddressBoxHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // The address set above has 20 characters, so a selection from 0 to 20 covers all of it.
        EXPECT_EQ(end, 20u);
    }

    Browser browser;
    OpenTabs(browser, 1);
    const struct {
        const char* name;
        unsigned key;
        std::initializer_list<int> held;
    } leftAlone[] = {
        {"Ctrl+A", 'A', {VK_CONTROL}}, {"Ctrl+C", 'C', {VK_CONTROL}}, {"Ctrl+V", 'V', {VK_CONTROL}},
        {"Ctrl+F", 'F', {VK_CONTROL}}, {"Left", VK_LEFT, {}},         {"Backspace", VK_BACK, {}},
        {"Esc with nothing loading", VK_ESCAPE, {}},
    };
    for (const auto& check : leftAlone) {
        SCOPED_TRACE(check.name);
        HeldKeys holding(check.held);
        MSG message = {clsWKE.ViewWindows[0], WM_KEYDOWN, check.key, 1};
        // Asks TakeShortcut directly instead of going through the loop: false means the message
        // was not consumed and is left for its window.
        EXPECT_FALSE(TakeShortcut(message));
    }
    // A window that is not the browser's.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Ctrl+T would add a tab in the browser's windows. Here the same key must be refused purely
    // because of the window it is addressed to.
    HeldKeys holding({VK_CONTROL});
    MSG message = {other, WM_KEYDOWN, 'T', 1};
    EXPECT_FALSE(TakeShortcut(message));
    DestroyWindow(other);
}

// After GO the keyboard is the page's, so PageDown scrolls it at once.
TEST(Shortcuts, GoGivesTheKeyboardToThePage)
{
    Browser browser;
    OpenTabs(browser, 2);
    // The keyboard starts in the address box, as after typing, so the final check shows that the
    // GO handler moved it to the current tab's view.
    SetFocus(AddressBoxHandle);
    SetWindowTextA(AddressBoxHandle, "http://typed.example/");
    FRMBROWSER_GOBUTTON_BN_CLICKED();
    EXPECT_EQ(GetFocus(), clsWKE.ViewWindows[clsWKE.CurrentIndex()]);
}

}  // namespace
