/*
 * Drives the program's main window with messages and checks its class, styles, size, layout,
 * commands, closing, notifications, focus and colours. A Browser fixture supplies the window, by
 * default with a fake engine that records the calls made to it. The usual order is to add tabs,
 * clear the recorded calls, act, and then compare calls, trace output or recorded window messages.
 * Window and tab state lives in globals such as TabCount, WKEReady and clsWKE, so table cases that
 * change it build a fresh Browser each. Closing would end the process, so those tests have the
 * window's destruction refused.
 */
#include <gtest/gtest.h>

#include "ui/support/guards.h"

#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/message_recorder.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/handlers.h"
#include "ui/main_window.h"
#include "ui/support/control_data.h"
#include "ui/support/scaling.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Written out here and not taken from the program, so a renamed class fails the tests that look it
// up.
const char kClassName[] = "FORM_PELITRAVION_FRMBROWSER_CLASS";

// Width and height of an icon's colour image.
SIZE IconSize(HICON icon)
{
    SIZE size = {0, 0};
    ICONINFO info = {};
    // No icon, or one that cannot be read, gives 0 x 0, which the size checks then report.
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return size;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    size.cx = bitmap.bmWidth;
    // An icon without a colour image has a single mask bitmap of double height, the AND mask above
    // the XOR mask, so only half of it is the icon's height.
    size.cy = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    // GetIconInfo creates new bitmaps that belong to the caller. Without these two deletions each
    // call would leak GDI objects; the icon itself is shared and is left alone.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

// Runs twice on the same expectations, once for the record the program builds and once for the one
// Windows holds after registration; the trace text tells which of them failed.
void ExpectClassFields(const WNDCLASSEXA& windowClass, HINSTANCE module, const char* where)
{
    SCOPED_TRACE(where);
    // 48 bytes is the size of this record in a 32-bit build, where handles and pointers take 4
    // bytes.
    EXPECT_EQ(windowClass.cbSize, 48u);
    EXPECT_EQ(windowClass.style, 0x000Bu);
    EXPECT_EQ(windowClass.lpfnWndProc, FRMBROWSER_WNDPROC);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hInstance, module);
    // System cursors are shared, so loading the arrow again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    // The brush field may hold a small system colour number in place of a handle, so it is
    // compared as an integer.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(windowClass.hbrBackground), 16);
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);
    EXPECT_STREQ(windowClass.lpszClassName, kClassName);
    // Shared icons: loading them again gives the same handles.
    EXPECT_NE(windowClass.hIcon, nullptr);
    EXPECT_NE(windowClass.hIconSm, nullptr);
    EXPECT_EQ(windowClass.hIcon, LoadImageA(module, "IMAGE_FORM_WEB_128", IMAGE_ICON, 32, 32, LR_SHARED));
    EXPECT_EQ(windowClass.hIconSm, LoadImageA(module, "IMAGE_FORM_WEB_128", IMAGE_ICON, 16, 16, LR_SHARED));
}

TEST(MainWindowClass, RecordAsRegistered)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    // The test program links the program's resources, icons included.
    ASSERT_NE(FindResourceA(module, "IMAGE_FORM_WEB_128", MAKEINTRESOURCEA(14)), nullptr)
        << "the form's icon group is missing from the test program";
    ExpectClassFields(MainWindowClass(module), module, "the record made");

    WNDCLASSEXA windowClass = MainWindowClass(module);
    SIZE large = IconSize(windowClass.hIcon);
    EXPECT_EQ(large.cx, 32);
    EXPECT_EQ(large.cy, 32);
    // Wine keeps one shared icon per resource whatever the size asked, so
    // the small icon may be the 32 x 32 one; it must be an icon all the same.
    SIZE small = IconSize(windowClass.hIconSm);
    EXPECT_GT(small.cx, 0);
    EXPECT_GT(small.cy, 0);

    // Making the main window is what registers the class, so the browser has to exist before the
    // class is looked up.
    Browser browser;
    WNDCLASSEXA registered = {};
    // The structure's size has to be filled in before the call, and ExpectClassFields compares it
    // as well.
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExA(module, kClassName, &registered));
    registered.lpszClassName = kClassName;   // GetClassInfoEx hands back the name asked
    ExpectClassFields(registered, module, "the class registered");
}

TEST(MainWindowCreation, SecondCallRegistersNothingAndMakesAnotherWindow)
{
    Browser browser;
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA before = {};
    before.cbSize = sizeof before;
    // On success GetClassInfoExA returns the class atom in its BOOL result. The same atom before
    // and after the second window shows that the class was left registered and not made anew.
    ATOM atomBefore = static_cast<ATOM>(GetClassInfoExA(module, kClassName, &before));
    ASSERT_NE(atomBefore, 0);

    HWND second = CreateMainWindow();
    PumpPendingMessages();
    ASSERT_TRUE(IsWindow(second));
    EXPECT_NE(second, browser.window());
    EXPECT_TRUE(IsWindow(browser.window()));
    EXPECT_EQ(ClassOf(second), kClassName);
    WNDCLASSEXA after = {};
    after.cbSize = sizeof after;
    EXPECT_EQ(GetClassInfoExA(module, kClassName, &after), atomBefore);
    EXPECT_EQ(after.lpfnWndProc, FRMBROWSER_WNDPROC);
    // Destroying a main window in the ordinary way would reach the WM_DESTROY handling that ends
    // the process, and the test program with it.
    DestroyMainWindowQuietly(second);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(browser.window()));
}

TEST(MainWindowCreation, ShownMaximisedWithItsStylesAndCaption)
{
    Browser browser;
    HWND window = browser.window();
    ASSERT_TRUE(IsWindow(window));
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // The mask names the bits that must be there and lets others pass. The visible and maximised
    // bits are not in it; IsWindowVisible and IsZoomed check those below. The extended style, in
    // contrast, must match exactly.
    EXPECT_EQ(style & 0x86CF0000u, 0x86CF0000u) << std::hex << style;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), 0x00010100u);
    EXPECT_EQ(WindowText(window), "Pelitravion");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_EQ(MainWindowHandle, window);
}

// Works out the expected rectangle from the screen's own DPI and size, so the test holds on any
// display. On a 1920 x 1080 screen at 96 DPI it is 776 x 516 at 572, 282. Since the window starts
// maximised, the rectangle is read first from its placement and then from the window once
// restored.
TEST(MainWindowCreation, RestoredRectangleIsCentredAt776By516Units)
{
    const int dpiX = ScreenDpi(LOGPIXELSX);
    const int dpiY = ScreenDpi(LOGPIXELSY);
    const int width = MulDiv(776, dpiX, 96);
    const int height = MulDiv(516, dpiY, 96);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    Browser browser;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(browser.window(), &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // These are workspace coordinates. They equal screen coordinates as long as no taskbar or
    // docked bar takes up the top or left edge of the screen.
    const RECT& normal = placement.rcNormalPosition;
    EXPECT_EQ(normal.left, left);
    EXPECT_EQ(normal.top, top);
    EXPECT_EQ(normal.right - normal.left, width);
    EXPECT_EQ(normal.bottom - normal.top, height);

    // Restoring shows that the stored rectangle is really used and not just remembered.
    ShowWindow(browser.window(), SW_RESTORE);
    PumpPendingMessages();
    RECT restored = {};
    GetWindowRect(browser.window(), &restored);
    EXPECT_FALSE(IsZoomed(browser.window()));
    EXPECT_EQ(restored.left, left);
    EXPECT_EQ(restored.top, top);
    EXPECT_EQ(restored.right - restored.left, width);
    EXPECT_EQ(restored.bottom - restored.top, height);
}

// Gives only the size; the position is left at 0 and means nothing.
Placement SizeOf(HWND window)
{
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    return {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

TEST(MainWindowLayout, SizeMessagePlacesTheControlsAndThePage)
{
    Browser browser;
    // The tab gives the layout a current page to move, which is checked at the end of each round.
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_NE(ToolbarHandle, nullptr);
    EXPECT_EQ(ToolbarHeight, SizeOf(ToolbarHandle).height);
    MessageRecorder toolbarSizes;
    ASSERT_TRUE(toolbarSizes.hooked());
    toolbarSizes.Watch(ToolbarHandle, "toolbar", {WM_SIZE});

    // The toolbar's height and GO's size are measured once, as the layout changes neither; every
    // expected place is built from them.
    const int toolbar = ToolbarHeight;
    const Placement go = SizeOf(GoButtonHandle);
    const struct {
        int width;
        int height;
    } sizes[] = {{800, 600}, {1024, 700}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        toolbarSizes.Clear();
        const LPARAM clientSize = MAKELPARAM(size.width, size.height);
        // The message is sent without resizing the window, so the places come out right only if
        // the handler takes the size from lParam and does not ask the window for it.
        SendMessageA(browser.window(), WM_SIZE, SIZE_RESTORED, clientSize);

        // The toolbar gets the same WM_SIZE, with the same parameters, exactly once.
        EXPECT_MESSAGES(toolbarSizes, {{"toolbar", WM_SIZE, SIZE_RESTORED, clientSize}});
        EXPECT_EQ(PlaceInParent(AddressBoxHandle), (Placement{0, toolbar, size.width - go.width, go.height}));
        EXPECT_EQ(PlaceInParent(GoButtonHandle), (Placement{size.width - go.width, toolbar, go.width, go.height}));
        EXPECT_EQ(PlaceInParent(TabControlHandle),
                  (Placement{0, toolbar + go.height, size.width, size.height - toolbar - go.height}));
        // The current page follows the tab control.
        RECT client = {};
        // The page is measured against the tab control's client area after its move, so the
        // control has to be placed before the page. A client area of 800 x 500 gives a page of 794
        // x 467.
        GetClientRect(TabControlHandle, &client);
        EXPECT_EQ(PlaceInParent(clsWKE.ViewWindows[0]),
                  (Placement{2, 30, client.right - 6, client.bottom - 33}));
        EXPECT_TRUE(IsWindowVisible(clsWKE.ViewWindows[0]));
    }

    // Minimised: the toolbar is not told, the layout still runs for 0 x 0.
    toolbarSizes.Clear();
    SendMessageA(browser.window(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_MESSAGES(toolbarSizes, {});
    // The negative width and height reach the platform, which keeps them at 0.
    EXPECT_EQ(PlaceInParent(AddressBoxHandle), (Placement{0, toolbar, 0, go.height}));
    // With a width of 0, GO lands at minus its own width, just outside the left edge, and keeps
    // its size.
    EXPECT_EQ(PlaceInParent(GoButtonHandle), (Placement{-go.width, toolbar, go.width, go.height}));
    EXPECT_EQ(PlaceInParent(TabControlHandle), (Placement{0, toolbar + go.height, 0, 0}));
    // Restored, everything is laid out again.
    SendMessageA(browser.window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(PlaceInParent(AddressBoxHandle), (Placement{0, toolbar, 800 - go.width, go.height}));
    EXPECT_EQ(PlaceInParent(TabControlHandle), (Placement{0, toolbar + go.height, 800, 600 - toolbar - go.height}));
}

// The commands' numbers are variables of the program, so a case holds the address and the value is
// read when the command is sent. The address also tells later which command a case is for.
struct CommandCase {
    const char* name;
    int* id;
    int code;
    std::vector<EngineCall> calls;   // view 101 is the current tab's; 102 the next one made
};

// Answers under which every command's action shows: a page loading, with
// history both ways.
void AnswerSoEveryActionShows(FakeEngine& engine)
{
    // With 0 the page counts as still loading, so Stop and GO go on to wkeStopLoading. Were it
    // complete, they would ask and then skip that call, as the Enter test below shows for a load.
    engine.loadComplete = 0;
    // Back and Forward ask the engine first and move only on a nonzero answer.
    engine.canGoBack = 1;
    engine.canGoForward = 1;
}

// Toolbar commands act for notification code 0 and 1 alike, while GO, a button, acts on 0 alone,
// the code for a click. A separator has a number of its own but no action. Each case lists the
// exact engine calls, so an extra call fails it just as a lacking one does.
TEST(MainWindowCommands, ToolbarCommandsActWhateverTheCode)
{
    // Adding a tab creates the view, hooks up its three callbacks, asks for its window and then
    // shows it. The view is 102 because that is the one queued below.
    const std::vector<EngineCall> add = {
        {"wkeCreateWebWindow", {0, 0, 0, 0, 1200, 700}}, {"wkeOnCreateView", {102, 0}},
        {"wkeOnTitleChanged", {102, 0}}, {"wkeOnURLChanged2", {102, 0}}, {"wkeGetWindowHandle", {102}},
        {"wkeShowWindow", {102, 1}}};
    std::vector<CommandCase> cases;
    for (int code : {0, 1}) {
        cases.push_back({"Add", &ID_TB_ADD, code, add});
        cases.push_back({"Back", &ID_TB_BACK, code, {{"wkeCanGoBack", {101}}, {"wkeGoBack", {101}}}});
        cases.push_back({"Forward", &ID_TB_FORWARD, code, {{"wkeCanGoForward", {101}}, {"wkeGoForward", {101}}}});
        cases.push_back({"Stop", &ID_TB_STOP, code, {{"wkeIsLoadComplete", {101}}, {"wkeStopLoading", {101}}}});
        cases.push_back({"Refresh", &ID_TB_REFRESH, code, {{"wkeReload", {101}}}});
        cases.push_back({"a separator's number", &ID_TB_SEP1, code, {}});
    }
    cases.push_back({"GO clicked", &ID_GO, 0,
                     {{"wkeIsLoadComplete", {101}}, {"wkeStopLoading", {101}}, {"wkeLoadURL", {101}, "http://a.example/"}}});
    cases.push_back({"GO with another code", &ID_GO, 1, {}});
    cases.push_back({"Command1 with another code", &ID_COMMAND1, 1, {}});

    for (const CommandCase& command : cases) {
        SCOPED_TRACE(std::string(command.name) + ", code " + std::to_string(command.code));
        // A fresh browser for each case, since Add leaves a second tab behind and the next case
        // counts on view 101 being the current tab.
        Browser browser;
        ASSERT_EQ(browser.AddTab(101), 0);
        SetWindowTextA(AddressBoxHandle, "http://a.example/");
        AnswerSoEveryActionShows(browser.engine());
        // Queued for every case though only Add uses it; if another command created a view by
        // mistake, the list of calls would show it.
        browser.engine().viewsToCreate.push_back(102);
        browser.engine().calls.clear();

        browser.Command(*command.id, command.code, ToolbarHandle);

        EXPECT_CALLS(browser.engine(), command.calls);
        EXPECT_EQ(WKEReady, 1);
        // Add is told by the address of its variable. It is the one command here that changes the
        // number of tabs.
        EXPECT_EQ(TabCount, command.id == &ID_TB_ADD ? 2 : 1);
    }
}

// Disposing empties the tabs and sets WKEReady to 0 but leaves the window standing. The second
// half then shows that commands bound to the engine have become silent.
TEST(MainWindowCommands, Command1ClickDisposesOfTheTabsAndTheEngineGoesQuiet)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);
    browser.engine().calls.clear();
    {
        TraceCapture trace;
        browser.Command(ID_COMMAND1, BN_CLICKED, Command1Handle);
        // One trace line is expected, ending in 2 with two tabs open. The capture covers the click
        // alone, so trace from the set-up cannot mix in.
        EXPECT_EQ(trace.bytes(), Line(Cell("clsWKE.Dispose()") + Signed(2)));
    }
    EXPECT_EQ(WKEReady, 0);
    EXPECT_EQ(TabCount, 0);
    EXPECT_EQ(TabItemCount(), 0);
    // The tabs go without a single engine call; the views are not destroyed one by one as they are
    // when a tab is closed.
    EXPECT_CALLS(browser.engine(), {});
    EXPECT_TRUE(IsWindow(browser.window()));

    // Nothing engine-bound acts any more.
    browser.engine().viewsToCreate.push_back(103);
    browser.Command(ID_TB_ADD, 0, ToolbarHandle);
    browser.Command(ID_TB_REFRESH, 0, ToolbarHandle);
    browser.Command(ID_GO, BN_CLICKED, GoButtonHandle);
    EXPECT_CALLS(browser.engine(), {});
    EXPECT_EQ(TabItemCount(), 0);
}

// The load hangs on the release of Enter, not on the press. A key held down repeats WM_KEYDOWN,
// which does nothing here, so one keystroke loads once.
TEST(MainWindowCommands, EnterInTheAddressBoxLoadsOnRelease)
{
    const struct {
        const char* name;
        UINT message;
        WPARAM key;
        bool loads;
    } cases[] = {
        {"Enter released", WM_KEYUP, VK_RETURN, true},
        {"Enter pressed", WM_KEYDOWN, VK_RETURN, false},
        {"another key released", WM_KEYUP, 'A', false},
        {"Escape released", WM_KEYUP, VK_ESCAPE, false},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        ASSERT_EQ(browser.AddTab(101), 0);
        SetWindowTextA(AddressBoxHandle, "http://a.example/");
        browser.engine().calls.clear();
        // The key goes straight to the address box, since that is the window whose handling is
        // under test; it does not depend on the focus.
        SendMessageA(AddressBoxHandle, check.message, check.key, 1);
        if (check.loads)
            EXPECT_CALLS(browser.engine(), {{"wkeIsLoadComplete", {101}}, {"wkeLoadURL", {101}, "http://a.example/"}});
        else
            EXPECT_CALLS(browser.engine(), {});
    }
}

// Closing the main window ends the process in its WM_DESTROY. Its
// destruction is refused, so what leads up to it can be watched: the window
// hidden, minimised, sent WM_CLOSE. Should the process end all the same, it
// ends as a failure.
class RefusedDestruction {
public:
    // Only one of these may live at a time, because the flag is shared and the first to go clears
    // it for all.
    explicit RefusedDestruction(HWND window)
    {
        active = true;
        static bool registered = false;
        // An exit handler cannot be taken back, so it is registered once per process and the flag
        // decides whether it does anything.
        if (!registered) {
            std::atexit(FailIfEndedWhileWatching);
            registered = true;
        }
        // Only hiding, minimising and WM_CLOSE are recorded. Showing the window or any other
        // resize would only clutter the list of steps.
        steps.Watch(window, "main window", [](UINT message, WPARAM wParam, LPARAM) {
            return (message == WM_SHOWWINDOW && wParam == FALSE) ||
                   (message == WM_SIZE && wParam == SIZE_MINIMIZED) || message == WM_CLOSE;
        });
        steps.RefuseDestruction(window);
    }
    // Clearing the flag lets the test program end normally later on. The recorder is a member and
    // goes after this.
    ~RefusedDestruction() { active = false; }
    bool hooked() const { return steps.hooked(); }

    MessageRecorder steps;

private:
    // Static because an exit handler takes no arguments and so has no object to look at.
    static bool active;
    static void FailIfEndedWhileWatching()
    {
        if (active) {
            std::fputs("the process ended while the main window's destruction was refused\n", stderr);
            // The process is already exiting, and calling exit again from an exit handler is
            // undefined. _Exit stops at once with status 3, so an early end cannot pass for
            // success.
            std::_Exit(3);
        }
    }
};
bool RefusedDestruction::active = false;

// The toolbar's close command hides, minimises and destroys the window in that order. No WM_CLOSE
// appears in the list, so this path differs from the system's close box tested next.
TEST(MainWindowClosing, CloseCommandHidesMinimisesAndDestroys)
{
    for (int code : {0, 1}) {
        SCOPED_TRACE("code " + std::to_string(code));
        Browser browser;
        ASSERT_EQ(browser.AddTab(101), 0);
        browser.engine().calls.clear();
        TraceCapture trace;
        {
            // The inner block ends the refusal before the fixture is torn down.
            RefusedDestruction refused(browser.window());
            ASSERT_TRUE(refused.hooked());
            browser.Command(ID_TB_CLOSE, code, ToolbarHandle);
            EXPECT_MESSAGES(refused.steps, {{"main window", WM_SHOWWINDOW, FALSE},
                                            {"main window", WM_SIZE, SIZE_MINIMIZED},
                                            DestructionRefused("main window")});
        }
        // Only the destroy handler disposes of the tabs.
        EXPECT_EQ(TabCount, 1);
        EXPECT_EQ(trace.bytes(), "");
        EXPECT_CALLS(browser.engine(), {});
    }
}

// SC_CLOSE is turned into a WM_CLOSE that carries both parameters on unchanged. The low four bits
// of a system command belong to Windows and must be masked off before comparing, or SC_CLOSE | 3
// would be missed. Minimising shows that other system commands still take their normal course.
TEST(MainWindowClosing, SystemCloseIsSentOnAsCloseAndAnswered0)
{
    const struct {
        const char* name;
        WPARAM command;
        LPARAM lParam;
        std::vector<ExpectedMessage> steps;
    } cases[] = {
        {"close box", SC_CLOSE, MAKELPARAM(700, 10),
         {{"main window", WM_CLOSE, SC_CLOSE, MAKELPARAM(700, 10)}, DestructionRefused("main window")}},
        {"low bits are the system's own", SC_CLOSE | 0x3, 0,
         {{"main window", WM_CLOSE, SC_CLOSE | 0x3, 0}, DestructionRefused("main window")}},
        {"another system command", SC_MINIMIZE, 0, {{"main window", WM_SIZE, SIZE_MINIMIZED}}},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        RefusedDestruction refused(browser.window());
        ASSERT_TRUE(refused.hooked());
        EXPECT_EQ(SendMessageA(browser.window(), WM_SYSCOMMAND, check.command, check.lParam), 0);
        EXPECT_MESSAGES(refused.steps, check.steps);
    }
}

// Builds the notification a tab control would send. The header is on the stack, which works
// because SendMessageA returns only after the window has handled it; posting the message would
// leave a dangling pointer.
void SendSelectionChange(HWND window, HWND from, UINT_PTR id, UINT code)
{
    NMHDR header = {};
    header.hwndFrom = from;
    header.idFrom = id;
    header.code = code;
    SendMessageA(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

// Two separate decisions hang on one notification. The focus moves if the sender's handle is the
// tab control, and the handler runs if the ID is 1003, so each can happen without the other. Both
// need the code for a change already made.
TEST(MainWindowNotify, SelectionChangeFocusesTheTabControlAndRunsTheHandlerForItsID)
{
    const struct {
        const char* name;
        bool fromTabControl;
        UINT_PTR id;
        UINT code;
        bool focusMoves;
        bool handlerRuns;
    } cases[] = {
        {"tab control without control ID", true, 0, static_cast<UINT>(TCN_SELCHANGE), true, false},
        {"tab control with its ID", true, 1003, static_cast<UINT>(TCN_SELCHANGE), true, true},
        {"another window with the tab control's ID", false, 1003, static_cast<UINT>(TCN_SELCHANGE), false, true},
        {"selection about to change", true, 1003, static_cast<UINT>(TCN_SELCHANGING), false, false},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Browser browser;
        ASSERT_EQ(browser.AddTab(101), 0);
        // The focus starts in the address box, so a move to the tab control can be told from no
        // move at all.
        SetFocus(AddressBoxHandle);
        ASSERT_EQ(GetFocus(), AddressBoxHandle);

        TraceCapture trace;
        SendSelectionChange(browser.window(), check.fromTabControl ? TabControlHandle : GoButtonHandle, check.id,
                            check.code);

        EXPECT_EQ(GetFocus(), check.focusMoves ? TabControlHandle : AddressBoxHandle);
        std::vector<std::string> lines = trace.lines();
        if (check.handlerRuns) {
            ASSERT_FALSE(lines.empty());
            // The handler's first trace line names the index of the selected tab, 0 for the only
            // one.
            EXPECT_EQ(lines[0], "ChangeChildWindow-->0");
        } else {
            EXPECT_TRUE(lines.empty()) << trace.bytes();
        }
    }
}

// Activation is shared with whatever else runs on the display, so these
// checks handle no queued input between a focus change and its check.
TEST(MainWindowFocus, SetFocusGoesToTheControlThatHadItLast)
{
    Browser browser;
    ControlData* record = GetControlData(browser.window());
    ASSERT_NE(record, nullptr);
    // Creating the controls gives the hidden Command1 the focus first, so
    // it is the window's focus before the user has put it anywhere.
    EXPECT_EQ(record->FocusControl, Command1Handle);
    // Taking the focus away first makes sure that the check after WM_SETFOCUS sees the handler's
    // work and not a focus left over from before.
    SetFocus(nullptr);
    SendMessageA(browser.window(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), Command1Handle);

    SetFocus(AddressBoxHandle);
    EXPECT_EQ(record->FocusControl, AddressBoxHandle);
    SetFocus(nullptr);
    SendMessageA(browser.window(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), AddressBoxHandle);

    // Deactivated and activated again: the window's own focus passes on.
    SetFocus(GoButtonHandle);
    EXPECT_EQ(record->FocusControl, GoButtonHandle);
    // A second top-level window is needed to take activation away from the main window. Activating
    // the main window again gives it the focus, and it hands that on to GO.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), GoButtonHandle);
    SetActiveWindow(browser.window());
    EXPECT_EQ(GetFocus(), GoButtonHandle);
    DestroyWindow(other);

    // A record that remembers no control sends the focus nowhere.
    record->FocusControl = nullptr;
    SendMessageA(browser.window(), WM_SETFOCUS, 0, 0);
    // GO had the focus just before, so the null result shows that an empty record clears the focus
    // instead of leaving it where it was.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(MainWindowColours, AddressBoxGetsItsOwnBrushAndColours)
{
    Browser browser;
    ControlData* record = GetControlData(AddressBoxHandle);
    ASSERT_NE(record, nullptr);
    WindowDC boxDC(AddressBoxHandle);
    HDC dc = boxDC.get();
    // An edit control sends this message to its parent before drawing. The answer is the brush for
    // the background, while the text colours are set on the device context passed along, so both
    // are checked.
    LRESULT brush = SendMessageA(browser.window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(AddressBoxHandle));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), record->BackBrush);
    // System colour brushes belong to Windows and keep their handle, which is why the handles can
    // be compared. They must not be deleted by the control that uses them.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
}

// Without an engine the tab control keeps its three placeholder items, and commands, notifications
// and resizing must get by without a view.
TEST(MainWindowWithoutEngine, PlaceholderTabsStayAndEngineCommandsDoNothing)
{
    Browser browser(Browser::EngineKind::None);
    ASSERT_TRUE(IsWindow(browser.window()));
    EXPECT_EQ(WKEReady, 0);
    EXPECT_EQ(clsWKE.TabHandle, nullptr);
    ASSERT_EQ(TabItemCount(), 3);
    EXPECT_EQ(TabItemText(0), "Tab 1");
    EXPECT_EQ(TabItemText(1), "Tab 2");
    EXPECT_EQ(TabItemText(2), "Tab 3");

    // Any engine call would find an empty slot and crash the test.
    SetWindowTextA(AddressBoxHandle, "http://a.example/");
    // Walks through the addresses of the command numbers, with code 0, the one that would make GO
    // act if an engine were there.
    for (int* id : {&ID_TB_ADD, &ID_TB_BACK, &ID_TB_FORWARD, &ID_TB_STOP, &ID_TB_REFRESH, &ID_GO})
        browser.Command(*id, 0, ToolbarHandle);
    SendSelectionChange(browser.window(), TabControlHandle, 1003, static_cast<UINT>(TCN_SELCHANGE));
    SendMessageA(browser.window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(TabItemCount(), 3);
    // The count covers tabs with a view, so it stays 0 while the control shows three items. The
    // two numbers must not be used for one another here.
    EXPECT_EQ(TabCount, 0);
    EXPECT_TRUE(CloseButtonsInTabControl().empty());
    EXPECT_EQ(WindowText(browser.window()), "Pelitravion");
}

}  // namespace
