// The real Pelitravion.exe with the built-in engine beside it, started by
// a test in a folder of its own with variables of the test's choosing,
// its trace collected, and what a test reads of its windows from outside.
#pragma once

#include "tests/program/support/browser_facts.h"
#include "tests/support/window_text.h"

#include <windows.h>

#include <map>
#include <string>
#include <thread>

// The folder of the test program, ending in a backslash.
std::string FolderOfThisProgram();

// The page window of the current tab: the visible child of the tab
// control that is not a close button.
HWND VisiblePage(HWND tabControl);
// A colour on the screen as it is shown now.
COLORREF ScreenColour(POINT point);
// Screencast frames are JPEG: a colour is near the page's, not equal to it.
bool LooksLike(COLORREF colour, COLORREF wanted);
std::string ColourText(COLORREF colour);

// The Windows clipboard's text, "" when it has none; and put text on it.
// The test program runs in the browser's prefix: its clipboard is the
// browser's.
std::wstring ClipboardText();
bool SetClipboardText(const std::wstring& text);

class BrowserRun {
public:
    BrowserRun() = default;
    ~BrowserRun();
    BrowserRun(const BrowserRun&) = delete;
    BrowserRun& operator=(const BrowserRun&) = delete;

    // The program and the engine copied into folder (made if need be) and
    // started there, with these variables set on top of the test's own;
    // true once its main window shows.
    bool Start(const std::string& folder, const std::map<std::wstring, std::wstring>& variables);

    // As a user does: the address put into the box, then GO.
    void Go(const std::string& address);
    bool CaptionBecomes(const std::string& caption);
    int TabCount() const;
    // WM_CLOSE, as the close box sends it; the exit status, or -1 when the
    // program did not end in time.
    int Close();
    // Ended at once, with no code of its own run.
    bool Kill();
    // Its standard output so far; whole once it has ended.
    std::string Trace();

    DWORD ProcessId() const { return started_.dwProcessId; }
    HANDLE Process() const { return started_.hProcess; }
    HWND MainWindow() const { return mainWindow_; }
    HWND AddressBox() const;
    HWND TabControl() const;
    // The current tab's view window.
    HWND Page() const { return VisiblePage(TabControl()); }
    std::string Caption() const { return TextOf(mainWindow_); }
    // A visible top-level window of the browser's of the class ("#32768"
    // for a menu, "#32770" for a dialog), or 0.
    HWND FindWindowOfClass(const char* className) const;

private:
    void Finish();

    PROCESS_INFORMATION started_ = {};
    HANDLE outputRead_ = nullptr;
    std::thread reader_;
    std::string output_;
    CRITICAL_SECTION outputLock_;
    bool lockMade_ = false;
    HWND mainWindow_ = nullptr;
};
