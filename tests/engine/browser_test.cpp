// The real Pelitravion.exe with the built-in engine beside it, on pages the
// test serves itself: what a user sees of titles, addresses, history, new
// windows and the end of the browser. Slow by nature: one run covers the
// whole path.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "engines/devtools/whole_file.h"
#include "tests/engine/support/browser_reading.h"
#include "tests/engine/support/browser_run.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/dialog_windows.h"
#include "tests/support/waiting.h"
#include "tests/engine/support/x_input.h"
#include "tests/support/main_window_search.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kPageDeadlineMs = 20000;
constexpr DWORD kSlowAnswerMs = 3000;

// Colours the pages of the real-input case give their link and field, to
// see on the screen that they are drawn where the page says.
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr COLORREF kFieldColour = RGB(255, 255, 0);
constexpr COLORREF kPageColour = RGB(255, 255, 255);
// Sends the box of the element id to the test's server as "?l,t,r,b".
const char kReportBoxScript[] =
    "<script>function reportBox(id,path){var r=document.getElementById(id).getBoundingClientRect();"
    "new Image().src=path+'?'+[r.left,r.top,r.right,r.bottom].map(Math.round).join(',')}</script>";

// "left,top,right,bottom" as a page reports an element's box.
bool ReadBox(const std::string& text, RECT& box)
{
    long left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld", &left, &top, &right, &bottom) != 4 || right <= left ||
        bottom <= top)
        return false;
    box = {left, top, right, bottom};
    return true;
}

class BrowserOnChromium : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/link", "<title>Link</title><style>html,body{margin:0;height:100%}"
                            "a{display:block;position:fixed;inset:0}</style><a href='/opened' target='_blank'>open</a>");
        server.Add("/opened", "<title>Opened</title><p>opened</p>");
        server.AddRedirect("/moved", "/landed");
        server.Add("/landed", "<title>Landed</title><p>landed</p>");
        server.Add("/counted", "<title>Load {count}</title>");
        server.Add("/opener", "<title>Opener</title><style>html,body{margin:0;height:100%}"
                              "a{display:block;position:fixed;inset:0}</style>"
                              "<a href='#' onclick=\"if(!window.o){window.o=1;window.open('/opened')}return false\">open</a>");
        server.AddSlow("/slow", "<title>Slow</title><p>late</p>", kSlowAnswerMs);
        server.Add("/form", "<title>Form</title><style>html,body{margin:0}input{position:fixed;left:0;top:0;"
                            "width:400px;height:60px}</style>"
                            "<input oninput=\"document.title='typed:'+this.value\">");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(StartBrowser());
    }

    void TearDown() override
    {
        if (started.hProcess != nullptr) {
            if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(started.hProcess, 99);
            WaitForSingleObject(started.hProcess, 5000);
            CloseHandle(started.hProcess);
            CloseHandle(started.hThread);
        }
        if (reader.joinable())
            reader.join();
        if (outputRead != nullptr)
            CloseHandle(outputRead);
    }

    bool StartBrowser()
    {
        // bin\devtools\ holds this test and the engine; bin\ the program.
        std::string here = FolderOfThisProgram();
        std::string bin = here.substr(0, here.size() - 1);
        bin = bin.substr(0, bin.find_last_of('\\') + 1);
        std::string folder = here + "browser-run";
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string program = folder + "\\Pelitravion.exe";
        if (!CopyFileA((bin + "Pelitravion.exe").c_str(), program.c_str(), FALSE) ||
            !CopyFileA((here + "node.dll").c_str(), (folder + "\\node.dll").c_str(), FALSE))
            return false;

        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE outputWrite = nullptr;
        CreatePipe(&outputRead, &outputWrite, &inheritable, 0);
        SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outputWrite;
        std::string commandLine = "\"" + program + "\"";
        BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &started);
        CloseHandle(outputWrite);
        if (!created)
            return false;
        reader = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
                output.append(buffer, got);
        });
        return PumpUntil([this] { return (mainWindow = FindMainWindow()) != nullptr; }, kPageDeadlineMs);
    }

    // A point of the current page on the screen: the page is drawn at its
    // view window's size, a CSS pixel a screen pixel.
    POINT OnScreen(HWND page, LONG x, LONG y) const
    {
        POINT point = {x, y};
        ClientToScreen(page, &point);
        return point;
    }

    // The box the page last reported to path, once it has reported one.
    bool ReportedBox(const std::string& path, RECT& box)
    {
        return PumpUntil([&] {
            std::vector<std::string> reports = server.Queries(path);
            return !reports.empty() && ReadBox(reports.back(), box);
        }, kPageDeadlineMs);
    }

    bool ScreenShows(POINT point, COLORREF colour)
    {
        return PumpUntil([&] { return LooksLike(ScreenColour(point), colour); }, kPageDeadlineMs);
    }

    HWND FindMainWindow() const
    {
        return FindVisibleMainWindow(started.dwProcessId);
    }

    // As a user does: the address typed into the box, then GO.
    void Go(const std::string& address)
    {
        HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
        SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
        PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
    }

    bool CaptionBecomes(const std::string& caption)
    {
        return PumpUntil([&] { return TextOf(mainWindow) == caption; }, kPageDeadlineMs);
    }

    int TabCount() const
    {
        return static_cast<int>(SendMessageA(GetDlgItem(mainWindow, kTabControlID), TCM_GETITEMCOUNT, 0, 0));
    }

    PageServer server;
    PROCESS_INFORMATION started = {};
    HANDLE outputRead = nullptr;
    std::thread reader;
    std::string output;
    HWND mainWindow = nullptr;
};

TEST_F(BrowserOnChromium, TitlesAddressesHistoryNewTabsAndTheEnd)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);

    // No tab is open: GO opens one and the page's title reaches the caption.
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/a"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    // Into the same tab, then back and forward through its history.
    Go(server.Address("/link"));
    ASSERT_TRUE(CaptionBecomes("Link")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 1);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kBackCommand, 0), 0);
    EXPECT_TRUE(CaptionBecomes("Page A")) << "Back: " << TextOf(mainWindow);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kForwardCommand, 0), 0);
    ASSERT_TRUE(CaptionBecomes("Link")) << "Forward: " << TextOf(mainWindow);

    // A click on a target=_blank link opens exactly one tab of this window.
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(CaptionBecomes("Opened")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 2);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/opened"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    // Closing the window ends the browser with 0 and takes Chromium along.
    int chromium = ChromiumPidIn(RunFolderOf(started.dwProcessId));
    EXPECT_GT(chromium, 0);
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    reader.join();
    EXPECT_NE(output.find("clsWKE.Dispose()            " " 2\r\n"), std::string::npos) << output;
    EXPECT_TRUE(PumpUntil([&] { return !UnixProcessExists(chromium); }, 10000)) << "Chromium " << chromium;
}

// What a user sees of a server's redirect, of Refresh and of a script's
// window.open: the address box shows where the page landed, Refresh loads
// the page again in its tab, and window.open opens exactly one tab.
TEST_F(BrowserOnChromium, RedirectRefreshAndWindowOpen)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);

    Go(server.Address("/moved"));
    ASSERT_TRUE(CaptionBecomes("Landed")) << "caption: " << TextOf(mainWindow);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/landed"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    Go(server.Address("/counted"));
    ASSERT_TRUE(CaptionBecomes("Load 1")) << "caption: " << TextOf(mainWindow);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kRefreshCommand, 0), 0);
    EXPECT_TRUE(CaptionBecomes("Load 2")) << "Refresh: " << TextOf(mainWindow);
    EXPECT_EQ(server.Requests("/counted"), 2);
    EXPECT_EQ(TabCount(), 1);

    Go(server.Address("/opener"));
    ASSERT_TRUE(CaptionBecomes("Opener")) << "caption: " << TextOf(mainWindow);
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    // Clicked again until the page has its handler in place and frames flow;
    // the page opens its window once, however often it is clicked.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        opened = PumpUntil([&] { return TabCount() >= 2; }, 3000);
    }
    ASSERT_TRUE(opened) << "window.open opened no tab";
    EXPECT_TRUE(CaptionBecomes("Opened")) << "caption: " << TextOf(mainWindow);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/opened"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);
    // A full load in the new tab gives a second tab time to show up. The new
    // tab's page may tell its address once more after it was seen, over the
    // address just set and before GO is taken: GO then loads the page again,
    // and the address is set again.
    bool landed = false;
    for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
        Go(server.Address("/a"));
        landed = PumpUntil([&] { return TextOf(mainWindow) == "Page A"; }, 5000);
    }
    ASSERT_TRUE(landed) << "caption: " << TextOf(mainWindow) << ", address box: " << TextOf(addressBox);
    EXPECT_EQ(TabCount(), 2);
}

// A browser ended outright runs no code of its own at its end: Chromium
// goes all the same, its helpers and the run's folder with it.
TEST_F(BrowserOnChromium, KilledOutrightLeavesNoChromiumBehind)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);
    std::string folder = RunFolderOf(started.dwProcessId);
    int chromium = ChromiumPidIn(folder);
    ASSERT_TRUE(UnixProcessExists(chromium)) << "pid " << chromium;

    ASSERT_TRUE(TerminateProcess(started.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(PumpUntil([&] { return CommandLinesOfGroup(chromium).empty(); }, 10000))
        << "Chromium " << chromium << " or a helper still runs";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

TEST_F(BrowserOnChromium, StopHoldsBackASlowPageAndTypedTextReachesAField)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);

    // Stop while the server still holds the page back: it never replaces
    // the one shown.
    Go(server.Address("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/slow") > 0; }, kPageDeadlineMs));
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kStopCommand, 0), 0);
    EXPECT_FALSE(PumpUntil([&] { return TextOf(mainWindow) == "Slow"; }, kSlowAnswerMs + 2000))
        << "the stopped page still arrived";
    EXPECT_EQ(TextOf(mainWindow), "Page A");

    // A click into the field, then characters, a Chinese one among them;
    // the page puts what it received into its title.
    Go(server.Address("/form"));
    ASSERT_TRUE(CaptionBecomes("Form")) << "caption: " << TextOf(mainWindow);
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 20));
    PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(50, 20));
    for (wchar_t character : std::wstring(L"hi\x4E2D"))
        PostMessageW(page, WM_CHAR, character, 1);
    EXPECT_TRUE(CaptionBecomes("typed:hi\xD6\xD0")) << "caption: " << TextOf(mainWindow);

    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// Input through the X server, as a user gives it: the mouse on a plain
// link follows it in the same tab, then a click into a text field and
// typing fill it. The pages tell the test's server where their link and
// field lie and what the field holds.
TEST_F(BrowserOnChromium, RealClickFollowsALinkAndRealTypingFillsAField)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    // A title no other window on the display has: the X window is found by it.
    const std::string linksTitle =
        "Links " + std::to_string(started.dwProcessId) + "-" + std::to_string(GetTickCount());
    server.Add("/links", "<title>" + linksTitle + "</title>" + kReportBoxScript +
                             "<style>html,body{margin:0;background:#fff}a{display:block;position:absolute;"
                             "left:173px;top:121px;width:240px;height:90px;background:#00f}</style>"
                             "<a id=link href='/field'></a><script>reportBox('link','/link-box')</script>");
    server.Add("/field", std::string("<title>Field</title>") + kReportBoxScript +
                             "<style>html,body{margin:0;background:#fff}input{position:absolute;left:211px;"
                             "top:157px;width:300px;height:40px;border:0;background:#ff0;font-size:20px}</style>"
                             "<input id=field onfocus=\"new Image().src='/focused'\" "
                             "oninput=\"new Image().src='/typed?'+encodeURIComponent(this.value)\">"
                             "<script>reportBox('field','/field-box')</script>");
    XInput input(FolderOfThisProgram() + "x-input");

    Go(server.Address("/links"));
    ASSERT_TRUE(CaptionBecomes(linksTitle)) << "caption: " << TextOf(mainWindow);
    const std::string xWindow = input.FindWindowNamed("^" + linksTitle + "$");
    ASSERT_FALSE(xWindow.empty()) << input.LastFailure();

    // The link is drawn where the page says, and nothing of it just left of that.
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    RECT link = {};
    ASSERT_TRUE(ReportedBox("/link-box", link)) << "the page reported no box for its link";
    const POINT linkCentre = OnScreen(page, (link.left + link.right) / 2, (link.top + link.bottom) / 2);
    const POINT leftOfLink = OnScreen(page, link.left - 12, (link.top + link.bottom) / 2);
    ASSERT_TRUE(ScreenShows(linkCentre, kLinkColour))
        << "at the link's centre (" << linkCentre.x << ", " << linkCentre.y << "): "
        << ColourText(ScreenColour(linkCentre));
    EXPECT_TRUE(LooksLike(ScreenColour(leftOfLink), kPageColour)) << ColourText(ScreenColour(leftOfLink));

    // A real click follows it in this tab: caption, tab and address box follow.
    ASSERT_TRUE(input.Click(xWindow, linkCentre)) << input.LastFailure();
    ASSERT_TRUE(CaptionBecomes("Field")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(TabCaptionIn(started.hProcess, tabControl, 0), "Field");
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/field"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    // A real click into the field gives it the keyboard; what is typed
    // reaches the page character by character.
    page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    RECT field = {};
    ASSERT_TRUE(ReportedBox("/field-box", field)) << "the page reported no box for its field";
    const POINT fieldCentre = OnScreen(page, (field.left + field.right) / 2, (field.top + field.bottom) / 2);
    ASSERT_TRUE(ScreenShows(OnScreen(page, field.right - 10, field.top + 5), kFieldColour))
        << "the field is not drawn where the page says";
    ASSERT_TRUE(input.Click(xWindow, fieldCentre)) << input.LastFailure();
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/focused") > 0; }, kPageDeadlineMs))
        << "the click did not reach the field";
    ASSERT_TRUE(input.Type(xWindow, "Hello, Wine 8!")) << input.LastFailure();
    const std::string typed = "Hello%2C%20Wine%208!";
    EXPECT_TRUE(PumpUntil([&] {
        std::vector<std::string> values = server.Queries("/typed");
        for (const std::string& value : values) {
            if (value == typed)
                return true;
        }
        return false;
    }, kPageDeadlineMs)) << "the field's values: " << [&] {
        std::string all;
        for (const std::string& value : server.Queries("/typed"))
            all += " [" + value + "]";
        return all;
    }();

    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// Hostile pages in the real browser, with real clicks through the X
// server: no tab without the user, a popup the user allowed fetched once,
// dialogs and downloads asked of the user in dialogs owned by the main
// window, and the browser closed at once with a page's dialog open.
TEST_F(BrowserOnChromium, HostilePagesGetNothingWithoutTheUser)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    // Titles no other window on the display has: the X window is found by them.
    const std::string mark = " " + std::to_string(started.dwProcessId) + "-" + std::to_string(GetTickCount());
    const std::string fullPage = "<style>html,body{margin:0;height:100%}</style>";
    auto onClick = [&](const std::string& title, const std::string& script) {
        return "<title>" + title + mark + "</title>" + fullPage + "<script>onclick=function(){" + script + "}</script>";
    };
    server.Add("/storm", "<title>Storm</title><script>for(var i=0;i<30;i++)window.open('/once?'+i)</script>");
    server.Add("/once", "<title>Once {count}</title>");
    server.Add("/one-time", onClick("One time", "window.open('/once')"));
    server.Add("/dialogs", onClick("Dialogs", "alert('Hello from the page');document.title='answered'"));
    server.Add("/prompt", onClick("Prompt", "document.title='got '+prompt('Your name?','')"));
    server.Add("/asks", onClick("Asks", "document.title='armed" + mark + "'") +
                            "<script>onbeforeunload=function(e){e.preventDefault();return 'stay'}</script>");
    const std::string fileBody = "saved through the browser\n";
    server.AddDownload("/file", "report.txt", fileBody);
    server.Add("/auto-download", "<title>Auto download</title><script>location='/file'</script>");
    server.Add("/save", onClick("Save", "location='/file'"));
    server.Add("/alert", onClick("Alert", "alert('still open')"));
    XInput input(FolderOfThisProgram() + "x-input-hostile");
    const std::string folder = FolderOfThisProgram() + "hostile-saved-" + std::to_string(started.dwProcessId);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string saved = folder + "\\saved.txt";
    const std::wstring savedWide(saved.begin(), saved.end());

    // A click into the page of the window titled title, as a user clicks:
    // each somewhere else, so no two make a double click.
    int clicks = 0;
    auto clickPage = [&](const std::string& title) {
        const std::string xWindow = input.FindWindowNamed("^" + title + "$");
        HWND page = VisiblePage(tabControl);
        ++clicks;
        return !xWindow.empty() && page != nullptr && input.Click(xWindow, OnScreen(page, 100 + 40 * clicks, 150));
    };
    auto open = [&](const std::string& path, const std::string& title) {
        Go(server.Address(path));
        return CaptionBecomes(title);
    };

    // Thirty popups without a click: not one tab, not one fetch.
    ASSERT_TRUE(open("/storm", "Storm")) << "caption: " << TextOf(mainWindow);
    ASSERT_TRUE(open("/a", "Page A"));
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(server.Requests("/once"), 0);
    // A page's download without a click: no dialog, nothing written.
    {
        DialogAnswerer answerer(started.dwProcessId, {});
        Go(server.Address("/auto-download"));
        ASSERT_TRUE(PumpUntil([&] { return server.Requests("/file") >= 1; }, kPageDeadlineMs));
        ASSERT_TRUE(open("/a", "Page A"));
        PumpUntil([] { return false; }, 1000);
        EXPECT_EQ(answerer.SeenCount(), 0u);
    }

    // One click, one tab, the address fetched once.
    ASSERT_TRUE(open("/one-time", "One time" + mark));
    ASSERT_TRUE(clickPage("One time" + mark)) << input.LastFailure();
    ASSERT_TRUE(CaptionBecomes("Once 1")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 2);
    ASSERT_TRUE(open("/a", "Page A"));
    EXPECT_EQ(server.Requests("/once"), 1);

    // alert: the page's text, its address in the caption, owned by the main window.
    {
        DialogAnswerer answerer(started.dwProcessId, {{IDOK}});
        ASSERT_TRUE(open("/dialogs", "Dialogs" + mark));
        ASSERT_TRUE(clickPage("Dialogs" + mark)) << input.LastFailure();
        ASSERT_TRUE(CaptionBecomes("answered")) << "caption: " << TextOf(mainWindow);
        std::vector<SeenDialog> seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].owner, mainWindow);
        EXPECT_EQ(seen[0].message, L"Hello from the page");
        const std::string address = server.Address("/dialogs");
        EXPECT_NE(seen[0].caption.find(std::wstring(address.begin(), address.end())), std::wstring::npos);
    }

    // prompt, answered with the keyboard: what is typed reaches the page, and
    // the Enter that answered reaches nothing else (the address box would
    // load the page again on its release).
    {
        ASSERT_TRUE(open("/prompt", "Prompt" + mark));
        // The address box had the keyboard before the page, as after typing an address.
        HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
        RECT box = {};
        GetWindowRect(addressBox, &box);
        const std::string xWindow = input.FindWindowNamed("^Prompt" + mark + "$");
        ASSERT_TRUE(input.Click(xWindow, {(box.left + box.right) / 2, (box.top + box.bottom) / 2}))
            << input.LastFailure();
        ASSERT_TRUE(clickPage("Prompt" + mark)) << input.LastFailure();
        const std::string dialog = input.FindWindowNamed("^" + server.Address("/prompt") + " ");
        ASSERT_FALSE(dialog.empty()) << input.LastFailure();
        ASSERT_TRUE(input.Type(dialog, "Bob")) << input.LastFailure();
        ASSERT_TRUE(input.Key(dialog, "Return")) << input.LastFailure();
        ASSERT_TRUE(CaptionBecomes("got Bob")) << "caption: " << TextOf(mainWindow);
        EXPECT_FALSE(PumpUntil([&] { return server.Requests("/prompt") > 1; }, 1500)) << "loaded again";
    }

    // beforeunload: the user's GO asks; staying keeps the page, leaving leaves.
    {
        DialogAnswerer answerer(started.dwProcessId, {{IDCANCEL}, {IDOK}});
        ASSERT_TRUE(open("/asks", "Asks" + mark));
        ASSERT_TRUE(clickPage("Asks" + mark)) << input.LastFailure();
        ASSERT_TRUE(CaptionBecomes("armed" + mark)) << "caption: " << TextOf(mainWindow);
        Go(server.Address("/a"));
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 1; }, kPageDeadlineMs)) << "no dialog";
        EXPECT_FALSE(PumpUntil([&] { return TextOf(mainWindow) == "Page A"; }, 1500)) << "left without the user";
        EXPECT_EQ(answerer.Seen()[0].owner, mainWindow);
        Go(server.Address("/a"));
        EXPECT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);
    }

    // A click's download: the Save dialog, then the notice, both the main
    // window's; the file where the user chose.
    {
        DialogAnswerer answerer(started.dwProcessId, {{IDOK, savedWide.c_str()}, {IDOK}});
        ASSERT_TRUE(open("/save", "Save" + mark));
        ASSERT_TRUE(clickPage("Save" + mark)) << input.LastFailure();
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 2; }, kPageDeadlineMs))
            << "dialogs seen: " << answerer.SeenCount();
        std::vector<SeenDialog> seen = answerer.Seen();
        EXPECT_EQ(seen[0].owner, mainWindow);
        EXPECT_EQ(seen[0].editText, L"report.txt");
        EXPECT_EQ(seen[1].owner, mainWindow);
        EXPECT_TRUE(PumpUntil([&] { return devtools::ReadWholeFile(saved) == fileBody; }, 5000));
    }
    DeleteFileA(saved.c_str());
    RemoveDirectoryA(folder.c_str());

    // Closed with a page's dialog open: the browser ends at once, with 0.
    DialogAnswerer answerer(started.dwProcessId, {{IDOK, nullptr, true}});
    ASSERT_TRUE(open("/alert", "Alert" + mark));
    ASSERT_TRUE(clickPage("Alert" + mark)) << input.LastFailure();
    ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 1; }, kPageDeadlineMs)) << "no dialog";
    const DWORD closing = GetTickCount();
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, 5000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the browser still runs with the dialog open";
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    RecordProperty("CloseWithDialogMs", static_cast<int>(GetTickCount() - closing));
}

}  // namespace
