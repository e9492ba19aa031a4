// probe_ctl: drives the probe engine inside a running Pelitravion from a
// shell, run through the build's wine-run.sh. The probe is named by the
// folder it lies in (a Unix path is taken as Wine's Z: drive).
//
//   probe_ctl wait FOLDER [MS]      waits (15 s by default) for the probe and
//                                   the visible main window beside it
//   probe_ctl snapshot FOLDER       prints the window tree
//   probe_ctl ask FOLDER WORD...    sends one probe command (the words
//                                   joined by spaces, each \xHH in them
//                                   turned into that byte) and prints the
//                                   reply
//   probe_ctl command FOLDER ID     posts WM_COMMAND ID to the main window,
//                                   as a toolbar button does, and waits
//                                   until the browser has dispatched it
//                                   ("ok gone" when the probe went with it)
//
// Replies are printed as the probe gives them, lines ending in "\n". Exit
// status: 0 done, 1 the probe is missing, did not answer or answered an
// error, 2 a usage error.
#include "tests/program/support/probe_link.h"
#include "tests/support/waiting.h"

#include <shellapi.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultWaitMs = 15000;
constexpr DWORD kPollMs = 20;

std::string Utf8(const wchar_t* wide)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return std::string();
    std::string text(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(bytes - 1);
    return text;
}

// Wine reads a program's arguments in the Unix locale's character set, and
// without the bench's zh_CN.UTF-8 installed every byte beyond ASCII is
// lost: such texts come escaped instead.
std::string Unescaped(const std::string& word)
{
    std::string bytes;
    for (std::size_t index = 0; index < word.size(); ++index) {
        if (word[index] == '\\' && index + 3 < word.size() && word[index + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(word[index + 2])) &&
            std::isxdigit(static_cast<unsigned char>(word[index + 3]))) {
            bytes += static_cast<char>(std::strtoul(word.substr(index + 2, 2).c_str(), nullptr, 16));
            index += 3;
        } else {
            bytes += word[index];
        }
    }
    return bytes;
}

std::vector<std::string> Arguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 0; index < count; ++index)
        arguments.push_back(Utf8(wide[index]));
    LocalFree(wide);
    return arguments;
}

void Print(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int Fail(const std::string& why)
{
    std::string line = "probe_ctl: " + why + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 1;
}

std::string WindowsFolder(const std::string& folder)
{
    return !folder.empty() && folder[0] == '/' ? "Z:" + folder : folder;
}

int Usage()
{
    Fail("usage: probe_ctl wait|snapshot|ask|command FOLDER ...");
    return 2;
}

int Wait(const std::string& folder, DWORD timeoutMs)
{
    const bool ready = WaitUntil(
        [&] {
            HWND control = FindProbeControlInFolder(folder);
            return control != nullptr && MainWindowBesideProbe(control) != nullptr;
        },
        timeoutMs, kPollMs);
    if (!ready)
        return Fail("no probe with a visible main window in " + folder);
    Print("ready\n");
    return 0;
}

int Ask(HWND control, const std::string& command)
{
    std::string reply;
    if (!AskProbe(control, command, &reply))
        return Fail("the probe did not answer \"" + command + "\"");
    Print(reply.back() == '\n' ? reply : reply + "\n");
    return reply.compare(0, 2, "ok") == 0 ? 0 : 1;
}

int PostCommand(HWND control, int id)
{
    HWND mainWindow = MainWindowBesideProbe(control);
    if (mainWindow == nullptr)
        return Fail("no visible main window beside the probe");
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    if (!SettleProbe(control)) {
        if (!IsWindow(control)) {
            Print("ok gone\n");
            return 0;
        }
        return Fail("the browser did not dispatch the command in time");
    }
    Print("ok\n");
    return 0;
}

}  // namespace

int main()
{
    std::vector<std::string> arguments = Arguments();
    if (arguments.size() < 3)
        return Usage();
    const std::string& action = arguments[1];
    std::string folder = WindowsFolder(arguments[2]);
    if (action == "wait")
        return Wait(folder, arguments.size() > 3 ? std::strtoul(arguments[3].c_str(), nullptr, 10) : kDefaultWaitMs);

    HWND control = FindProbeControlInFolder(folder);
    if (control == nullptr)
        return Fail("no probe in " + folder);
    if (action == "snapshot")
        return Ask(control, "snapshot");
    if (action == "ask" && arguments.size() > 3) {
        std::string command = Unescaped(arguments[3]);
        for (std::size_t index = 4; index < arguments.size(); ++index)
            command += " " + Unescaped(arguments[index]);
        return Ask(control, command);
    }
    if (action == "command" && arguments.size() == 4)
        return PostCommand(control, std::atoi(arguments[3].c_str()));
    return Usage();
}
