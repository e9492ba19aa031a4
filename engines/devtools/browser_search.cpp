#include "engines/devtools/browser_search.h"

#include <cwctype>

namespace devtools {

const wchar_t kBrowserVariable[] = L"PELITRAVION_BROWSER";

namespace {

const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Edge first: every Windows 10 and 11 has it.
const wchar_t* const kRegisteredNames[] = {L"msedge.exe", L"chrome.exe", L"chromium.exe"};

// Below an install folder.
const wchar_t* const kInstalledPrograms[] = {
    L"Microsoft\\Edge\\Application\\msedge.exe",
    L"Google\\Chrome\\Application\\chrome.exe",
    L"Chromium\\Application\\chrome.exe",
};

// The 64-bit Program Files (a 32-bit program's ProgramFiles names the
// other one), the 32-bit one, and the per-user one.
const wchar_t* const kInstallFolderVariables[] = {L"ProgramW6432", L"ProgramFiles(x86)", L"ProgramFiles",
                                                  L"LOCALAPPDATA"};

struct RegistryPlace {
    RegistryRoot root;
    RegistryView view;
};

// A user's own registration goes before the machine's, as for the shell.
const RegistryPlace kRegistryPlaces[] = {
    {RegistryRoot::kCurrentUser, RegistryView::k64Bit},
    {RegistryRoot::kLocalMachine, RegistryView::k64Bit},
    {RegistryRoot::kLocalMachine, RegistryView::k32Bit},
};

bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (std::towlower(a[index]) != std::towlower(b[index]))
            return false;
    }
    return true;
}

std::wstring WithoutTrailingBackslashes(std::wstring folder)
{
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// A registered path may come in double quotes.
std::wstring Unquoted(std::wstring path)
{
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        return path.substr(1, path.size() - 2);
    return path;
}

// Each install folder once, in order, whatever its variables repeat.
std::vector<std::wstring> InstallFolders(const BrowserLookups& lookups)
{
    std::vector<std::wstring> folders;
    for (const wchar_t* name : kInstallFolderVariables) {
        const std::wstring folder = WithoutTrailingBackslashes(lookups.Variable(name));
        if (!IsFullWindowsPath(folder + L"\\"))
            continue;
        bool seen = false;
        for (const std::wstring& earlier : folders)
            seen = seen || SameFolder(earlier, folder);
        if (!seen)
            folders.push_back(folder);
    }
    return folders;
}

BrowserChoice Found(const std::wstring& program)
{
    BrowserChoice choice;
    choice.kind = BrowserChoice::kWindows;
    choice.program = program;
    return choice;
}

BrowserChoice NoneFound(const std::wstring& lookedFor)
{
    BrowserChoice choice;
    choice.lookedFor = lookedFor;
    return choice;
}

BrowserChoice NamedBrowser(const BrowserLookups& lookups, const std::wstring& named)
{
    const std::wstring what = std::wstring(kBrowserVariable) + L"=" + named;
    if (!IsFullWindowsPath(named))
        return NoneFound(what + L" (not a full path)");
    if (!lookups.FileExists(named))
        return NoneFound(what);
    return Found(named);
}

}  // namespace

bool IsFullWindowsPath(const std::wstring& path)
{
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    // \\server\share\..., also \\?\C:\...; not "\\" alone.
    return path.size() >= 5 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\' &&
           path.find(L'\\', 3) != std::wstring::npos;
}

BrowserChoice ChooseBrowser(const BrowserLookups& lookups)
{
    // "set NAME="C:\Program Files\..."" keeps the quotes in the value.
    const std::wstring named = Unquoted(lookups.Variable(kBrowserVariable));
    if (!named.empty())
        return NamedBrowser(lookups, named);
    if (lookups.UnixChromiumUnderWine()) {
        BrowserChoice choice;
        choice.kind = BrowserChoice::kShell;
        return choice;
    }

    std::wstring lookedFor = std::wstring(kBrowserVariable) + L"; App Paths";
    for (const wchar_t* name : kRegisteredNames) {
        lookedFor += std::wstring(L" ") + name;
        for (const RegistryPlace& place : kRegistryPlaces) {
            // A registration left behind by a browser since removed names
            // a file that is not there.
            const std::wstring program =
                Unquoted(lookups.RegistryDefault(place.root, place.view, std::wstring(kAppPaths) + name));
            if (IsFullWindowsPath(program) && lookups.FileExists(program))
                return Found(program);
        }
    }
    const std::vector<std::wstring> folders = InstallFolders(lookups);
    for (const wchar_t* installed : kInstalledPrograms) {
        for (const std::wstring& folder : folders) {
            const std::wstring program = folder + L"\\" + installed;
            lookedFor += L"; " + program;
            if (lookups.FileExists(program))
                return Found(program);
        }
    }
    return NoneFound(lookedFor);
}

}  // namespace devtools
