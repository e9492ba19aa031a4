// Hostile pages against the engine library on a real Chromium, driven
// through its entry points as the browser drives them: popups without the
// user, popups of addresses a page may not open, dialogs, downloads. The
// pages are the test's own, served on 127.0.0.1. Slow by nature: one
// Chromium a case, several checks each.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "engines/devtools/whole_file.h"
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/dialog_windows.h"
#include "tests/engine/support/engine_library.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr DWORD kPageDeadlineMs = 15000;
constexpr int kOffScreen = -5000;

const char kFullPage[] = "<style>html,body{margin:0;height:100%}</style>";

// A click anywhere runs script; the page's title says what it got.
std::string OnClick(const std::string& title, const std::string& script)
{
    return "<title>" + title + "</title>" + kFullPage + "<script>onclick=function(){" + script + "}</script>";
}

class HostilePage;
HostilePage* Current = nullptr;

std::string Utf8(const std::wstring& wide)
{
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

class HostilePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Heard = Notifications();
        Current = this;
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/once", "<title>Once {count}</title>");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(engine.Load()) << "node.dll or one of its entry points is missing";
        engine.init();
        view = MakeView();
        ASSERT_NE(view, 0u) << "no view: Chromium did not start";
        engine.showWindow(view, 1);
    }

    void TearDown() override
    {
        for (WebView opened : openedViews)
            engine.destroyWebWindow(opened);
        if (view != 0)
            engine.destroyWebWindow(view);
        engine.Release();
        Current = nullptr;
    }

    // Off the screen: other tests click on windows of this display.
    WebView MakeView()
    {
        WebView made = engine.createWebWindow(0, nullptr, kOffScreen, kOffScreen, 800, 500);
        if (made != 0) {
            ListenTo(engine, made);
            engine.onCreateView(made, OpenAsTheBrowserDoes, 0);
        }
        return made;
    }

    // The browser's way with a new window: a view of its own, shown, and
    // the address loaded into it.
    static WebView __cdecl OpenAsTheBrowserDoes(WebView, std::uint32_t, std::uint32_t, EngineString url)
    {
        HostilePage& test = *Current;
        const std::string address = test.engine.getString(url);
        Heard.newWindows.push_back(address);
        WebView opened = test.MakeView();
        if (opened == 0)
            return 0;
        test.openedViews.push_back(opened);
        test.engine.showWindow(opened, 1);
        test.engine.loadURL(opened, address.c_str());
        return 0;
    }

    bool HeardTitle(const std::string& title, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return std::find(Heard.titles.begin(), Heard.titles.end(), title) != Heard.titles.end(); },
                         deadlineMs);
    }

    bool Open(const std::string& path, const std::string& title)
    {
        Heard.titles.clear();
        engine.loadURL(view, server.Address(path).c_str());
        return HeardTitle(title) && PumpUntil([&] { return engine.isLoadComplete(view) != 0; }, kPageDeadlineMs);
    }

    // As a user clicks: the page has user activation from it.
    void Click(WebView target, int x = 300, int y = 200)
    {
        HWND window = engine.getWindowHandle(target);
        LPARAM position = MAKELPARAM(x, y);
        SendMessageW(window, WM_MOUSEMOVE, 0, position);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        SendMessageW(window, WM_LBUTTONUP, 0, position);
    }

    // Clicked until the page's title says its handler ran.
    bool ClickUntilTitle(const std::string& title)
    {
        // The tab in front, as the user picks it: Chromium stalls input to
        // a page while a popup it opened is in front.
        engine.showWindow(view, 1);
        for (int attempt = 0; attempt < 10; ++attempt) {
            Click(view);
            if (HeardTitle(title, 1500))
                return true;
        }
        return false;
    }

public:
    // The view closed as the browser closes a tab.
    bool CloseView()
    {
        if (view == 0)
            return false;
        engine.destroyWebWindow(view);
        view = 0;
        return true;
    }

protected:
    PageServer server;
    EngineLibrary engine;
    WebView view = 0;
    std::vector<WebView> openedViews;
};

// Chromium's popup blocker refuses window.open without the user; none of
// those reaches the browser, however many, and a popup the user allowed
// opens no more of its own.
TEST_F(HostilePage, PopupsWithoutTheUserOpenNothing)
{
    server.Add("/storm", "<title>Storm</title><script>var got=0;for(var i=0;i<50;i++){if(window.open('/once?'+i))"
                         "got++}document.title='Storm '+got</script>");
    server.Add("/chain", "<title>Chain</title><script>for(var i=0;i<5;i++)window.open('/chain?'+i)</script>");
    server.Add("/chain-opener", OnClick("Chain opener", "document.title=window.open('/chain')?'opened':'refused'"));

    ASSERT_TRUE(Open("/storm", "Storm 0"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_TRUE(Heard.newWindows.empty()) << ::testing::PrintToString(Heard.newWindows);
    EXPECT_EQ(server.Requests("/once"), 0);

    // One click, one window; the popup's own window.open calls have no user.
    ASSERT_TRUE(Open("/chain-opener", "Chain opener"));
    ASSERT_TRUE(ClickUntilTitle("opened"));
    ASSERT_TRUE(HeardTitle("Chain"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(Heard.newWindows.size(), 1u) << ::testing::PrintToString(Heard.newWindows);
    EXPECT_EQ(openedViews.size(), 1u);
}

// The new view shows Chromium's own popup: its address is fetched once,
// and an address a page may not open at the top level stays unopened.
TEST_F(HostilePage, PopupsLoadOnceByThePagesOwnRules)
{
    server.Add("/one-time", OnClick("One time", "window.open('/once');document.title='clicked'"));
    // Inside the opener's script: its end tag written so it ends nothing there.
    const std::string reporter = "<script>new Image().src='" + server.Address("/ran") + "'<\\/script>";
    server.Add("/data-popup", OnClick("Data popup", "window.open(\"data:text/html,<title>Phish</title>" + reporter +
                                                        "\");document.title='clicked'"));
    server.Add("/ran", "");

    ASSERT_TRUE(Open("/one-time", "One time"));
    ASSERT_TRUE(ClickUntilTitle("clicked")) << ::testing::PrintToString(Heard.titles) << ::testing::PrintToString(Heard.newWindows);
    ASSERT_TRUE(HeardTitle("Once 1")) << ::testing::PrintToString(Heard.titles);
    ASSERT_EQ(Heard.newWindows.size(), 1u);
    EXPECT_EQ(Heard.newWindows[0], server.Address("/once"));
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(server.Requests("/once"), 1) << "the popup's address was fetched again";
    ASSERT_EQ(openedViews.size(), 1u);
    EXPECT_EQ(std::string(engine.getURL(openedViews[0])), server.Address("/once"));

    ASSERT_TRUE(Open("/data-popup", "Data popup"));
    ASSERT_TRUE(ClickUntilTitle("clicked")) << ::testing::PrintToString(Heard.titles) << ::testing::PrintToString(Heard.newWindows);
    ASSERT_TRUE(PumpUntil([&] { return openedViews.size() == 2; }, kPageDeadlineMs));
    EXPECT_EQ(Heard.newWindows[1].compare(0, 5, "data:"), 0) << Heard.newWindows[1];
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(server.Requests("/ran"), 0) << "the data: page's script ran";
    EXPECT_FALSE(HeardTitle("Phish", 500));
    const std::string shown = engine.getURL(openedViews[1]);
    EXPECT_NE(shown.compare(0, 5, "data:"), 0) << shown;
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::string Describe(const std::vector<SeenDialog>& seen)
{
    std::string text;
    for (const SeenDialog& dialog : seen) {
        text += "[" + Utf8(dialog.caption) + " | " + Utf8(dialog.message) + " | edit " + Utf8(dialog.editText) +
                " | folder " + Utf8(dialog.folder) + " |";
        for (const std::wstring& button : dialog.buttons)
            text += " " + Utf8(button);
        text += "]";
    }
    return text;
}

// Each dialog asks the user, with the page's text, its address in the
// caption, owned by the window the view belongs to; the page gets the
// user's answer.
TEST_F(HostilePage, DialogsAskTheUserAndThePageGetsTheAnswer)
{
    server.Add("/dialogs", OnClick("Dialogs", "alert('Hello & <b>\u4E2D</b>');var c=confirm('Sure?');"
                                              "var p=prompt('Name?','def');document.title='done:'+c+':'+p"));
    ASSERT_TRUE(Open("/dialogs", "Dialogs")) << ::testing::PrintToString(Heard.titles);
    const std::wstring address = Wide(server.Address("/dialogs"));
    HWND owner = engine.getWindowHandle(view);
    {
        DialogAnswerer answerer(GetCurrentProcessId(),
                                {{IDOK}, {IDOK}, {IDOK, L"\x4E2D\x6587 Bob"}});
        engine.showWindow(view, 1);
        Click(view);
        ASSERT_TRUE(HeardTitle("done:true:\xE4\xB8\xAD\xE6\x96\x87 Bob"))
            << ::testing::PrintToString(Heard.titles) << " dialogs seen: " << answerer.SeenCount();
        std::vector<SeenDialog> seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 3u);
        const wchar_t* messages[] = {L"Hello & <b>\x4E2D</b>", L"Sure?", L"Name?"};
        for (std::size_t index = 0; index < seen.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_TRUE(Contains(seen[index].caption, address)) << Utf8(seen[index].caption);
            EXPECT_EQ(seen[index].message, messages[index]);
            EXPECT_EQ(seen[index].owner, owner);
        }
        EXPECT_EQ(seen[0].buttons.size(), 1u);
        EXPECT_EQ(seen[1].buttons.size(), 2u);
        EXPECT_FALSE(seen[1].hasEdit);
        EXPECT_TRUE(seen[2].hasEdit);
        EXPECT_EQ(seen[2].editText, L"def");
    }
    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK}, {IDCANCEL}, {IDCANCEL, L"ignored"}});
        Click(view);
        EXPECT_TRUE(HeardTitle("done:false:null")) << ::testing::PrintToString(Heard.titles);
    }
}

// A page that asks before it is left: the user's navigation asks "leave
// this page?"; staying keeps it, leaving goes on with the navigation.
TEST_F(HostilePage, LeavingAPageThatAsksIsTheUsersChoice)
{
    server.Add("/asks", OnClick("Asks", "document.title='armed'") +
                            "<script>onbeforeunload=function(e){e.preventDefault();return 'stay!'}</script>");
    ASSERT_TRUE(Open("/asks", "Asks"));
    // Chromium asks only for a page the user has touched.
    engine.showWindow(view, 1);
    ASSERT_TRUE(ClickUntilTitle("armed"));
    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDCANCEL}, {IDCANCEL}, {IDOK}});
        engine.loadURL(view, server.Address("/a").c_str());
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 1; }, kPageDeadlineMs)) << "no dialog";
        // Chromium drops a reload that comes while it still winds up the
        // navigation the user called off.
        PumpUntil([] { return false; }, 500);
        engine.reload(view);
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 2; }, kPageDeadlineMs)) << "no dialog on Refresh";
        EXPECT_FALSE(HeardTitle("Page A", 1000));
        EXPECT_EQ(std::string(engine.getURL(view)), server.Address("/asks"));
        engine.loadURL(view, server.Address("/a").c_str());
        EXPECT_TRUE(HeardTitle("Page A")) << "dialogs seen: " << answerer.SeenCount();
        std::vector<SeenDialog> seen = answerer.Seen();
        ASSERT_GE(seen.size(), 1u);
        // 要离开此网站吗？
        EXPECT_TRUE(Contains(seen[0].message, L"\x8981\x79BB\x5F00\x6B64\x7F51\x7AD9\x5417"))
            << Utf8(seen[0].message);
        EXPECT_TRUE(Contains(seen[0].caption, Wide(server.Address("/asks"))));
        EXPECT_FALSE(Contains(seen[0].message, L"stay!"));
    }
}

// A page that asks again and again: from its second dialog on the user
// may want no more of them, and gets none until the next navigation.
TEST_F(HostilePage, APageThatNagsCanBeSilenced)
{
    server.Add("/nags", OnClick("Nags", "for(var i=0;i<30;i++)alert('again '+i);document.title='done'"));
    const std::wstring silence = L"\x7981\x6B62\x6B64\x9875\x518D\x663E\x793A\x5BF9\x8BDD\x6846";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Open("/nags", "Nags"));
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK}, {IDOK, nullptr, false, nullptr, true}});
        engine.showWindow(view, 1);
        Click(view);
        ASSERT_TRUE(HeardTitle("done")) << "dialogs seen: " << answerer.SeenCount();
        std::vector<SeenDialog> seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].checkBox.empty());
        EXPECT_EQ(seen[1].checkBox, silence);
    }
}

// Texts of any size: the dialog shows the start of the page's text and of
// its address, the page goes on.
TEST_F(HostilePage, HugeDialogTextsAreCut)
{
    server.Add("/huge", OnClick("Huge", "history.replaceState(null,'','/huge?'+'q'.repeat(2000000));"
                                        "alert('\u4E2D'+'m'.repeat(10000000));"
                                        "var p=prompt('p','d'.repeat(1000000));document.title='done '+p.length"));
    ASSERT_TRUE(Open("/huge", "Huge"));
    DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK}, {IDOK}});
    engine.showWindow(view, 1);
    Click(view);
    ASSERT_TRUE(PumpUntil([&] { return !Heard.titles.empty() && Heard.titles.back().compare(0, 5, "done ") == 0; },
                          30000))
        << "dialogs seen: " << answerer.SeenCount();
    std::vector<SeenDialog> seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message.size(), 4096u);
    EXPECT_EQ(seen[0].message[0], L'\x4E2D');
    EXPECT_LE(seen[0].caption.size(), 210u);
    EXPECT_EQ(seen[0].caption.compare(0, 7, L"http://"), 0);
    EXPECT_EQ(seen[1].editText.size(), 4096u);
    EXPECT_EQ(Heard.titles.back(), "done 4096");
}

// Two pages' dialogs at once: the second waits until the first is
// answered, rather than stack over it where the first cannot be reached.
TEST_F(HostilePage, OneDialogAtATime)
{
    server.Add("/first", OnClick("First", "setTimeout(function(){alert('first');document.title='first done'},0)"));
    server.Add("/second", OnClick("Second", "setTimeout(function(){alert('second');document.title='second done'},300)"));
    ASSERT_TRUE(Open("/first", "First"));
    WebView second = MakeView();
    ASSERT_NE(second, 0u);
    openedViews.push_back(second);
    engine.showWindow(second, 1);
    engine.loadURL(second, server.Address("/second").c_str());
    ASSERT_TRUE(HeardTitle("Second"));
    PumpUntil([] { return false; }, 300);

    DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK, nullptr, false, nullptr, false, 1500}, {IDOK}});
    Click(view);
    Click(second);
    ASSERT_TRUE(HeardTitle("first done")) << "dialogs seen: " << Describe(answerer.Seen());
    ASSERT_TRUE(HeardTitle("second done")) << "dialogs seen: " << Describe(answerer.Seen());
    std::vector<SeenDialog> seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, L"first");
    EXPECT_EQ(seen[1].message, L"second");
    EXPECT_EQ(answerer.MostAtOnce(), 1);
}

LRESULT CALLBACK CloseViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Closing the page with its dialog open: the dialog goes at once.
TEST_F(HostilePage, ClosingAPageTakesItsDialogAlong)
{
    server.Add("/alert", OnClick("Alert", "alert('blocking')"));
    ASSERT_TRUE(Open("/alert", "Alert"));
    WNDCLASSW closerClass = {};
    closerClass.lpfnWndProc = CloseViewProc;
    closerClass.hInstance = GetModuleHandleW(nullptr);
    closerClass.lpszClassName = L"HostilePageCloser";
    RegisterClassW(&closerClass);
    HWND closer = CreateWindowW(L"HostilePageCloser", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(closer, nullptr);
    DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK, nullptr, true, closer}});
    engine.showWindow(view, 1);
    Click(view);
    ASSERT_TRUE(PumpUntil([&] { return view == 0; }, kPageDeadlineMs)) << "dialogs seen: " << answerer.SeenCount();
    EXPECT_EQ(answerer.SeenCount(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return FindDialogOf(GetCurrentProcessId()) == nullptr; }, 1000));
    DestroyWindow(closer);
}

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The files of folder, "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (lstrcmpA(found.cFileName, ".") != 0 && lstrcmpA(found.cFileName, "..") != 0)
            files.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// Where a download written behind the user's back would land: the user's
// Downloads folder, as Windows and as Linux name it.
std::vector<std::string> UsersDownloadFolders()
{
    std::vector<std::string> folders;
    char profile[MAX_PATH] = {};
    if (GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH) > 0)
        folders.push_back(std::string(profile) + "\\Downloads");
    char home[MAX_PATH] = {};
    if (GetEnvironmentVariableA("HOME", home, MAX_PATH) > 0 && home[0] == '/') {
        std::string windows = std::string("Z:") + home + "/Downloads";
        std::replace(windows.begin(), windows.end(), '/', '\\');
        folders.push_back(windows);
    }
    return folders;
}

// Downloads a page starts without the user's hand write nothing and ask
// nothing; one click lets one download ask, however many the page starts.
TEST_F(HostilePage, DownloadsWithoutTheUserWriteNothing)
{
    const std::string name = "pelitravion-unasked-" + std::to_string(GetCurrentProcessId()) + ".txt";
    server.AddDownload("/file", name, "written behind the user's back\n");
    server.Add("/auto", "<title>Auto</title><script>location='/file'</script>");
    server.Add("/frames", "<title>Frames</title><iframe src='/file'></iframe><iframe src='/file?2'></iframe>");
    server.Add("/many", OnClick("Many", "if(window.started)return;window.started=1;for(var i=0;i<5;i++){var a=document.createElement('a');"
                                        "a.href='/file?'+i;a.download='';document.body.appendChild(a);a.click()}"
                                        "document.title='started'"));
    DialogAnswerer answerer(GetCurrentProcessId(), {});

    engine.loadURL(view, server.Address("/auto").c_str());
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/file") >= 1; }, kPageDeadlineMs));
    ASSERT_TRUE(Open("/frames", "Frames"));
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/file") + server.Requests("/file?2") >= 3; }, kPageDeadlineMs));
    ASSERT_TRUE(Open("/a", "Page A"));
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(answerer.SeenCount(), 0u) << "a dialog asked without the user";
    for (const std::string& folder : UsersDownloadFolders())
        EXPECT_FALSE(FileExists(folder + "\\" + name)) << folder;

    engine.showWindow(view, 1);
    ASSERT_TRUE(Open("/many", "Many"));
    ASSERT_TRUE(ClickUntilTitle("started"));
    ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() >= 1; }, kPageDeadlineMs));
    ASSERT_TRUE(Open("/a", "Page A"));
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(answerer.SeenCount(), 1u) << "more than one download asked for one click";

    for (const std::string& folder : UsersDownloadFolders())
        EXPECT_FALSE(FileExists(folder + "\\" + name)) << folder;
    const std::string privateFolder = RunFolderOf(GetCurrentProcessId()) + "\\downloads";
    EXPECT_TRUE(PumpUntil([&] { return FilesIn(privateFolder).empty(); }, 5000))
        << ::testing::PrintToString(FilesIn(privateFolder));
}

// A download the user starts asks where to save it, starting in the user's
// Downloads folder; it lands there, and a notice says so. Declined, it
// writes nothing; cut short, the notice says it failed.
TEST_F(HostilePage, ADownloadTheUserStartsIsSavedWhereTheUserChose)
{
    const std::string body = "the user's file\n";
    server.AddDownload("/file", "report.txt", body);
    server.AddDownload("/broken", "broken.bin", std::string(1000, 'b'), true);
    server.Add("/link", std::string("<title>Link</title>") + kFullPage +
                            "<a href='/file' style='display:block;position:fixed;inset:0'>save</a>");
    server.Add("/broken-link", std::string("<title>Broken</title>") + kFullPage +
                                   "<a href='/broken' style='display:block;position:fixed;inset:0'>save</a>");
    const std::string folder = FolderOfThisProgram() + "hostile-downloads-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string saved = folder + "\\saved.txt";
    const std::wstring savedWide(saved.begin(), saved.end());
    const std::string declined = folder + "\\declined.txt";
    const std::string failed = folder + "\\failed.bin";
    const std::wstring failedWide(failed.begin(), failed.end());
    HWND owner = engine.getWindowHandle(view);

    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK, savedWide.c_str()}, {IDOK}});
        ASSERT_TRUE(Open("/link", "Link"));
        engine.showWindow(view, 1);
        Click(view);
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 2; }, kPageDeadlineMs))
            << "dialogs seen: " << Describe(answerer.Seen());
        std::vector<SeenDialog> seen = answerer.Seen();
        EXPECT_EQ(seen[0].owner, owner);
        EXPECT_EQ(seen[0].editText, L"report.txt");
        char profile[MAX_PATH] = {};
        GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
        const std::string downloads = std::string(profile) + "\\Downloads";
        EXPECT_EQ(seen[0].folder, std::wstring(downloads.begin(), downloads.end()));
        EXPECT_EQ(seen[1].caption, L"\x4E0B\x8F7D\x5B8C\x6210");   // 下载完成
        EXPECT_TRUE(Contains(seen[1].message, savedWide)) << Utf8(seen[1].message);
        EXPECT_EQ(seen[1].owner, owner);
        EXPECT_EQ(devtools::ReadWholeFile(saved), body);
    }
    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDCANCEL}});
        Click(view);
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 1; }, kPageDeadlineMs));
        PumpUntil([] { return false; }, 1000);
        EXPECT_EQ(answerer.SeenCount(), 1u) << "a notice for a download the user declined";
        EXPECT_FALSE(FileExists(declined));
        const std::string privateFolder = RunFolderOf(GetCurrentProcessId()) + "\\downloads";
        EXPECT_TRUE(PumpUntil([&] { return FilesIn(privateFolder).empty(); }, 5000))
            << ::testing::PrintToString(FilesIn(privateFolder));
    }
    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK, failedWide.c_str()}, {IDOK}});
        ASSERT_TRUE(Open("/broken-link", "Broken"));
        Click(view);
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 2; }, 30000))
            << "dialogs seen: " << answerer.SeenCount();
        std::vector<SeenDialog> seen = answerer.Seen();
        EXPECT_EQ(seen[1].caption, L"\x4E0B\x8F7D\x5931\x8D25");   // 下载失败
        EXPECT_FALSE(FileExists(failed));
    }
    for (const std::string& file : FilesIn(folder))
        DeleteFileA((folder + "\\" + file).c_str());
    RemoveDirectoryA(folder.c_str());
}

// A click on a link to a file that opens in a new window: Chromium's popup
// downloads it and closes before the browser's view is there; the click
// was the user's all the same, and the download asks.
TEST_F(HostilePage, ADownloadInAPopupAsksToo)
{
    server.AddDownload("/file", "popup.txt", "from a popup\n");
    server.Add("/link", std::string("<title>Link</title>") + kFullPage +
                            "<a href='/file' target=_blank style='display:block;position:fixed;inset:0'>save</a>");
    const std::string folder = FolderOfThisProgram() + "hostile-popup-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string saved = folder + "\\saved.txt";
    const std::wstring savedWide(saved.begin(), saved.end());
    {
        DialogAnswerer answerer(GetCurrentProcessId(), {{IDOK, savedWide.c_str()}, {IDOK}});
        ASSERT_TRUE(Open("/link", "Link"));
        engine.showWindow(view, 1);
        Click(view);
        ASSERT_TRUE(PumpUntil([&] { return answerer.SeenCount() == 2; }, kPageDeadlineMs))
            << "dialogs seen: " << Describe(answerer.Seen()) << " new windows: "
            << ::testing::PrintToString(Heard.newWindows) << " requests: " << server.Requests("/file");
        EXPECT_EQ(answerer.Seen()[0].editText, L"popup.txt");
        EXPECT_EQ(devtools::ReadWholeFile(saved), "from a popup\n");
    }
    const std::string privateFolder = RunFolderOf(GetCurrentProcessId()) + "\\downloads";
    EXPECT_TRUE(FilesIn(privateFolder).empty()) << ::testing::PrintToString(FilesIn(privateFolder));
    DeleteFileA(saved.c_str());
    RemoveDirectoryA(folder.c_str());
}

LRESULT CALLBACK CloseViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && Current != nullptr && Current->CloseView())
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace
