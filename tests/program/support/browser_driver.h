// Drives a running Pelitravion from a test: input posted to its windows as
// the system would post it, notifications fired through its probe engine,
// and its window tree read back. Every step that posts waits, with a
// deadline, until the browser's loop has dispatched what was posted.
#pragma once

#include "tests/program/support/browser_snapshot.h"
#include "tests/program/support/program_runner.h"

#include <string>

class BrowserDriver {
public:
    // Waits for the main window and the probe; a failure is recorded when
    // either does not appear in time.
    explicit BrowserDriver(RunningProgram& program, DWORD timeoutMs = 15000);

    bool Ready() const { return mainWindow_ != nullptr && control_ != nullptr; }
    HWND MainWindow() const { return mainWindow_; }

    // The window tree now; an empty snapshot, and a failure, when the probe
    // does not answer.
    BrowserSnapshot Snapshot();

    // A raw probe command and its reply ("" and a failure when none).
    std::string Ask(const std::string& command);
    // Waits until everything posted so far has been dispatched, or the
    // probe has gone.
    void Settle();

    // WM_COMMAND with the ID and code 0, as a toolbar button sends it.
    void Command(int id);
    // A left-button press and release at a point of the window's client area.
    void Click(HWND window, POINT client);

    void FireTitle(WebView view, const std::string& utf8Title);
    void FireURL(WebView view, const std::string& utf8Address);
    void FireNewWindow(WebView view, const std::string& utf8Address);

private:
    HWND mainWindow_ = nullptr;
    HWND control_ = nullptr;
};
