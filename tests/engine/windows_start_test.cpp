// The engine's Windows start, proven under Wine with a stand-in browser
// (support/standin_browser.cpp): the real Pelitravion.exe is told by
// PELITRAVION_BROWSER to use the stand-in, at a path with spaces and
// letters beyond any code page, and the engine starts it as it starts Edge
// or Chrome on Windows. The stand-in checks what it was given and relays
// the connection to a real Chromium, so the whole browser works through
// it. Slow by nature: one browser run covers a whole path.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/browser_run.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/support/waiting.h"
#include "tests/engine/support/x_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageDeadlineMs = 20000;
constexpr DWORD kEndDeadlineMs = 10000;
constexpr COLORREF kPageColour = RGB(0, 160, 0);

std::wstring Wide(const std::string& text, UINT codePage = CP_ACP)
{
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage)
{
    int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string narrow(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &narrow[0], bytes, nullptr,
                            nullptr);
    return narrow;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What the stand-in wrote to its report, a line a fact.
class StandInReport {
public:
    explicit StandInReport(const std::wstring& path) : path_(path) {}

    const std::wstring& Path() const { return path_; }
    void Clear() { DeleteFileW(path_.c_str()); }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return lines;
        std::string text;
        char chunk[4096];
        DWORD count = 0;
        while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
            text.append(chunk, count);
        CloseHandle(file);
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
    // Every value of the lines that start with key and a space.
    std::vector<std::string> Values(const std::string& key) const
    {
        std::vector<std::string> values;
        for (const std::string& line : Lines()) {
            if (line.compare(0, key.size() + 1, key + " ") == 0)
                values.push_back(line.substr(key.size() + 1));
        }
        return values;
    }
    std::string Value(const std::string& key) const
    {
        std::vector<std::string> values = Values(key);
        return values.empty() ? std::string() : values.front();
    }
    bool Says(const std::string& line) const
    {
        for (const std::string& said : Lines()) {
            if (said == line)
                return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += "\n  " + line;
        return all;
    }

private:
    std::wstring path_;
};

// A process of this prefix, held open so that its end can be seen.
class WatchedProcess {
public:
    explicit WatchedProcess(DWORD id) : id_(id)
    {
        if (id != 0)
            handle_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    }
    ~WatchedProcess()
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
    }
    bool Running() const { return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
    bool Ends(DWORD deadlineMs) const
    {
        return handle_ != nullptr && WaitForSingleObject(handle_, deadlineMs) == WAIT_OBJECT_0;
    }
    DWORD Id() const { return id_; }

private:
    DWORD id_ = 0;
    HANDLE handle_ = nullptr;
};

class BrowserOnAWindowsBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = FolderOfThisProgram() + "windows-start\\" + test->name();
        CreateDirectoryA((FolderOfThisProgram() + "windows-start").c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        // A folder of the kind a browser's path may have on a Chinese
        // Windows, with a Thai letter no Chinese code page holds.
        standInFolder = Wide(folder) + L"\\浏览器 测试 \x0E01";
        standIn = standInFolder + L"\\stand-in browser.exe";
        CreateDirectoryW(standInFolder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(Wide(FolderOfThisProgram() + "standin_browser.exe").c_str(), standIn.c_str(), FALSE));

        uniqueTitle = "Start " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        server.Add("/start", "<title>" + uniqueTitle + "</title><p>start</p>");
        server.Add("/a", "<title>Page A</title><style>html,body{margin:0;height:100%;background:#00a000}</style>");
        server.Add("/link", "<title>Link</title><style>html,body{margin:0;height:100%}"
                            "a{display:block;position:fixed;inset:0}</style><a href='/opened' target='_blank'>open</a>");
        server.Add("/opened", "<title>Opened</title><p>opened</p>");
        ASSERT_TRUE(server.Start());
    }

    // A browser run whose engine is to start the stand-in, reporting to
    // the report of its own.
    bool StartOnStandIn(BrowserRun& browser, StandInReport& report, const std::string& name)
    {
        report.Clear();
        return browser.Start(folder + "\\" + name,
                             {{L"PELITRAVION_BROWSER", standIn}, {L"PELITRAVION_STANDIN_REPORT", report.Path()}});
    }

    bool Relaying(const StandInReport& report)
    {
        return PumpUntil([&] { return report.Says("relaying") || !report.Values("failed").empty(); },
                         kPageDeadlineMs) &&
               report.Says("relaying");
    }

    StandInReport MakeReport(const std::string& name) { return StandInReport(Wide(folder + "\\" + name)); }

    std::string folder;
    std::wstring standInFolder;
    std::wstring standIn;
    std::string uniqueTitle;
    PageServer server;
};

// A page is typed into the address box, drawn, its title in the caption;
// Back; a new-window link opens one tab; closing the browser ends the
// stand-in, its helper and its Chromium, and removes the profile.
TEST_F(BrowserOnAWindowsBrowser, PagesThroughTheStandInAndItsEndWithTheBrowser)
{
    StandInReport report = MakeReport("report.txt");
    BrowserRun browser;
    ASSERT_TRUE(StartOnStandIn(browser, report, "app")) << "the main window did not appear";
    ASSERT_TRUE(Relaying(report)) << "the stand-in does not relay:" << report.All();

    // What the engine gave the stand-in passed every check it makes.
    EXPECT_TRUE(report.Says("checked")) << report.All();
    EXPECT_EQ(report.Value("program"), Narrow(standIn, CP_UTF8));
    const std::vector<std::string> arguments = report.Values("argument");
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments.back(), "about:blank");
    std::string profile;
    for (const std::string& argument : arguments) {
        if (argument.compare(0, 16, "--user-data-dir=") == 0)
            profile = argument.substr(16);
    }
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    EXPECT_EQ(Wide(profile, CP_UTF8).find(std::wstring(temporary) + L"pelitravion-browser-" +
                                          std::to_wstring(browser.ProcessId()) + L"-"),
              0u)
        << profile;
    // Nothing of the Unix way was started for the browser itself.
    EXPECT_EQ(RunFolderOf(browser.ProcessId()), "");

    WatchedProcess standInProcess(std::strtoul(report.Value("started").c_str(), nullptr, 10));
    WatchedProcess helper(std::strtoul(report.Value("helper").c_str(), nullptr, 10));
    ASSERT_TRUE(standInProcess.Running());
    ASSERT_TRUE(helper.Running()) << report.All();
    const std::string chromiumFolder = RunFolderOf(standInProcess.Id());
    const int chromium = ChromiumPidIn(chromiumFolder);
    ASSERT_TRUE(UnixProcessExists(chromium)) << chromiumFolder;

    HWND mainWindow = browser.MainWindow();
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    browser.Go(server.Address("/start"));
    ASSERT_TRUE(browser.CaptionBecomes(uniqueTitle)) << "caption: " << TextOf(mainWindow) << browser.Trace();

    // The first tab took the blank page Chromium opens at its start: no page
    // was made for it first, and that page was not closed.
    const std::vector<std::string> pages = report.Values("page");
    ASSERT_FALSE(pages.empty()) << report.All();
    const std::vector<std::string> commands = report.Values("command");
    const auto taken = std::find(commands.begin(), commands.end(), "Target.attachToTarget " + pages.front());
    EXPECT_TRUE(taken != commands.end()) << "Chromium's start page was not taken:\n" << report.All();
    EXPECT_TRUE(std::find(commands.begin(), taken, "Target.createTarget") == taken)
        << "a page was made first:\n" << report.All();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "Target.closeTarget " + pages.front()), 0)
        << report.All();

    // Typed for real into the address box, then a click on GO.
    XInput input(FolderOfThisProgram() + "windows-start\\x-input");
    const std::string xWindow = input.FindWindowNamed("^" + uniqueTitle + "$");
    ASSERT_FALSE(xWindow.empty()) << input.LastFailure();
    SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    RECT box = {};
    GetWindowRect(addressBox, &box);
    ASSERT_TRUE(input.Click(xWindow, {(box.left + box.right) / 2, (box.top + box.bottom) / 2})) << input.LastFailure();
    ASSERT_TRUE(input.Type(xWindow, server.Address("/a"))) << input.LastFailure();
    RECT go = {};
    GetWindowRect(GetDlgItem(mainWindow, kGoButtonID), &go);
    ASSERT_TRUE(input.Click(xWindow, {(go.left + go.right) / 2, (go.top + go.bottom) / 2})) << input.LastFailure();
    ASSERT_TRUE(browser.CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow) << ", address box: "
                                                  << TextOf(addressBox);
    EXPECT_EQ(browser.TabCount(), 1);

    // Drawn: the page's colour fills its view.
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    RECT pageRect = {};
    GetClientRect(page, &pageRect);
    POINT centre = {pageRect.right / 2, pageRect.bottom / 2};
    ClientToScreen(page, &centre);
    EXPECT_TRUE(PumpUntil([&] { return LooksLike(ScreenColour(centre), kPageColour); }, kPageDeadlineMs))
        << "at the page's centre: " << ColourText(ScreenColour(centre));

    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kBackCommand, 0), 0);
    EXPECT_TRUE(browser.CaptionBecomes(uniqueTitle)) << "Back: " << TextOf(mainWindow);

    // A target=_blank link opens exactly one tab.
    browser.Go(server.Address("/link"));
    ASSERT_TRUE(browser.CaptionBecomes("Link")) << "caption: " << TextOf(mainWindow);
    page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(browser.CaptionBecomes("Opened")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(browser.TabCount(), 2);

    const std::wstring profileFolder = Wide(profile, CP_UTF8);
    ASSERT_TRUE(Exists(profileFolder + L"\\Default\\Preferences"));
    EXPECT_EQ(browser.Close(), 0);
    const std::string trace = browser.Trace();
    EXPECT_NE(trace.find(DisposeLine(2)), std::string::npos) << trace;
    EXPECT_EQ(trace.find("wkeInit-->"), std::string::npos) << trace;
    EXPECT_TRUE(standInProcess.Ends(kEndDeadlineMs)) << "the stand-in still runs";
    EXPECT_TRUE(helper.Ends(kEndDeadlineMs)) << "the stand-in's helper still runs";
    EXPECT_TRUE(PumpUntil([&] { return CommandLinesOfGroup(chromium).empty(); }, kEndDeadlineMs))
        << "Chromium " << chromium << " or a helper still runs";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(chromiumFolder.c_str()) == INVALID_FILE_ATTRIBUTES; },
                          kEndDeadlineMs))
        << chromiumFolder << " is left behind";
    EXPECT_FALSE(Exists(profileFolder)) << profile << " is left behind";
}

// A browser ended outright runs no code of its own at its end: the job
// ends the stand-in and its helper all the same, and the Chromium behind
// them goes. The profile it leaves is removed by the next run's engine.
TEST_F(BrowserOnAWindowsBrowser, KilledOutrightItsJobEndsTheBrowserAndItsHelpers)
{
    StandInReport report = MakeReport("report.txt");
    std::wstring profileFolder;
    {
        BrowserRun browser;
        ASSERT_TRUE(StartOnStandIn(browser, report, "app")) << "the main window did not appear";
        ASSERT_TRUE(Relaying(report)) << "the stand-in does not relay:" << report.All();
        browser.Go(server.Address("/a"));
        ASSERT_TRUE(browser.CaptionBecomes("Page A")) << "caption: " << TextOf(browser.MainWindow());

        WatchedProcess standInProcess(std::strtoul(report.Value("started").c_str(), nullptr, 10));
        WatchedProcess helper(std::strtoul(report.Value("helper").c_str(), nullptr, 10));
        ASSERT_TRUE(helper.Running()) << report.All();
        const std::string chromiumFolder = RunFolderOf(standInProcess.Id());
        const int chromium = ChromiumPidIn(chromiumFolder);
        ASSERT_TRUE(UnixProcessExists(chromium)) << chromiumFolder;
        for (const std::string& argument : report.Values("argument")) {
            if (argument.compare(0, 16, "--user-data-dir=") == 0)
                profileFolder = Wide(argument.substr(16), CP_UTF8);
        }

        ASSERT_TRUE(browser.Kill());
        EXPECT_TRUE(standInProcess.Ends(kEndDeadlineMs)) << "the stand-in still runs";
        EXPECT_TRUE(helper.Ends(kEndDeadlineMs)) << "the stand-in's helper still runs";
        EXPECT_TRUE(PumpUntil([&] { return CommandLinesOfGroup(chromium).empty(); }, kEndDeadlineMs))
            << "Chromium " << chromium << " or a helper still runs";
        EXPECT_TRUE(
            PumpUntil([&] { return GetFileAttributesA(chromiumFolder.c_str()) == INVALID_FILE_ATTRIBUTES; },
                      kEndDeadlineMs))
            << chromiumFolder << " is left behind";
    }
    ASSERT_TRUE(Exists(profileFolder + L"\\Default\\Preferences")) << "no profile was left to remove";

    StandInReport nextReport = MakeReport("next-report.txt");
    BrowserRun next;
    ASSERT_TRUE(StartOnStandIn(next, nextReport, "next")) << "the main window did not appear";
    ASSERT_TRUE(Relaying(nextReport)) << "the stand-in does not relay:" << nextReport.All();
    EXPECT_FALSE(Exists(profileFolder)) << "the killed run's profile is left behind";
    EXPECT_EQ(next.Close(), 0);
}

// No browser to start: one trace line says what was looked for or what
// could not be started; the window works, opens no tab, and closes with 0.
TEST_F(BrowserOnAWindowsBrowser, NoBrowserTheTraceSaysWhyAndTheWindowWorks)
{
    const std::wstring missing = L"C:\\nowhere\\浏览器\\msedge.exe";
    const std::wstring notAProgram = standInFolder + L"\\not a browser.exe";
    HANDLE file = CreateFileW(notAProgram.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "this is no program\r\n", 20, &written, nullptr);
    CloseHandle(file);
    struct Case {
        std::wstring browser;
        std::string line;
    };
    const Case cases[] = {
        {missing, "wkeInit-->no browser found, browsing is off; looked for PELITRAVION_BROWSER=" +
                      Narrow(missing, CP_ACP) + "\r\n"},
        {notAProgram, "wkeInit-->the browser " + Narrow(notAProgram, CP_ACP) +
                          " could not be started, browsing is off\r\n"},
    };
    int run = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(Narrow(row.browser, CP_UTF8));
        BrowserRun browser;
        ASSERT_TRUE(browser.Start(folder + "\\app-" + std::to_string(++run), {{L"PELITRAVION_BROWSER", row.browser}}))
            << "the main window did not appear";
        browser.Go(server.Address("/a"));
        const std::string noTab = "AddWKE --> the engine made no view, no tab opened\r\n";
        EXPECT_TRUE(PumpUntil([&] { return browser.Trace().find(noTab) != std::string::npos; }, kPageDeadlineMs))
            << browser.Trace();
        EXPECT_EQ(browser.TabCount(), 0);
        EXPECT_EQ(browser.Close(), 0);
        const std::string trace = browser.Trace();
        const std::size_t line = trace.find(row.line);
        EXPECT_NE(line, std::string::npos) << trace;
        EXPECT_EQ(line, trace.rfind("wkeInit-->")) << "more than one line of the engine: " << trace;
        EXPECT_LT(line, trace.find(noTab));
    }
}

}  // namespace
