// Sets the scene for the README's screenshots: starts Pelitravion, opens one
// tab per address given (the toolbar's Add, then the address typed into the
// address box and GO), waits until each page has reported its title, and
// prints the main window's screen rectangle. It then waits for a line on
// standard input, closes the window and waits for the program to end.
//
//   screenshot_driver.exe PELITRAVION_EXE ADDRESS...
#include "tests/support/control_ids.h"
#include "tests/support/main_window_search.h"
#include "tests/support/waiting.h"
#include "tests/support/window_text.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kDeadlineMs = 30000;

LRESULT TabCount(HWND tabControl)
{
    DWORD_PTR count = 0;
    SendMessageTimeoutA(tabControl, TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
    return static_cast<LRESULT>(count);
}

// A new tab, then the address typed into the box and GO; done once the
// window's caption shows a title other than the new tab's.
bool OpenPage(HWND mainWindow, const char* address)
{
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    const LRESULT before = TabCount(tabControl);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kAddCommand, 0), 0);
    if (!WaitUntil([&] { return TabCount(tabControl) == before + 1; }, kDeadlineMs))
        return false;
    const std::string newTabCaption = TextOf(mainWindow);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address), SMTO_ABORTIFHUNG, 2000,
                        &ignored);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
    return WaitUntil(
        [&] {
            std::string caption = TextOf(mainWindow);
            return !caption.empty() && caption != newTabCaption && caption != "Pelitravion";
        },
        kDeadlineMs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot_driver PELITRAVION_EXE ADDRESS...\n");
        return 2;
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    std::string folder = argv[1];
    folder = folder.substr(0, folder.find_last_of('\\'));
    // The browser's trace is not wanted here: its standard handles are none.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &started)) {
        std::fprintf(stderr, "screenshot_driver: %s did not start\n", argv[1]);
        return 1;
    }
    HWND mainWindow = nullptr;
    bool ready = WaitUntil([&] { return (mainWindow = FindVisibleMainWindow(started.dwProcessId)) != nullptr; }, kDeadlineMs);
    for (int i = 2; ready && i < argc; ++i) {
        ready = OpenPage(mainWindow, argv[i]);
        if (!ready)
            std::fprintf(stderr, "screenshot_driver: %s gave no title\n", argv[i]);
    }
    if (ready) {
        // The last frames of the last page.
        Sleep(1500);
        RECT bounds = {};
        GetWindowRect(mainWindow, &bounds);
        std::printf("window %ld %ld %ld %ld\n", bounds.left, bounds.top, bounds.right - bounds.left,
                    bounds.bottom - bounds.top);
        std::fflush(stdout);
        char line[16];
        std::fgets(line, sizeof line, stdin);
    }
    if (mainWindow != nullptr)
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 15000) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return ready ? 0 : 1;
}
