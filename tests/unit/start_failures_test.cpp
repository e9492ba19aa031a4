// Starts whose main window cannot be made: the platform calls of the
// creation are made to fail on purpose, through the test program's import
// table. A failure that lasts ends the start with one trace line naming the
// step and the error code; one that passes leaves the start as it would
// have been.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/import_hook.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/support/control_data.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kMainClass[] = "FORM_PELITRAVION_FRMBROWSER_CLASS";
const char kFailureLine[] = "CreateMainWindow-->the main window could not be created";
constexpr int kEveryCall = -1;

// The calls that fail: which platform function, for which class or icon
// name, how many times (kEveryCall: all of them), with which error code.
struct Plan {
    const char* call = "";
    std::string target;
    int failures = 0;
    DWORD error = 0;
};

Plan plan;
int mainClassRegistrations = 0;

bool FailsNow(const char* call, const std::string& target)
{
    if (plan.failures == 0 || lstrcmpA(plan.call, call) != 0 || plan.target != target)
        return false;
    if (plan.failures > 0)
        --plan.failures;
    SetLastError(plan.error);
    return true;
}

std::string NameOf(LPCSTR name)
{
    return IS_INTRESOURCE(name) ? std::string() : std::string(name);
}

std::string ClassOfWindow(HWND window)
{
    char name[260] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

using RegisterClassExAFunction = ATOM(WINAPI*)(const WNDCLASSEXA*);
using CreateWindowExAFunction = HWND(WINAPI*)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU,
                                              HINSTANCE, LPVOID);
using SetPropAFunction = BOOL(WINAPI*)(HWND, LPCSTR, HANDLE);
using LoadImageAFunction = HANDLE(WINAPI*)(HINSTANCE, LPCSTR, UINT, int, int, UINT);

RegisterClassExAFunction systemRegisterClassExA;
CreateWindowExAFunction systemCreateWindowExA;
SetPropAFunction systemSetPropA;
LoadImageAFunction systemLoadImageA;

ATOM WINAPI PlannedRegisterClassExA(const WNDCLASSEXA* windowClass)
{
    std::string name = NameOf(windowClass->lpszClassName);
    if (FailsNow("RegisterClassExA", name))
        return 0;
    ATOM atom = systemRegisterClassExA(windowClass);
    if (atom != 0 && name == kMainClass)
        ++mainClassRegistrations;
    return atom;
}

HWND WINAPI PlannedCreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (FailsNow("CreateWindowExA", NameOf(className)))
        return nullptr;
    return systemCreateWindowExA(extendedStyle, className, text, style, x, y, width, height, parent, menu, instance,
                                 param);
}

// Only the record under "FLY_PTR" fails, and only on a window of the class
// planned.
BOOL WINAPI PlannedSetPropA(HWND window, LPCSTR property, HANDLE data)
{
    if (NameOf(property) == "FLY_PTR" && FailsNow("SetPropA", ClassOfWindow(window)))
        return FALSE;
    return systemSetPropA(window, property, data);
}

HANDLE WINAPI PlannedLoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    if (FailsNow("LoadImageA", NameOf(name)))
        return nullptr;
    return systemLoadImageA(instance, name, type, width, height, flags);
}

// A start must never end the test process: the browser's WM_DESTROY would
// end it with status 0, which would pass for a success.
bool processMayNotEnd = false;

void FailWhenTheProcessEnds()
{
    if (!processMayNotEnd)
        return;
    std::fputs("the process ended during a start: a failed creation ran the browser's WM_DESTROY\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

BOOL CALLBACK CountMainWindow(HWND window, LPARAM count)
{
    if (ClassOfWindow(window) == kMainClass)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int MainWindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountMainWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

class StartFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool guardRegistered = false;
        if (!guardRegistered) {
            std::atexit(FailWhenTheProcessEnds);
            guardRegistered = true;
        }
        hooks_.push_back(std::make_unique<ImportHook>("user32.dll", "RegisterClassExA",
                                                      reinterpret_cast<const void*>(PlannedRegisterClassExA)));
        systemRegisterClassExA = hooks_.back()->original<RegisterClassExAFunction>();
        hooks_.push_back(std::make_unique<ImportHook>("user32.dll", "CreateWindowExA",
                                                      reinterpret_cast<const void*>(PlannedCreateWindowExA)));
        systemCreateWindowExA = hooks_.back()->original<CreateWindowExAFunction>();
        hooks_.push_back(std::make_unique<ImportHook>("user32.dll", "SetPropA",
                                                      reinterpret_cast<const void*>(PlannedSetPropA)));
        systemSetPropA = hooks_.back()->original<SetPropAFunction>();
        hooks_.push_back(std::make_unique<ImportHook>("user32.dll", "LoadImageA",
                                                      reinterpret_cast<const void*>(PlannedLoadImageA)));
        systemLoadImageA = hooks_.back()->original<LoadImageAFunction>();
        for (const auto& hook : hooks_)
            ASSERT_TRUE(hook->installed());
        processMayNotEnd = true;
        ForgetMainWindowClass();
    }

    void TearDown() override
    {
        processMayNotEnd = false;
        plan = Plan();
        hooks_.clear();
    }

    // Every case registers the class anew, so registrations can be counted.
    static void ForgetMainWindowClass()
    {
        UnregisterClassA(kMainClass, GetModuleHandleA(nullptr));
        mainClassRegistrations = 0;
    }

private:
    std::vector<std::unique_ptr<ImportHook>> hooks_;
};

// The traced lines of one whole start through MainLoop, its message loop
// told to end at once should a window come up after all.
std::vector<std::string> LinesOfFailingStart()
{
    ModuleHandle = GetModuleHandleA(nullptr);
    AssignControlIDs();
    TraceCapture capture;
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
    MainLoop();
    MSG left;
    while (PeekMessageA(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return capture.lines();
}

struct FailingStep {
    const char* name;
    const char* call;
    const char* target;
    DWORD error;
    const char* named;   // what the line says after the colon
};

const FailingStep kFailingSteps[] = {
    {"class registration", "RegisterClassExA", kMainClass, ERROR_NOT_ENOUGH_MEMORY, "class registration, error 8"},
    {"the main window", "CreateWindowExA", kMainClass, ERROR_INVALID_WINDOW_HANDLE, "CreateWindowExA, error 1400"},
    {"the window's record", "SetPropA", kMainClass, ERROR_NO_SYSTEM_RESOURCES, "the window's record, error 1450"},
    {"the toolbar", "CreateWindowExA", TOOLBARCLASSNAMEA, ERROR_NOT_ENOUGH_MEMORY, "a control (toolbar), error 8"},
    {"a toolbar image", "LoadImageA", "IMAGE_BACK_32", ERROR_NOT_ENOUGH_MEMORY,
     "a toolbar image (IMAGE_BACK_32), error 8"},
    {"the address box", "CreateWindowExA", "Edit", ERROR_INVALID_WINDOW_HANDLE,
     "a control (AddressBox), error 1400"},
    {"the tab control", "CreateWindowExA", "SysTabControl32", ERROR_NOT_ENOUGH_MEMORY,
     "a control (TabControl1), error 8"},
};

TEST_F(StartFailure, AStepThatKeepsFailingIsNamedWithItsErrorCode)
{
    for (const FailingStep& step : kFailingSteps) {
        SCOPED_TRACE(step.name);
        ForgetMainWindowClass();
        plan = {step.call, step.target, kEveryCall, step.error};
        std::vector<std::string> lines = LinesOfFailingStart();
        EXPECT_EQ(MainWindowsOfThisThread(), 0);

        std::vector<std::string> failureLines;
        for (const std::string& line : lines) {
            if (line.compare(0, 18, "CreateMainWindow--") == 0)
                failureLines.push_back(line);
        }
        ASSERT_EQ(failureLines.size(), 1u);
        EXPECT_EQ(failureLines[0], std::string(kFailureLine) + ": " + step.named);
        EXPECT_EQ(lines.back(), failureLines[0]);
        EXPECT_LE(mainClassRegistrations, 1);
    }
}

// What a start with no failure traces, for the comparison.
std::vector<std::string> LinesOfCleanStart()
{
    TraceCapture capture;
    Browser browser;
    EXPECT_TRUE(IsWindow(browser.window()));
    return capture.lines();
}

TEST_F(StartFailure, AStepThatFailsOnceIsTriedAgainAndTheWindowOpensAsAlways)
{
    const std::vector<std::string> cleanLines = LinesOfCleanStart();
    for (const FailingStep& step : kFailingSteps) {
        SCOPED_TRACE(step.name);
        ForgetMainWindowClass();
        plan = {step.call, step.target, 1, step.error};
        TraceCapture capture;
        Browser browser;
        EXPECT_EQ(plan.failures, 0) << "the planned failure never happened";

        HWND window = browser.window();
        ASSERT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(IsZoomed(window));
        EXPECT_EQ(MainWindowHandle, window);
        EXPECT_EQ(MainWindowsOfThisThread(), 1);
        EXPECT_EQ(mainClassRegistrations, 1);
        EXPECT_EQ(capture.lines(), cleanLines);

        // The window is whole: every control in it, every button with its image.
        ASSERT_TRUE(IsWindow(ToolbarHandle));
        EXPECT_EQ(GetParent(ToolbarHandle), window);
        for (HWND control : {Command1Handle, AddressBoxHandle, GoButtonHandle, TabControlHandle}) {
            ASSERT_TRUE(IsWindow(control));
            EXPECT_EQ(GetParent(control), window);
        }
        const int kButtonImages[] = {0, -1, 1, -1, 2, 3, 4, 5};
        ASSERT_EQ(SendMessageA(ToolbarHandle, TB_BUTTONCOUNT, 0, 0), 8);
        for (int index = 0; index < 8; ++index) {
            TBBUTTON button = {};
            SendMessageA(ToolbarHandle, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
            if (kButtonImages[index] >= 0) {
                EXPECT_EQ(button.iBitmap, kButtonImages[index]) << "button " << index;
            }
        }
        auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(ToolbarHandle, TB_GETIMAGELIST, 0, 0));
        EXPECT_EQ(ImageList_GetImageCount(images), 6);
    }
}

// Windows destroys a window whose WM_CREATE failed, with a WM_DESTROY, after
// its record was taken off again; that destruction must leave the process
// to write its line.
TEST_F(StartFailure, AWindowWithoutItsRecordIsDestroyedWithoutEndingTheProcess)
{
    Browser browser;
    HWND window = browser.window();
    ASSERT_TRUE(IsWindow(window));
    DetachControlData(window);
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(TabControlHandle));
}

}  // namespace
