/*
 * Runs Unix commands from a Windows process under Wine by way of files in a folder both sides can
 * name. Run writes a shell script there, starts it and waits for its status file; Signal and
 * WriteProgram build on Run. A folder with no Unix path makes all three fail.
 */
#include "tests/engine/support/unix_shell.h"

#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/whole_file.h"
#include "tests/support/waiting.h"

#include <cstdlib>

std::string UnixPathOf(const std::string& windowsPath)
{
    if (windowsPath.size() < 3 || (windowsPath[0] != 'Z' && windowsPath[0] != 'z') || windowsPath[1] != ':' ||
        windowsPath[2] != '\\')
        return std::string();
    // Dropping only the drive and colon keeps the first backslash, which becomes the root slash:
    // Z:\tmp\run gives /tmp/run.
    std::string path = windowsPath.substr(2);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

UnixShell::UnixShell(const std::string& folder) : folder_(folder)
{
    // File names are appended directly to the folder, so it has to end in a separator.
    if (!folder_.empty() && folder_.back() != '\\')
        folder_ += '\\';
    CreateDirectoryA(folder_.c_str(), nullptr);
    unixFolder_ = UnixPathOf(folder_);
}

UnixResult UnixShell::Run(const std::string& command, DWORD deadlineMs)
{
    UnixResult result;
    if (unixFolder_.empty())
        return result;
    // Process id and counter keep commands apart when several processes or calls share the folder.
    const std::string name = "command-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++commands_);
    const std::string unixBase = unixFolder_ + name;
    // A status file left by an earlier process with the same id would end the wait below at once,
    // with the wrong result.
    for (const char* ending : {".status", ".part", ".out"})
        DeleteFileA((folder_ + name + ending).c_str());
    // The status file appears whole, by a rename, after the output is complete.
    const std::string script = "#!/bin/sh\n"
                               "export LC_ALL=C.UTF-8\n"
                               "( " + command + " ) > " + devtools::ShellQuoted(unixBase + ".out") + " 2>&1\n"
                               "echo $? > " + devtools::ShellQuoted(unixBase + ".part") + " && mv " +
                               devtools::ShellQuoted(unixBase + ".part") + " " +
                               devtools::ShellQuoted(unixBase + ".status") + "\n";
    if (!devtools::WriteWholeFile(folder_ + name + ".sh", script))
        return result;
    std::string commandLine = "Z:\\bin\\sh \"" + unixBase + ".sh\"";
    if (!devtools::StartUnixProgram(commandLine))
        return result;
    const std::string statusFile = folder_ + name + ".status";
    result.finished = PumpUntil([&] { return GetFileAttributesA(statusFile.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                deadlineMs);
    // Read even after a timeout, so the caller still gets what the command had printed by then.
    result.output = devtools::ReadWholeFile(folder_ + name + ".out");
    while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r'))
        result.output.pop_back();
    if (result.finished)
        result.status = std::atoi(devtools::ReadWholeFile(statusFile).c_str());
    return result;
}

bool UnixShell::Signal(int pid, const char* signal)
{
    // To kill, 0 means the caller's own group and -1 every process it may signal. Other negative
    // numbers pass: -1234 signals group 1234.
    if (pid == 0 || pid == -1)
        return false;
    // dash's kill takes a negative pid as a group, but not after "--".
    UnixResult result = Run(std::string("kill -") + signal + " " + std::to_string(pid));
    return result.finished && result.status == 0;
}

bool UnixShell::WriteProgram(const std::string& name, const std::string& script, std::string& unixPath)
{
    unixPath = unixFolder_ + name;
    if (unixFolder_.empty() || !devtools::WriteWholeFile(folder_ + name, script))
        return false;
    // The shell needs the execute permission to start the script by its path.
    UnixResult result = Run("chmod 755 " + devtools::ShellQuoted(unixPath));
    return result.finished && result.status == 0;
}
