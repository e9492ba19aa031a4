/*
 * Turns each input action into one run of a shell script and waits for it to end. The public
 * methods only build the script's words; Run gives the step a number, writes a small wrapper
 * script, starts it and collects its files. Steps are synchronous, and the test's windows keep
 * getting messages during the wait. An action succeeds only if its step finished in time with
 * status 0.
 */
#include "tests/engine/support/x_input.h"

#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/whole_file.h"
#include "tests/engine/support/unix_shell.h"
#include "tests/support/waiting.h"

#include <cstdlib>

namespace {

constexpr DWORD kStepDeadlineMs = 20000;

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

XInput::XInput(const std::string& folder) : folder_(folder)
{
    // File names are appended straight to folder_, so it must end in a backslash.
    if (!folder_.empty() && folder_.back() != '\\')
        folder_ += '\\';
    // Makes only the last level, so the parent must exist. A folder already there is kept and
    // used.
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Empty for a folder outside drive Z:, which Run checks before it writes anything.
    unixFolder_ = UnixPathOf(folder_);
}

// Each early return leaves finished false and status -1, so callers need no separate check for a
// step that never started.
XInputStep XInput::Run(const std::vector<std::string>& arguments, DWORD deadlineMs)
{
    XInputStep step;
    std::string name = "step-" + std::to_string(++steps_);
    std::string words;
    for (const std::string& argument : arguments)
        words += " " + devtools::ShellQuoted(argument);
    // Set before every step, even one that then succeeds, so a test must read LastFailure before
    // its next action.
    lastFailure_ = name + words;
    if (unixFolder_.empty()) {
        lastFailure_ += ": the steps' folder is not on drive Z:";
        return step;
    }
    // The same files have two spellings: the shell gets /tmp/x/step-1.out where this side reads
    // Z:\tmp\x\step-1.out.
    const std::string unixBase = unixFolder_ + name;
    // A folder kept from an earlier run holds steps of the same names.
    for (const char* ending : {".status", ".part", ".out", ".err"})
        DeleteFileA((folder_ + name + ending).c_str());
    // The status file appears whole, by a rename, after the output is complete.
    const std::string script = "#!/bin/sh\n"
                               // The bench's Chinese locale is Wine's alone; the shell has none.
                               "export LC_ALL=C.UTF-8\n"
                               "/bin/bash " + devtools::ShellQuoted(X_INPUT_SCRIPT) + words + " > " +
                               devtools::ShellQuoted(unixBase + ".out") + " 2> " + devtools::ShellQuoted(unixBase + ".err") + "\n"
                               "echo $? > " + devtools::ShellQuoted(unixBase + ".part") + " && mv " +
                               devtools::ShellQuoted(unixBase + ".part") + " " + devtools::ShellQuoted(unixBase + ".status") + "\n";
    if (!devtools::WriteWholeFile(folder_ + name + ".sh", script)) {
        lastFailure_ += ": its script could not be written";
        return step;
    }
    // The double quotes keep a folder with spaces one argument.
    std::string commandLine = "Z:\\bin\\sh \"" + unixBase + ".sh\"";
    if (!devtools::StartUnixProgram(commandLine)) {
        lastFailure_ += ": /bin/sh could not be started";
        return step;
    }

    const std::string statusFile = folder_ + name + ".status";
    // A status file left from an earlier run would end this wait at once, hence the deletions
    // above.
    step.finished = PumpUntil([&] { return FileExists(statusFile); }, deadlineMs);
    // Read after a timeout too, so a test can see what the step had printed by then.
    step.output = devtools::ReadWholeFile(folder_ + name + ".out");
    while (!step.output.empty() && (step.output.back() == '\n' || step.output.back() == '\r'))
        step.output.pop_back();
    step.errors = devtools::ReadWholeFile(folder_ + name + ".err");
    // The file holds the text of echo, such as "1" and a newline; atoi stops at the newline.
    if (step.finished)
        step.status = std::atoi(devtools::ReadWholeFile(statusFile).c_str());
    if (!step.finished)
        lastFailure_ += ": no status within the deadline";
    else if (step.status != 0)
        lastFailure_ += ": status " + std::to_string(step.status) + ": " + step.errors;
    return step;
}

// An empty result covers a failed step, a timeout and a script that printed nothing.
std::string XInput::FindWindowNamed(const std::string& nameRegex)
{
    XInputStep step = Run({"window", nameRegex}, kStepDeadlineMs);
    return step.finished && step.status == 0 ? step.output : std::string();
}

bool XInput::Click(const std::string& xWindow, POINT screen)
{
    XInputStep step = Run({"click", xWindow, std::to_string(screen.x), std::to_string(screen.y)}, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Type(const std::string& xWindow, const std::string& text)
{
    XInputStep step = Run({"type", xWindow, text}, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Key(const std::string& xWindow, const std::string& key)
{
    XInputStep step = Run({"key", xWindow, key}, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

// All the keys go to the script in one step, in the order given, rather than one run for each.
bool XInput::Keys(const std::string& xWindow, const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments = {"key", xWindow};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    XInputStep step = Run(arguments, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Move(const std::string& xWindow, POINT screen)
{
    XInputStep step = Run({"move", xWindow, std::to_string(screen.x), std::to_string(screen.y)}, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Clicks(const std::string& xWindow, POINT screen, Button button, int count, const std::string& held)
{
    // The button travels as its enumerator's number, so those values must be the ones the script
    // expects.
    std::vector<std::string> arguments = {"clicks", xWindow, std::to_string(screen.x), std::to_string(screen.y),
                                          std::to_string(static_cast<int>(button)), std::to_string(count)};
    // Left out when empty: the script then gets six words, and a seventh only when something is
    // held.
    if (!held.empty())
        arguments.push_back(held);
    XInputStep step = Run(arguments, kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Drag(const std::string& xWindow, POINT from, POINT to)
{
    XInputStep step = Run({"drag", xWindow, std::to_string(from.x), std::to_string(from.y), std::to_string(to.x),
                           std::to_string(to.y)},
                          kStepDeadlineMs);
    return step.finished && step.status == 0;
}

bool XInput::Wheel(const std::string& xWindow, POINT screen, bool up, const std::string& held)
{
    std::vector<std::string> arguments = {"wheel", xWindow, std::to_string(screen.x), std::to_string(screen.y),
                                          up ? "up" : "down"};
    // As in Clicks, the optional word comes last, so the places of the others never shift.
    if (!held.empty())
        arguments.push_back(held);
    XInputStep step = Run(arguments, kStepDeadlineMs);
    return step.finished && step.status == 0;
}
