// The real Pelitravion.exe on the built-in engine, run from a test: a copy
// with the engine beside it in a folder of the test's, its standard output
// collected, driven by messages posted as the system posts a user's input,
// and read back across the process boundary.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

class BrowserRun {
public:
    BrowserRun() = default;
    BrowserRun(const BrowserRun&) = delete;
    BrowserRun& operator=(const BrowserRun&) = delete;
    // A browser still running is ended outright.
    ~BrowserRun();

    // Starts the browser from a folder named name beside this test, with
    // these variables added to its environment; true once its main window
    // shows within deadlineMs.
    bool Start(const std::string& name, const std::vector<std::pair<std::string, std::string>>& environment,
               DWORD deadlineMs);

    HWND MainWindow() const { return mainWindow_; }
    DWORD ProcessId() const { return started_.dwProcessId; }
    HANDLE Process() const { return started_.hProcess; }

    // As a user does: the address typed into the box, then GO.
    void Go(const std::string& address);
    // A toolbar command, as its button sends it.
    void Command(int id);
    // A click on the "X" of tab index.
    bool CloseTab(int index);

    std::string Caption() const;
    int CaptionLength() const;
    std::string AddressBoxText() const;
    int TabCount() const;
    std::string TabCaption(int index) const;
    // The page window of the current tab.
    HWND VisiblePage() const;

    // Whether the browser's thread takes a message within deadlineMs, and
    // how long it took.
    bool Answers(DWORD deadlineMs, DWORD* took = nullptr) const;
    // Closes the main window as its close box does and waits for the end;
    // the exit status, or -1 when it did not end within deadlineMs.
    long Close(DWORD deadlineMs);
    // Ends the browser outright, as a crash or the task manager would.
    void Kill();

    // Standard output so far: the trace, once the browser has ended.
    const std::string& Output() const { return output_; }

private:
    HWND Control(int id) const;

    PROCESS_INFORMATION started_ = {};
    HANDLE outputRead_ = nullptr;
    std::thread reader_;
    std::string output_;
    HWND mainWindow_ = nullptr;
};

// Texts of another process's windows: WM_GETTEXT is carried across.
std::string TextOf(HWND window);
