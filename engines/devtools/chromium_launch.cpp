#include "engines/devtools/chromium_launch.h"

#include <windows.h>

namespace devtools {

std::vector<std::string> ChromiumSwitches(int width, int height)
{
    return {"--headless=new", "--remote-debugging-pipe",
            "--window-size=" + std::to_string(width) + "," + std::to_string(height),
            "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--mute-audio",
            // No crash reports: they hold the addresses of the pages.
            "--disable-breakpad",
            // Back and Forward load the page anew, so its title and address
            // are reported like any other load's.
            "--disable-features=BackForwardCache"};
}

std::string ChromiumLaunchScript(const std::string& runFolder, const std::string& chromium, int width, int height)
{
    std::string switches;
    for (const std::string& word : ChromiumSwitches(width, height))
        switches += word + " ";
    return "#!/bin/sh\n"
           "run=" + ShellQuoted(runFolder) + "\n"
           // The browser's standard output is its trace's alone.
           "exec > /dev/null 2>&1 < /dev/null\n"
           // The profile holds the pages' cookies and storage: this user's alone.
           "chmod 700 \"$run\"\n"
           "chromium=" + ShellQuoted(chromium) + "\n"
           "if [ ! -x \"$chromium\" ]; then echo 'no chromium' > \"$run/failed\"; exit 0; fi\n"
           // The DevTools connection: commands go to Chromium through "in",
           // answers and events come back through "out". Two pipes in a
           // folder only this user can enter, which only this user can open:
           // Chromium listens on no port at all.
           "if ! mkfifo -m 600 \"$run/in\" \"$run/out\"; then echo 'no pipes' > \"$run/failed\"; exit 0; fi\n"
           // Whatever Chromium writes outside its profile goes where its
           // home, temporary and configuration folders are: crash reports
           // with the addresses of pages, the singleton folder it leaves in
           // the temporary folder when it is killed. Here they go with the run.
           "mkdir -m 700 \"$run/home\" \"$run/tmp\" \"$run/config\" \"$run/cache\" \"$run/crash\"\n"
           "export HOME=\"$run/home\" TMPDIR=\"$run/tmp\" XDG_CONFIG_HOME=\"$run/config\" "
           "XDG_CACHE_HOME=\"$run/cache\"\n"
           ": > \"$run/pipes\"\n"
           // The sandbox cannot start as root; anyone else keeps it.
           "sandbox=\n"
           "[ \"$(id -u)\" = 0 ] && sandbox=--no-sandbox\n"
           // Opening a pipe waits for its other end: the browser opens "in",
           // then "out", once "pipes" is there. Holding both as descriptors 3
           // and 4, the subshell says "connected" and becomes Chromium;
           // setsid makes it lead a process group of its own, so its helpers
           // end with it.
           "(\n"
           "  exec 3<\"$run/in\" 4>\"$run/out\" && : > \"$run/connected\" &&\n"
           // The passwords' store is a file of the profile, not the desktop's
           // keyring.
           "  exec setsid \"$chromium\" " + switches +
           "--user-data-dir=\"$run/profile\" --password-store=basic --crash-dumps-dir=\"$run/crash\" "
           "$sandbox about:blank\n"
           ") > \"$run/chromium.log\" 2>&1 &\n"
           "pid=$!\n"
           "echo $pid > \"$run/pid.part\" && mv \"$run/pid.part\" \"$run/pid\"\n"
           // A browser that never opens its ends is given a minute.
           "waited=0\n"
           "while [ ! -e \"$run/connected\" ] && kill -0 $pid 2>/dev/null; do\n"
           "  waited=$((waited + 1))\n"
           "  if [ $waited -gt 600 ]; then kill -KILL $pid 2>/dev/null; break; fi\n"
           "  sleep 0.1\n"
           "done\n"
           "[ -e \"$run/connected\" ] || echo 'not started' > \"$run/failed\"\n"
           // Chromium ends by itself once the browser's ends of the pipes
           // close, however the browser ended: closed, killed, or its Wine
           // server gone. Whatever is left of its group and the run's folder
           // go after it.
           "wait $pid\n"
           "kill -KILL -$pid 2>/dev/null\n"
           "rm -rf \"$run\"\n";
}

std::string ChromiumStopCommand(int pid, const std::string& runFolder)
{
    const std::string removeFolder = "rm -rf " + ShellQuoted(runFolder);
    if (pid <= 0)
        return removeFolder;
    const std::string group = "-" + std::to_string(pid);
    // dash's kill takes a negative pid as a group, but not after "--". The
    // pid alone at the end: a start still waiting on its pipes has no group
    // of its own yet.
    return "kill -TERM " + group + " 2>/dev/null; "
           "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do "
           "kill -0 " + group + " 2>/dev/null || break; sleep 0.1; done; "
           "kill -KILL " + group + " 2>/dev/null; kill -KILL " + std::to_string(pid) + " 2>/dev/null; " +
           removeFolder;
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool StartUnixProgram(std::string commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

}  // namespace devtools
