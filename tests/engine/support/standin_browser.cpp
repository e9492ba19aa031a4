// A stand-in for Edge or Chrome, for the tests of the engine's Windows
// start: a Windows program that is started as such a browser is, checks
// what it was given, then relays the DevTools connection between the two
// pipes it inherited and a real Chromium it starts the Unix way (with the
// engine's own Unix start).
//
// What it checks: the pipes are named by --remote-debugging-io-pipes, with
// --headless=new, --remote-debugging-pipe and a --user-data-dir; both are
// pipes it inherited, and it inherited no other handle at all; the profile
// folder is in this user's temporary folder and lets no one else in. A
// failed check ends it before it relays anything, so the browser gets no
// page. It also starts a helper process of its own that does nothing but
// wait, as a browser's renderers do, for the tests to see that the job
// ends helpers too, and puts a file into the profile as a browser would.
//
// What it saw and did goes, a line at a time, to the file
// PELITRAVION_STANDIN_REPORT names (UTF-8):
//   started PID            its own Windows process id
//   program PATH           its own full path
//   argument TEXT          each argument after the program, in order
//   failed WHY             a check failed (it then ends with status 3)
//   checked                every check passed
//   helper PID             its helper's process id
//   relaying               Chromium holds its pipes; the connection is relayed
//   page ID                Chromium told of a page target of that id
//   command METHOD [ID]    the engine sent a command of the Target domain, with
//                          the id of the target it names
//   ended                  one side of the connection has ended
#include "engines/devtools/chromium_process.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kHelperSwitch[] = L"--type=stand-in-helper";
constexpr DWORD kHelperLifetimeMs = 120000;
constexpr ULONG_PTR kLastHandleTried = 0x10000;
constexpr DWORD kRelayChunk = 64 * 1024;
constexpr int kChecksFailed = 3;
constexpr int kNoChromium = 4;

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string converted(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &converted[0], bytes, nullptr,
                            nullptr);
    return converted;
}

void Report(const std::string& line)
{
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"PELITRAVION_STANDIN_REPORT", path, MAX_PATH) == 0)
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::vector<std::wstring> Arguments()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int index = 0; words != nullptr && index < count; ++index)
        arguments.push_back(words[index]);
    LocalFree(words);
    return arguments;
}

// The value of every argument that starts with prefix.
std::vector<std::wstring> Values(const std::vector<std::wstring>& arguments, const std::wstring& prefix)
{
    std::vector<std::wstring> values;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        if (arguments[index].compare(0, prefix.size(), prefix) == 0)
            values.push_back(arguments[index].substr(prefix.size()));
    }
    return values;
}

bool ReadHandleNumber(const std::wstring& text, HANDLE& handle)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoul(text.c_str(), nullptr, 10)));
    return true;
}

// Both named handles, inherited pipes; "" when they are.
std::string CheckPipes(const std::vector<std::wstring>& arguments, HANDLE& reads, HANDLE& writes)
{
    const std::vector<std::wstring> pipes = Values(arguments, L"--remote-debugging-io-pipes=");
    if (pipes.size() != 1)
        return "--remote-debugging-io-pipes given " + std::to_string(pipes.size()) + " times";
    const std::size_t comma = pipes[0].find(L',');
    if (comma == std::wstring::npos || !ReadHandleNumber(pipes[0].substr(0, comma), reads) ||
        !ReadHandleNumber(pipes[0].substr(comma + 1), writes) || reads == writes)
        return "--remote-debugging-io-pipes=" + Utf8(pipes[0]) + " names no two handles";
    for (HANDLE handle : {reads, writes}) {
        DWORD flags = 0;
        const std::string name = std::to_string(reinterpret_cast<ULONG_PTR>(handle));
        if (!GetHandleInformation(handle, &flags))
            return "handle " + name + " is not open";
        if (!(flags & HANDLE_FLAG_INHERIT))
            return "handle " + name + " was not inherited";
        if (GetFileType(handle) != FILE_TYPE_PIPE)
            return "handle " + name + " is no pipe";
    }
    // Only the end commands come from can be peeked at.
    DWORD waiting = 0;
    if (!PeekNamedPipe(reads, nullptr, 0, nullptr, &waiting, nullptr))
        return "the first handle is not the end to read commands from";
    for (const wchar_t* needed : {L"--headless=new", L"--remote-debugging-pipe"}) {
        bool found = false;
        for (std::size_t index = 1; index < arguments.size(); ++index)
            found = found || arguments[index] == needed;
        if (!found)
            return "no " + Utf8(needed);
    }
    return std::string();
}

// A handle this process did not open itself is inheritable: it came from
// the process that started it. Every handle value is tried.
std::string CheckNothingElseInherited(HANDLE reads, HANDLE writes)
{
    std::string leaked;
    for (ULONG_PTR value = 4; value <= kLastHandleTried; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (handle == reads || handle == writes || !GetHandleInformation(handle, &flags) ||
            !(flags & HANDLE_FLAG_INHERIT))
            continue;
        leaked += " " + std::to_string(value) + " (type " + std::to_string(GetFileType(handle)) + ")";
    }
    return leaked.empty() ? std::string() : "inherited handles besides the pipes:" + leaked;
}

std::wstring UserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::wstring();
    std::vector<unsigned char> user(512);
    DWORD size = 0;
    std::wstring text;
    if (GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder)
{
    return path.size() > folder.size() && CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()),
                                                               folder.c_str(), static_cast<int>(folder.size()),
                                                               TRUE) == CSTR_EQUAL;
}

// In the user's temporary folder, and no one but the user may open it.
// Wine keeps a folder's access as Unix permissions and shows them as an
// access list with the system's account always in it: that account is
// let pass, any other one fails the check.
std::string CheckProfile(const std::vector<std::wstring>& arguments, std::wstring& profile)
{
    const std::vector<std::wstring> folders = Values(arguments, L"--user-data-dir=");
    if (folders.size() != 1)
        return "--user-data-dir given " + std::to_string(folders.size()) + " times";
    profile = folders[0];
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    if (!StartsWithFolder(profile, temporary))
        return "the profile " + Utf8(profile) + " is not in " + Utf8(temporary);
    const DWORD attributes = GetFileAttributesW(profile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "the profile " + Utf8(profile) + " is no folder";

    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(profile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "the profile's access cannot be read";
    const std::wstring user = UserSid();
    std::string others;
    bool userIn = false;
    for (DWORD index = 0; acl != nullptr && index < acl->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        if (!GetAce(acl, index, reinterpret_cast<void**>(&entry)) ||
            entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        wchar_t* sid = nullptr;
        if (!ConvertSidToStringSidW(&entry->SidStart, &sid))
            continue;
        const std::wstring who = sid;
        LocalFree(sid);
        if (who == user)
            userIn = true;
        else if (who != L"S-1-5-18")
            others.append(" ").append(Utf8(who));
    }
    LocalFree(descriptor);
    if (acl == nullptr)
        return "the profile lets everyone in";
    if (!others.empty())
        return "the profile lets in" + others;
    if (!userIn)
        return "the profile does not let its user in";
    return std::string();
}

// A file as a browser leaves in its profile, one folder down.
void WriteIntoProfile(const std::wstring& profile)
{
    const std::wstring folder = profile + L"\\Default";
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE file = CreateFileW((folder + L"\\Preferences").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "{}", 2, &written, nullptr);
        CloseHandle(file);
    }
}

DWORD StartHelper(const std::wstring& program)
{
    std::wstring commandLine = L"\"" + program + L"\" " + kHelperSwitch;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &started))
        return 0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
}

// One direction of the connection: plain handles on the browser's side,
// overlapped ones on Chromium's.
struct Relay {
    HANDLE from;
    bool fromOverlapped;
    HANDLE to;
    bool toOverlapped;
    bool fromEngine;
};

// The pages Chromium tells of and the engine's commands about targets, so
// that the tests see which page the engine takes for a view.
void ReportTargets(const std::string& message, bool fromEngine)
{
    if (message.find("Target.") == std::string::npos)
        return;
    const nlohmann::json parsed = nlohmann::json::parse(message, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("method") || !parsed["method"].is_string())
        return;
    const std::string method = parsed["method"].get<std::string>();
    const nlohmann::json params = parsed.value("params", nlohmann::json::object());
    if (fromEngine && method.compare(0, 7, "Target.") == 0) {
        const std::string target = params.is_object() ? params.value("targetId", std::string()) : std::string();
        Report("command " + method + (target.empty() ? "" : " " + target));
    } else if (!fromEngine && method == "Target.targetCreated" && params.is_object()) {
        const nlohmann::json info = params.value("targetInfo", nlohmann::json::object());
        if (info.is_object() && info.value("type", std::string()) == "page")
            Report("page " + info.value("targetId", std::string()));
    }
}

// Messages end with a zero byte, and a read may end anywhere in one.
void ReportMessages(std::string& pending, const char* bytes, DWORD count, bool fromEngine)
{
    pending.append(bytes, count);
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\0', start)) != std::string::npos; start = end + 1)
        ReportTargets(pending.substr(start, end - start), fromEngine);
    pending.erase(0, start);
}

bool Transfer(HANDLE handle, bool overlapped, bool reading, char* bytes, DWORD size, DWORD& done)
{
    done = 0;
    if (!overlapped) {
        return reading ? ReadFile(handle, bytes, size, &done, nullptr) && done > 0
                       : WriteFile(handle, bytes, size, &done, nullptr) && done > 0;
    }
    OVERLAPPED operation = {};
    operation.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL finished = reading ? ReadFile(handle, bytes, size, nullptr, &operation)
                            : WriteFile(handle, bytes, size, nullptr, &operation);
    bool ok = (finished || GetLastError() == ERROR_IO_PENDING) &&
              GetOverlappedResult(handle, &operation, &done, TRUE) && done > 0;
    CloseHandle(operation.hEvent);
    return ok;
}

DWORD WINAPI RelayMain(void* parameter)
{
    const Relay& relay = *static_cast<Relay*>(parameter);
    std::vector<char> chunk(kRelayChunk);
    std::string pending;
    DWORD got = 0;
    while (Transfer(relay.from, relay.fromOverlapped, true, chunk.data(), kRelayChunk, got)) {
        ReportMessages(pending, chunk.data(), got, relay.fromEngine);
        for (DWORD sent = 0, count = 0; sent < got; sent += count) {
            if (!Transfer(relay.to, relay.toOverlapped, false, chunk.data() + sent, got - sent, count))
                return 0;
        }
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    const std::vector<std::wstring> arguments = Arguments();
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        if (arguments[index] == kHelperSwitch) {
            Sleep(kHelperLifetimeMs);
            return 0;
        }
    }

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    Report("started " + std::to_string(GetCurrentProcessId()));
    Report("program " + Utf8(self));
    for (std::size_t index = 1; index < arguments.size(); ++index)
        Report("argument " + Utf8(arguments[index]));

    HANDLE reads = nullptr;
    HANDLE writes = nullptr;
    std::wstring profile;
    std::string failure = CheckPipes(arguments, reads, writes);
    if (failure.empty())
        failure = CheckNothingElseInherited(reads, writes);
    if (failure.empty())
        failure = CheckProfile(arguments, profile);
    if (!failure.empty()) {
        Report("failed " + failure);
        return kChecksFailed;
    }
    Report("checked");
    WriteIntoProfile(profile);
    Report("helper " + std::to_string(StartHelper(self)));

    std::unique_ptr<devtools::ChromiumProcess> chromium = devtools::MakeShellChromium();
    if (!chromium->Start(nullptr)) {
        Report("failed no Chromium");
        chromium->Stop();
        return kNoChromium;
    }
    const devtools::PipeEnds ends = chromium->TakePipeEnds();
    Relay commands = {reads, false, ends.commands, true, true};
    Relay answers = {ends.answers, true, writes, false, false};
    HANDLE relays[2] = {CreateThread(nullptr, 0, RelayMain, &commands, 0, nullptr),
                        CreateThread(nullptr, 0, RelayMain, &answers, 0, nullptr)};
    Report("relaying");
    if (relays[0] != nullptr && relays[1] != nullptr)
        WaitForMultipleObjects(2, relays, FALSE, INFINITE);
    Report("ended");
    // Closing Chromium's ends ends it; the other relay may still be in a
    // call on them, so the process goes at once.
    chromium->Stop();
    ExitProcess(0);
}
