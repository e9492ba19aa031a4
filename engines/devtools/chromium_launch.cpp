#include "engines/devtools/chromium_launch.h"

#include <cstdlib>

namespace devtools {

std::string ChromiumLaunchScript(const std::string& runFolder, int width, int height)
{
    const std::string size = std::to_string(width) + "," + std::to_string(height);
    return "#!/bin/sh\n"
           "run='" + runFolder + "'\n"
           // The profile holds the pages' cookies and storage: this user's alone.
           "chmod 700 \"$run\"\n"
           "chromium=/usr/bin/chromium\n"
           "if [ ! -x \"$chromium\" ]; then echo 'no chromium' > \"$run/failed\"; exit 0; fi\n"
           // The sandbox cannot start as root; anyone else keeps it.
           "sandbox=\n"
           "[ \"$(id -u)\" = 0 ] && sandbox=--no-sandbox\n"
           // setsid: Chromium leads a process group of its own, so its helpers
           // end with it.
           "setsid \"$chromium\" --headless=new --remote-debugging-address=127.0.0.1 "
           "--remote-debugging-port=0 --user-data-dir=\"$run/profile\" --window-size=" + size + " "
           "--disable-gpu --disable-quic --no-first-run --no-default-browser-check "
           "--disable-background-networking --disable-component-update --disable-sync "
           "--disable-default-apps --disable-extensions --mute-audio --password-store=basic "
           // Back and Forward load the page anew, so its title and address are
           // reported like any other load's.
           "--disable-features=BackForwardCache "
           "$sandbox about:blank > \"$run/chromium.log\" 2>&1 < /dev/null &\n"
           "pid=$!\n"
           "echo $pid > \"$run/pid.part\" && mv \"$run/pid.part\" \"$run/pid\"\n"
           // The watchdog: once a DevTools connection to Chromium has been seen,
           // three seconds without one end Chromium.
           "(\n"
           "  seen=0; gone=0; waited=0\n"
           "  while kill -0 $pid 2>/dev/null; do\n"
           "    sleep 1\n"
           "    port=$(head -n 1 \"$run/profile/DevToolsActivePort\" 2>/dev/null)\n"
           "    if [ -n \"$port\" ]; then\n"
           "      hex=$(printf '%04X' \"$port\")\n"
           "      if awk -v p=\":$hex\" 'substr($2, length($2) - 4) == p && $4 == \"01\" { found = 1 } "
           "END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null; then seen=1; gone=0; "
           "else gone=$((gone + 1)); fi\n"
           "    fi\n"
           "    waited=$((waited + 1))\n"
           "    if { [ $seen = 1 ] && [ $gone -ge 3 ]; } || { [ $seen = 0 ] && [ $waited -ge 60 ]; }; then\n"
           "      kill -TERM -$pid 2>/dev/null; sleep 2; kill -KILL -$pid 2>/dev/null\n"
           "      rm -rf \"$run\"; exit 0\n"
           "    fi\n"
           "  done\n"
           ") > /dev/null 2>&1 < /dev/null &\n";
}

std::string ChromiumStopCommand(int pid, const std::string& runFolder)
{
    const std::string group = "-" + std::to_string(pid);
    // dash's kill takes a negative pid as a group, but not after "--".
    return "kill -TERM " + group + " 2>/dev/null; "
           "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do "
           "kill -0 " + group + " 2>/dev/null || break; sleep 0.1; done; "
           "kill -KILL " + group + " 2>/dev/null; rm -rf '" + runFolder + "'";
}

bool ReadDevToolsActivePort(const std::string& text, int& port, std::string& path)
{
    std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return false;
    std::string portLine = text.substr(0, lineEnd);
    if (!portLine.empty() && portLine.back() == '\r')
        portLine.pop_back();
    if (portLine.empty() || portLine.size() > 5)
        return false;
    for (char c : portLine) {
        if (c < '0' || c > '9')
            return false;
    }
    port = std::atoi(portLine.c_str());
    if (port <= 0 || port > 65535)
        return false;
    path = text.substr(lineEnd + 1);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path.compare(0, 10, "/devtools/") == 0;
}

}  // namespace devtools
