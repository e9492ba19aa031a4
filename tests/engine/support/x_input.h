// Real input through the X server from a test that runs under Wine: each
// step is tests/program/support/x_input.sh run as a Unix program. Wine
// gives no handle to wait on for one, so the step's output and exit status
// come back through files in a folder of the test's, within a deadline.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct XInputStep {
    bool finished = false;   // false: no status within the deadline
    int status = -1;
    std::string output;      // standard output, trailing newline removed
    std::string errors;      // standard error
};

class XInput {
public:
    // folder: a Windows path on drive Z: (the Unix root) for the steps' files.
    explicit XInput(const std::string& folder);

    // The X window id of the visible window whose name matches nameRegex, or "".
    std::string FindWindowNamed(const std::string& nameRegex);
    // A left click at a screen point, over the X window xWindow.
    bool Click(const std::string& xWindow, POINT screen);
    // ASCII text typed into whatever has the keyboard in xWindow.
    bool Type(const std::string& xWindow, const std::string& text);
    // A key pressed and released in xWindow, by its X name ("Return").
    bool Key(const std::string& xWindow, const std::string& key);

    // What the last step that failed reported, for a test's message.
    const std::string& LastFailure() const { return lastFailure_; }

private:
    XInputStep Run(const std::vector<std::string>& arguments, DWORD deadlineMs);

    std::string folder_;       // Windows path, ending in a backslash
    std::string unixFolder_;   // the same as a Unix path, ending in a slash
    int steps_ = 0;
    std::string lastFailure_;
};
