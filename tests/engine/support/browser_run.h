// The real Pelitravion.exe with the built-in engine beside it, run from a
// folder of its own by a test that drives it as a user would and reads its
// windows, clipboard, menus and dialogs back from this process, in the same
// Wine prefix.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

class BrowserRun {
public:
    ~BrowserRun();
    // Started from folderName beside this test; true once its main window shows.
    bool Start(const std::string& folderName, DWORD deadlineMs);
    // Closed as its close box does; its exit status, or -1 past the deadline.
    int Close(DWORD deadlineMs);

    DWORD ProcessId() const { return process_.dwProcessId; }
    HANDLE Process() const { return process_.hProcess; }
    HWND MainWindow() const { return mainWindow_; }
    HWND AddressBox() const;
    HWND TabControl() const;
    int TabCount() const;
    // The current tab's view window.
    HWND Page() const;
    std::string Caption() const;

    // A visible top-level window of the browser's of the class, or 0.
    HWND FindWindowOfClass(const char* className) const;

private:
    PROCESS_INFORMATION process_ = {};
    HANDLE outputRead_ = nullptr;
    std::thread reader_;
    std::string output_;
    HWND mainWindow_ = nullptr;
};

// Texts of another process's windows: WM_GETTEXT is carried across.
std::string TextOf(HWND window);
std::wstring WideTextOf(HWND window);

// The Windows clipboard's text, "" when it has none; and put text on it.
std::wstring ClipboardText();
bool SetClipboardText(const std::wstring& text);

// The folder of this test program, ending in a backslash.
std::string FolderOfThisProgram();
