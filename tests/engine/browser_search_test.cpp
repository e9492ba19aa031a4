// Which browser the engine starts: the order of the search on a made-up
// registry and folder tree, and this system's answers read from the real
// registry and files of the test's prefix.
#include "engines/devtools/browser_lookups.h"
#include "engines/devtools/browser_search.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace devtools {
namespace {

// The trailing backslash lets a program name be appended directly. The fake registry matches whole
// keys by their exact text, so this prefix has to be spelled just as the search spells it.
const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;
constexpr RegistryView k64 = RegistryView::k64Bit;
constexpr RegistryView k32 = RegistryView::k32Bit;

// One App Paths entry of the made-up registry. The value is the raw default text, so a row can
// give it quotes, no folder at all, or a path whose file is not there.
struct Registration {
    RegistryRoot root;
    RegistryView view;
    const wchar_t* name;   // below App Paths
    const wchar_t* value;
};

using Environment = std::map<std::wstring, std::wstring>;

// Answers the search from containers a test fills beforehand, with no call to the system. What was
// not put in comes back as an empty string or false. Texts are compared exactly, case included,
// which is stricter than Windows itself.
class FakeLookups : public BrowserLookups {
public:
    std::wstring Variable(const std::wstring& name) const override
    {
        // A lookup by find, since operator[] would insert the name and cannot be used in a const
        // method. An unset variable and one set to nothing both come back empty, so the search
        // cannot tell them apart.
        auto found = environment.find(name);
        return found == environment.end() ? std::wstring() : found->second;
    }
    bool UnixChromiumUnderWine() const override
    {
        // Notes the question whatever the answer is, so the test can tell a search that never
        // asked from one that was told no.
        unixAsked = true;
        return unixChromium;
    }
    std::wstring RegistryDefault(RegistryRoot root, RegistryView view, const std::wstring& key) const override
    {
        // Root and view are part of the key: an entry stored for the machine's 32-bit view is
        // found only by a question for that view, so a search that skipped a view would fail its
        // row.
        auto found = registry.find(std::make_tuple(root, view, key));
        return found == registry.end() ? std::wstring() : found->second;
    }
    // Folders are never in the set unless a row lists them, so C:\Program Files answers false even
    // while a file below it is listed.
    bool FileExists(const std::wstring& path) const override { return files.count(path) != 0; }

    Environment environment;
    bool unixChromium = false;
    std::map<std::tuple<RegistryRoot, RegistryView, std::wstring>, std::wstring> registry;
    std::set<std::wstring> files;
    // Mutable because the const method UnixChromiumUnderWine sets it.
    mutable bool unixAsked = false;
};

// A 64-bit Windows as a 32-bit program sees it.
const Environment kWindows64 = {
    {L"ProgramFiles", L"C:\\Program Files (x86)"},
    {L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
    {L"ProgramW6432", L"C:\\Program Files"},
    {L"LOCALAPPDATA", L"C:\\Users\\李雷\\AppData\\Local"},
};
// Without ProgramW6432 and ProgramFiles(x86) there is a single Program Files, which leaves two
// install roots instead of three.
const Environment kWindows32 = {
    {L"ProgramFiles", L"C:\\Program Files"},
    {L"LOCALAPPDATA", L"C:\\Users\\李雷\\AppData\\Local"},
};

// Edge lies in the x86 Program Files and Chrome in the 64-bit one, so rows that find them by
// install folder cover both roots.
const wchar_t kEdge[] = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const wchar_t kChrome[] = L"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const wchar_t kUserChrome[] = L"C:\\Users\\李雷\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";
const wchar_t kUserChromium[] = L"C:\\Users\\李雷\\AppData\\Local\\Chromium\\Application\\chrome.exe";
const wchar_t kUserEdge[] = L"C:\\Users\\李雷\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe";
// Lies outside the install folders the search tries, so only the variable can lead to it; the
// space in it shows that the path is taken whole.
const wchar_t kNamed[] = L"D:\\Browsers\\My Chrome\\chrome.exe";

// One row: what the system holds, then the choice expected from it. A registration does not bring
// its file along; files has to list it too. program is filled only for kWindows and lookedFor only
// for kNone, and the other one is expected empty; for kShell both are.
struct SearchCase {
    const char* what;
    Environment environment;
    bool unixChromium;
    std::vector<Registration> registered;
    std::vector<std::wstring> files;
    BrowserChoice::Kind kind;
    std::wstring program;     // kWindows
    std::wstring lookedFor;   // kNone
};

// Takes the environment by value, so the shared constants stay as they are and calls can be
// nested. A name already present is replaced, which is how one row gives ProgramFiles a trailing
// backslash.
Environment With(Environment environment, const std::wstring& name, const std::wstring& value)
{
    environment[name] = value;
    return environment;
}

// The exact text expected when nothing is found: three browsers times three folders, nine paths,
// with the browser as the outer order. In kWindows64 ProgramFiles and ProgramFiles(x86) hold the
// same folder, which must appear once. App Paths are told by program name only, so a dead
// registered path such as C:\gone\msedge.exe does not show up.
const std::wstring kWholeSearch64 =
    L"PELITRAVION_BROWSER; App Paths msedge.exe chrome.exe chromium.exe"
    L"; C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"
    L"; C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe"
    L"; C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"
    L"; C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"
    L"; C:\\Program Files\\Chromium\\Application\\chrome.exe"
    L"; C:\\Program Files (x86)\\Chromium\\Application\\chrome.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Chromium\\Application\\chrome.exe";

// Three browsers times two folders, six paths. The row with odd folder variables expects this same
// text: the trailing backslash must not be doubled, and the ProgramW6432 that is no full path must
// add nothing.
const std::wstring kWholeSearch32 =
    L"PELITRAVION_BROWSER; App Paths msedge.exe chrome.exe chromium.exe"
    L"; C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe"
    L"; C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"
    L"; C:\\Program Files\\Chromium\\Application\\chrome.exe"
    L"; C:\\Users\\李雷\\AppData\\Local\\Chromium\\Application\\chrome.exe";

// Most rows put a competitor beside the expected answer, so that a wrong order picks the wrong one
// instead of passing by luck. The row for a bare msedge.exe even lists that name as an existing
// file, so it must be refused for its form. The rows copy the environments and texts above while
// the program starts, so those must stay defined before this table.
const SearchCase kSearchCases[] = {
    {"the variable wins over the Unix Chromium and every installed browser",
     With(kWindows64, L"PELITRAVION_BROWSER", kNamed), true, {{kMachine, k64, L"msedge.exe", kEdge}},
     {kNamed, kEdge}, BrowserChoice::kWindows, kNamed, L""},
    {"a variable naming no file is the one place looked in",
     With(kWindows64, L"PELITRAVION_BROWSER", L"C:\\nowhere\\msedge.exe"), true,
     {{kMachine, k64, L"msedge.exe", kEdge}}, {kEdge}, BrowserChoice::kNone, L"",
     L"PELITRAVION_BROWSER=C:\\nowhere\\msedge.exe"},
    {"a variable naming a folder names no browser", With(kWindows64, L"PELITRAVION_BROWSER", L"C:\\Program Files"),
     false, {}, {kEdge}, BrowserChoice::kNone, L"", L"PELITRAVION_BROWSER=C:\\Program Files"},
    {"a name without its folder is looked for nowhere, not in the current folder",
     With(kWindows64, L"PELITRAVION_BROWSER", L"msedge.exe"), false, {}, {L"msedge.exe", kEdge},
     BrowserChoice::kNone, L"", L"PELITRAVION_BROWSER=msedge.exe (not a full path)"},
    {"a path relative to the current drive is not a full one",
     With(kWindows64, L"PELITRAVION_BROWSER", L"\\Browsers\\chrome.exe"), false, {}, {L"\\Browsers\\chrome.exe"},
     BrowserChoice::kNone, L"", L"PELITRAVION_BROWSER=\\Browsers\\chrome.exe (not a full path)"},
    {"a browser on a share", With(kWindows64, L"PELITRAVION_BROWSER", L"\\\\server\\apps\\chrome.exe"), false, {},
     {L"\\\\server\\apps\\chrome.exe"}, BrowserChoice::kWindows, L"\\\\server\\apps\\chrome.exe", L""},
    {"a variable set with its quotes, as the command prompt's set keeps them",
     With(kWindows64, L"PELITRAVION_BROWSER", std::wstring(L"\"") + kNamed + L"\""), false, {}, {kNamed},
     BrowserChoice::kWindows, kNamed, L""},
    {"an empty variable counts as none", With(kWindows64, L"PELITRAVION_BROWSER", L""), false, {}, {kEdge},
     BrowserChoice::kWindows, kEdge, L""},
    {"under Wine the Unix Chromium comes next, before any registration", kWindows64, true,
     {{kMachine, k64, L"msedge.exe", kEdge}}, {kEdge}, BrowserChoice::kShell, L"", L""},
    {"App Paths: Edge before Chrome before Chromium, wherever each is registered", kWindows64, false,
     {{kUser, k64, L"chrome.exe", kUserChrome}, {kMachine, k64, L"chromium.exe", kUserChromium},
      {kMachine, k32, L"msedge.exe", kEdge}},
     {kUserChrome, kUserChromium, kEdge}, BrowserChoice::kWindows, kEdge, L""},
    {"the user's own registration before the machine's", kWindows64, false,
     {{kMachine, k64, L"msedge.exe", kEdge}, {kUser, k64, L"msedge.exe", kUserEdge}}, {kEdge, kUserEdge},
     BrowserChoice::kWindows, kUserEdge, L""},
    {"the machine's 64-bit view before its 32-bit one", kWindows64, false,
     {{kMachine, k32, L"chrome.exe", kUserChrome}, {kMachine, k64, L"chrome.exe", kChrome}}, {kChrome, kUserChrome},
     BrowserChoice::kWindows, kChrome, L""},
    {"a registration in the 32-bit view (WOW6432Node) alone", kWindows64, false,
     {{kMachine, k32, L"msedge.exe", kEdge}}, {kEdge}, BrowserChoice::kWindows, kEdge, L""},
    {"a registration left behind by a removed browser is passed over", kWindows64, false,
     {{kMachine, k64, L"msedge.exe", L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\old.exe"},
      {kMachine, k64, L"chrome.exe", kChrome}},
     {kChrome}, BrowserChoice::kWindows, kChrome, L""},
    {"a registered path in quotes", kWindows64, false,
     {{kMachine, k64, L"chrome.exe", L"\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\""}}, {kChrome},
     BrowserChoice::kWindows, kChrome, L""},
    {"a registered name without a folder is no path: the install folders follow", kWindows64, false,
     {{kMachine, k64, L"chrome.exe", L"chrome.exe"}}, {L"chrome.exe", kEdge}, BrowserChoice::kWindows, kEdge, L""},
    {"install folders: Edge wherever it is before Chrome", kWindows64, false, {}, {kChrome, kUserEdge},
     BrowserChoice::kWindows, kUserEdge, L""},
    {"install folders: the 64-bit Program Files first", kWindows64, false, {},
     {L"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe", kChrome}, BrowserChoice::kWindows,
     kChrome, L""},
    {"Chromium installed for the user alone", kWindows64, false, {}, {kUserChromium}, BrowserChoice::kWindows,
     kUserChromium, L""},
    {"nothing on a 64-bit Windows: every place named once", kWindows64, false,
     {{kMachine, k64, L"msedge.exe", L"C:\\gone\\msedge.exe"}}, {}, BrowserChoice::kNone, L"", kWholeSearch64},
    {"nothing on a 32-bit Windows: one Program Files", kWindows32, false, {}, {}, BrowserChoice::kNone, L"",
     kWholeSearch32},
    {"install folders named with a trailing backslash, or not as a full path",
     With(With(kWindows32, L"ProgramFiles", L"C:\\Program Files\\"), L"ProgramW6432", L"Program Files"), false, {},
     {}, BrowserChoice::kNone, L"", kWholeSearch32},
    {"nothing under Wine without the Unix Chromium", kWindows32, false, {}, {}, BrowserChoice::kNone, L"",
     kWholeSearch32},
};

TEST(BrowserSearch, TheVariableThenTheUnixChromiumThenAppPathsThenInstallFolders)
{
    // The checks in the loop are EXPECTs, so a failing row does not keep the later ones from
    // running.
    for (const SearchCase& row : kSearchCases) {
        SCOPED_TRACE(row.what);
        // New for each row, so no file, registration or unixAsked is carried over from the row
        // before.
        FakeLookups lookups;
        lookups.environment = row.environment;
        lookups.unixChromium = row.unixChromium;
        for (const Registration& registration : row.registered)
            lookups.registry[std::make_tuple(registration.root, registration.view,
                                             std::wstring(kAppPaths) + registration.name)] = registration.value;
        lookups.files.insert(row.files.begin(), row.files.end());

        const BrowserChoice choice = ChooseBrowser(lookups);
        EXPECT_EQ(choice.kind, row.kind);
        EXPECT_EQ(choice.program, row.program);
        EXPECT_EQ(choice.lookedFor, row.lookedFor);
        // With a browser named, nothing of Linux is even asked about.
        const bool named = !lookups.Variable(kBrowserVariable).empty();
        // Checked both ways: without a variable the question must have been asked, also where the
        // answer is no; with one it must not be, even if the variable names a missing file. An
        // empty variable counts as not named here too.
        EXPECT_EQ(lookups.unixAsked, !named);
    }
}

TEST(BrowserSearch, FullWindowsPaths)
{
    struct PathCase {
        const wchar_t* path;
        bool full;
    };
    const PathCase cases[] = {
        {L"C:\\a.exe", true},       {L"c:/a.exe", true},           {L"\\\\server\\share\\a.exe", true},
        {L"\\\\?\\C:\\a.exe", true}, {L"C:a.exe", false},           {L"a.exe", false},
        {L"\\a.exe", false},         {L"..\\a.exe", false},         {L"\\\\", false},
        {L"\\\\\\x\\a", false},      {L"", false},                  {L"1:\\a.exe", false},
    };
    for (const PathCase& row : cases)
        EXPECT_EQ(IsFullWindowsPath(row.path), row.full) << testing::PrintToString(std::wstring(row.path));
}

// This system's answers, from the prefix's registry: a key of the test's
// own below App Paths, written and removed again.
class SystemLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test runs at the same time from writing to each other's key.
        key = std::wstring(kAppPaths) + L"pelitravion-search-test-" + std::to_wstring(GetCurrentProcessId()) +
              L".exe";
        // If this fails, the test body is skipped but TearDown still runs, with opened left null.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is closed first, because a key that is still open is only marked for deletion
        // and goes once its last handle does.
        if (opened != nullptr)
            RegCloseKey(opened);
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }

    void SetDefault(DWORD type, const void* data, DWORD bytes)
    {
        // The null name means the key's default value, the one RegistryDefault reads. A failed
        // ASSERT here leaves only this helper; the test itself goes on.
        ASSERT_EQ(RegSetValueExW(opened, nullptr, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    }
    void SetDefaultText(DWORD type, const std::wstring& text)
    {
        // The registry counts bytes and stores the terminating null with a text: chrome.exe has 10
        // characters and takes (10 + 1) * 2 = 22 bytes, an empty text 2.
        SetDefault(type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    std::wstring key;
    HKEY opened = nullptr;
    SystemBrowserLookups lookups;
};

// Each write replaces the default value of the same key, so every expectation belongs to the write
// just before it and the order matters.
TEST_F(SystemLookups, RegisteredPathsReadInBothViewsTheirVariablesExpanded)
{
    const std::wstring path = L"C:\\浏览器 测试\\chrome.exe";
    SetDefaultText(REG_SZ, path);
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key), path);
    // Written once and read through both views: this part of the user's registry has no separate
    // 32-bit copy. The file need not exist, since only the registry is read.
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k32Bit, key), path);

    SetDefaultText(REG_EXPAND_SZ, L"%SystemRoot%\\chrome.exe");
    wchar_t expanded[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%SystemRoot%\\chrome.exe", expanded, MAX_PATH);
    // Expected is what Windows makes of the same text, as the Windows folder differs between
    // systems.
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key), expanded);
    // Windows leaves an unknown variable in the text as it stands. Were SystemRoot unset, the
    // comparison above could pass with nothing expanded, and this line would show it.
    EXPECT_EQ(std::wstring(expanded).find(L'%'), std::wstring::npos);

    // A value of another type, an empty one, one longer than any path, and
    // no key at all: no path.
    const DWORD number = 7;
    SetDefault(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key), L"");
    SetDefaultText(REG_SZ, L"");
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key), L"");
    // 40000 characters is more than the roughly 32767 that even an extended Windows path can have.
    SetDefaultText(REG_SZ, std::wstring(40000, L'x'));
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key), L"");
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kCurrentUser, RegistryView::k64Bit, key + L"-none"), L"");
    // The key exists for the user only, so an answer here would mean that the root was ignored.
    EXPECT_EQ(lookups.RegistryDefault(RegistryRoot::kLocalMachine, RegistryView::k64Bit, key), L"");
}

TEST_F(SystemLookups, VariablesWholeAndFilesNotFolders)
{
    const std::wstring variable = L"PELITRAVION_SEARCH_TEST_" + std::to_wstring(GetCurrentProcessId());
    // 7 + 3000 + 4 = 3011 characters, far beyond MAX_PATH (260), so a lookup that reads into a
    // buffer of that size would not return the value whole.
    const std::wstring value = L"C:\\浏览器\\" + std::wstring(3000, L'y') + L".exe";
    ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), value.c_str()));
    EXPECT_EQ(lookups.Variable(variable), value);
    // A null value removes the variable, which tests the unset case and leaves nothing in the
    // environment for later tests in this process.
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    EXPECT_EQ(lookups.Variable(variable), L"");

    wchar_t self[MAX_PATH] = {};
    // The running test program is one file sure to exist, and its folder a path that exists
    // without being a file.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    // Cuts before the last backslash, so C:\t\a.exe gives C:\t.
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    EXPECT_TRUE(lookups.FileExists(self));
    EXPECT_FALSE(lookups.FileExists(folder));
    EXPECT_FALSE(lookups.FileExists(folder + L"\\no-such-browser.exe"));
}

}  // namespace
}  // namespace devtools
