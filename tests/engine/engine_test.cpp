// The engine library on a real Chromium, driven directly through its entry
// points, with pages served by the test itself. Slow by nature: one
// Chromium per test program run, every wait bounded.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/engine_library.h"
#include "tests/support/waiting.h"
#include "ui/support/guards.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD kPageDeadlineMs = 15000;
// Several Chromiums starting at once under Wine take their time.
constexpr DWORD kStartDeadlineMs = 60000;
constexpr int kOffScreen = -5000;

const char kFullPageStyle[] =
    "<style>html,body{margin:0;height:100%}a{display:block;position:fixed;inset:0}</style>";

class RealEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Heard = Notifications();
        server.Add("/ready", "<title>Ready</title>");
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/b", "<title>Page B</title><p>b</p>");
        server.Add("/counted", "<title>Load {count}</title>");
        server.Add("/script-title",
                   "<title>Before</title><script>setTimeout(function(){document.title='After Script'},700)</script>");
        server.Add("/solid", "<title>Solid</title><style>html,body{margin:0;height:100%;background:rgb(0,128,255)}"
                             "</style>");
        // Each press turns the page orange, then blue again.
        server.Add("/toggle", "<title>Toggle</title><style>html,body{margin:0;height:100%;background:rgb(0,128,255)}"
                              "</style><script>var n=0;onmousedown=function(){"
                              "document.body.style.background=++n%2?'rgb(255,96,0)':'rgb(0,128,255)'}</script>");
        server.Add("/blank-link", std::string("<title>Link</title>") + kFullPageStyle +
                                      "<a href='/opened' target='_blank'>open</a>");
        server.Add("/window-open", std::string("<title>Opener</title>") + kFullPageStyle +
                                       "<a href='#' onclick=\"window.open('/opened');return false\">open</a>");
        server.Add("/opened", "<title>Opened</title>");
        // The title shows the field's value and where its caret is.
        server.Add("/field", "<title>Field</title><style>html,body{margin:0}#f{position:fixed;left:0;top:0;"
                             "width:400px;height:60px}</style><input id=f><script>setInterval(function(){"
                             "document.title='field:'+f.value+'|'+f.selectionStart},20)</script>");
        server.Add("/cursors",
                   "<title>Cursors</title><style>html,body{margin:0}"
                   "#hand,#field,#link,#plain,#moved,#blocked,#words{position:fixed;display:block;margin:0;"
                   "padding:0;border:0;width:200px;height:100px;font:40px sans-serif}"
                   "#hand{left:0;top:0;cursor:pointer}#field{left:200px;top:0}#link{left:400px;top:0}"
                   "#plain{left:0;top:200px}#moved{left:200px;top:200px;cursor:url(none.cur) 2 2,move}"
                   "#blocked{left:400px;top:200px;cursor:not-allowed}#words{left:0;top:350px;width:600px}</style>"
                   "<div id=hand></div><input id=field><a id=link href='/a'>link</a><div id=plain></div>"
                   "<div id=moved></div><div id=blocked></div><p id=words>MMMMMMMM</p>");
        // The page's scale and layout width, then where a click landed, in
        // its own CSS pixels.
        server.Add("/scale", "<title>Scale</title><style>html,body{margin:0;height:100%}</style><script>"
                             "document.title='scale:'+devicePixelRatio+'|'+innerWidth+'x'+innerHeight;"
                             "onmousedown=function(e){document.title='click:'+e.clientX+','+e.clientY}</script>");
        // The page and a frame of it try to report titles of their own
        // through the engine's bindings.
        server.Add("/spoof", "<title>Top</title><script>window.__pelitravionTitle&&__pelitravionTitle('spoofed-page');"
                             "window.__pelitravionCursor&&__pelitravionCursor('wait')</script>"
                             "<iframe src=\"data:text/html,<script>window.__pelitravionTitle&&"
                             "__pelitravionTitle('spoofed-frame');top.__pelitravionTitle&&"
                             "top.__pelitravionTitle('spoofed-top')</script>\"></iframe>"
                             "<iframe src=\"/a\"></iframe>");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(engine.Load()) << "node.dll or one of its entry points is missing";
        engine.init();
        // Off the screen: other tests click on windows of this display.
        view = engine.createWebWindow(0, nullptr, kOffScreen, kOffScreen, 800, 500);
        ASSERT_NE(view, 0u) << "no view";
        ListenTo(engine, view);
        engine.showWindow(view, 1);
        // Chromium starts beside the caller: a first page shows it is there.
        ASSERT_TRUE(Open("/ready", "Ready", kStartDeadlineMs)) << "Chromium did not start";
        Heard = Notifications();
    }

    void TearDown() override
    {
        if (view != 0)
            engine.destroyWebWindow(view);
        engine.Release();
    }

    bool HeardTitle(const std::string& title, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return !Heard.titles.empty() && Heard.titles.back() == title; }, deadlineMs);
    }

    // Loads path and waits for its title, and for the load to be complete.
    // What was seen of the load is added to a failure.
    ::testing::AssertionResult Open(const std::string& path, const std::string& title,
                                    DWORD deadlineMs = kPageDeadlineMs)
    {
        engine.loadURL(view, server.Address(path).c_str());
        if (HeardTitle(title, deadlineMs) &&
            PumpUntil([&] { return engine.isLoadComplete(view) != 0; }, kPageDeadlineMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << path << " asked for " << server.Requests(path) << " time(s), address "
               << engine.getURL(view) << ", load complete " << static_cast<int>(engine.isLoadComplete(view))
               << ", titles heard: " << ::testing::PrintToString(Heard.titles);
    }

    void Click(int x, int y)
    {
        HWND window = engine.getWindowHandle(view);
        LPARAM position = MAKELPARAM(x, y);
        SendMessageW(window, WM_MOUSEMOVE, 0, position);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        SendMessageW(window, WM_LBUTTONUP, 0, position);
    }

    COLORREF PixelAt(int x, int y)
    {
        HWND window = engine.getWindowHandle(view);
        WindowDC screen(window);
        HDC memory = CreateCompatibleDC(screen.get());
        RECT client = {};
        GetClientRect(window, &client);
        HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        COLORREF pixel = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixel;
    }

    PageServer server;
    EngineLibrary engine;
    WebView view = 0;
};

std::string Rgb(COLORREF pixel)
{
    return std::to_string(GetRValue(pixel)) + "," + std::to_string(GetGValue(pixel)) + "," +
           std::to_string(GetBValue(pixel));
}

bool Near(COLORREF pixel, int red, int green, int blue)
{
    const int tolerance = 12;   // JPEG frames
    return std::abs(GetRValue(pixel) - red) <= tolerance && std::abs(GetGValue(pixel) - green) <= tolerance &&
           std::abs(GetBValue(pixel) - blue) <= tolerance;
}

// The common dialogs and the shell cost every start the time to load them
// and what they pull in: the engine loads them only when it shows a dialog.
TEST(EngineLibraryLoad, BringsNoDialogOrShellLibraryAlong)
{
    const wchar_t* const later[] = {L"comdlg32.dll", L"shell32.dll", L"ole32.dll"};
    for (const wchar_t* library : later)
        ASSERT_EQ(GetModuleHandleW(library), nullptr) << "the test program itself loads this library";
    EngineLibrary engine;
    ASSERT_TRUE(engine.Load());
    for (const wchar_t* library : later)
        EXPECT_EQ(GetModuleHandleW(library), nullptr) << "loaded with the engine";
    engine.Release();
}

TEST_F(RealEngine, TitleFromMarkupThenFromScriptAndTheAddress)
{
    engine.loadURL(view, server.Address("/script-title").c_str());
    ASSERT_TRUE(HeardTitle("After Script")) << "titles heard: " << ::testing::PrintToString(Heard.titles);
    auto before = std::find(Heard.titles.begin(), Heard.titles.end(), "Before");
    EXPECT_NE(before, Heard.titles.end()) << "the markup title never arrived";
    ASSERT_FALSE(Heard.addresses.empty());
    EXPECT_EQ(Heard.addresses.back(), server.Address("/script-title"));
    EXPECT_EQ(std::string(engine.getURL(view)), server.Address("/script-title"));
}

// Only the engine's own script reports titles: neither the page nor its
// frames can reach the bindings it reports through.
TEST_F(RealEngine, PagesCannotReportTitlesOfTheirOwn)
{
    ASSERT_TRUE(Open("/spoof", "Top"));
    // The frames have loaded by the time a later page's title arrives.
    ASSERT_TRUE(Open("/b", "Page B"));
    for (const std::string& title : Heard.titles)
        EXPECT_EQ(title.find("spoofed"), std::string::npos) << title;
    EXPECT_EQ(std::count(Heard.titles.begin(), Heard.titles.end(), "Page A"), 0)
        << "a frame's title was taken for the page's";
}

TEST_F(RealEngine, BackForwardAndReload)
{
    ASSERT_TRUE(Open("/a", "Page A"));
    ASSERT_TRUE(Open("/b", "Page B"));
    ASSERT_TRUE(engine.canGoBack(view));
    EXPECT_FALSE(engine.canGoForward(view));

    engine.goBack(view);
    ASSERT_TRUE(HeardTitle("Page A"));
    ASSERT_TRUE(PumpUntil([&] { return std::string(engine.getURL(view)) == server.Address("/a"); }, kPageDeadlineMs));
    ASSERT_TRUE(engine.canGoForward(view));

    engine.goForward(view);
    ASSERT_TRUE(HeardTitle("Page B"));
    EXPECT_EQ(std::string(engine.getURL(view)), server.Address("/b"));

    // The page's title counts the server's answers for it; Chromium may
    // ask more than once a load, so a reload shows as a higher count.
    engine.loadURL(view, server.Address("/counted").c_str());
    auto countedTitle = [&] { return !Heard.titles.empty() && Heard.titles.back().compare(0, 5, "Load ") == 0; };
    ASSERT_TRUE(PumpUntil(countedTitle, kPageDeadlineMs));
    ASSERT_TRUE(PumpUntil([&] { return engine.isLoadComplete(view) != 0; }, kPageDeadlineMs));
    const int firstLoad = std::atoi(Heard.titles.back().c_str() + 5);
    engine.reload(view);
    EXPECT_TRUE(PumpUntil([&] { return countedTitle() && std::atoi(Heard.titles.back().c_str() + 5) > firstLoad; },
                          kPageDeadlineMs))
        << "titles heard: " << ::testing::PrintToString(Heard.titles);
}

TEST_F(RealEngine, PaintsThePagePixels)
{
    ASSERT_TRUE(Open("/solid", "Solid"));
    COLORREF pixel = 0;
    EXPECT_TRUE(PumpUntil([&] { return Near(pixel = PixelAt(400, 250), 0, 128, 255); }, kPageDeadlineMs))
        << "pixel at the centre: " << GetRValue(pixel) << "," << GetGValue(pixel) << "," << GetBValue(pixel);
}

// A hidden view keeps no picture of its page (it paints white), yet shown
// again it paints the page at once, before any new frame can have come; the
// frames after that show what the page does next.
TEST_F(RealEngine, HiddenViewShownAgainPaintsItsPageAtOnce)
{
    ASSERT_TRUE(Open("/toggle", "Toggle"));
    COLORREF pixel = 0;
    ASSERT_TRUE(PumpUntil([&] { return Near(pixel = PixelAt(400, 250), 0, 128, 255); }, kPageDeadlineMs))
        << "pixel at the centre: " << Rgb(pixel);
    struct Round {
        int red, green, blue;   // what the page shows after this round's press
    } const rounds[] = {{255, 96, 0}, {0, 128, 255}, {255, 96, 0}};
    Round shown = {0, 128, 255};
    for (const Round& round : rounds) {
        SCOPED_TRACE("shown as " + std::to_string(shown.red) + "," + std::to_string(shown.green) + "," +
                     std::to_string(shown.blue));
        engine.showWindow(view, 0);
        EXPECT_TRUE(PumpUntil([&] { return Near(pixel = PixelAt(400, 250), 255, 255, 255); }, kPageDeadlineMs))
            << "a hidden view still paints its page: " << Rgb(pixel);
        engine.showWindow(view, 1);
        pixel = PixelAt(400, 250);
        EXPECT_TRUE(Near(pixel, shown.red, shown.green, shown.blue)) << "shown again: " << Rgb(pixel);
        Click(400, 250);
        EXPECT_TRUE(PumpUntil([&] { return Near(pixel = PixelAt(400, 250), round.red, round.green, round.blue); },
                              kPageDeadlineMs))
            << "after a press: " << Rgb(pixel);
        shown = round;
    }
}

// Each way a page asks for a new window reaches the create-view handler
// once, with the address; Chromium's own popup does not linger.
TEST_F(RealEngine, NewWindowRequests)
{
    struct Case {
        const char* page;
        const char* title;
    } const cases[] = {
        {"/blank-link", "Link"},
        {"/window-open", "Opener"},
    };
    for (const Case& request : cases) {
        SCOPED_TRACE(request.page);
        Heard.newWindows.clear();
        ASSERT_TRUE(Open(request.page, request.title));
        // Frames are flowing once the page is drawn; input goes to it then.
        ASSERT_TRUE(PumpUntil([&] { return PixelAt(10, 10) != 0; }, kPageDeadlineMs));
        Click(300, 200);
        ASSERT_TRUE(PumpUntil([&] { return !Heard.newWindows.empty(); }, kPageDeadlineMs));
        // Another full load gives a second request time to show up.
        ASSERT_TRUE(Open("/a", "Page A"));
        ASSERT_EQ(Heard.newWindows.size(), 1u);
        EXPECT_EQ(Heard.newWindows[0], server.Address("/opened"));
    }
}

// The page reports its cursor as the mouse moves; the view shows it when the
// system asks, the way it asks whenever the mouse moves over a window.
TEST_F(RealEngine, CursorFollowsThePage)
{
    ASSERT_TRUE(Open("/cursors", "Cursors"));
    HWND window = engine.getWindowHandle(view);
    auto shows = [&](LPCSTR cursor) {
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor() == LoadCursorA(nullptr, cursor);
    };
    struct Case {
        const char* over;
        int x, y;
        LPCSTR cursor;
    } const cases[] = {
        {"cursor:pointer", 100, 50, IDC_HAND},
        {"a text field", 300, 50, IDC_IBEAM},
        {"nothing", 100, 250, IDC_ARROW},
        {"a link", 500, 50, IDC_HAND},
        {"an image cursor with a keyword after it", 300, 250, IDC_SIZEALL},
        {"cursor:not-allowed", 500, 250, IDC_NO},
        {"text", 30, 370, IDC_IBEAM},
        {"beside the text", 550, 370, IDC_ARROW},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.over);
        // Moved again now and then: input may reach the page before its
        // listener is in place.
        bool shown = false;
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(row.x + attempt % 2, row.y));
            shown = PumpUntil([&] { return shows(row.cursor); }, 1000);
        }
        EXPECT_TRUE(shown);
    }
}

// On a display of more than 96 DPI the page is laid out at the display's
// scale, as Windows browsers do, and a click lands on the CSS pixel under
// the mouse. The bench's prefixes differ in DPI only; CTest runs this case in
// the 96 and the 144 DPI one.
TEST_F(RealEngine, PageLaidOutAtTheDisplayScale)
{
    const char* asked = std::getenv("PELITRAVION_DPI");
    const int dpi = asked != nullptr ? std::atoi(asked) : 96;
    SetProcessDPIAware();   // as Pelitravion is, through its manifest
    ASSERT_EQ(ScreenDpi(LOGPIXELSX), dpi) << "the prefix is not at the DPI asked for";

    // The view is 800 x 500 pixels.
    const std::string expected = dpi == 144 ? "scale:1.5|533x333" : "scale:1|800x500";
    ASSERT_TRUE(Open("/scale", expected));
    ASSERT_TRUE(PumpUntil([&] { return PixelAt(10, 10) != 0; }, kPageDeadlineMs));
    const std::string landed = dpi == 144 ? "click:200,100" : "click:300,150";
    bool heard = false;
    for (int attempt = 0; attempt < 5 && !heard; ++attempt) {
        Click(300, 150);
        heard = HeardTitle(landed, 2000);
    }
    EXPECT_TRUE(heard) << "titles heard: " << ::testing::PrintToString(Heard.titles);
}

// The input method's strings as a user's typing makes them, through the
// system's input context of the view: the page shows the composition with
// its caret, takes the result once, and forgets a cancelled composition.
TEST_F(RealEngine, InputMethodCompositionShownThenCommittedOnce)
{
    ASSERT_TRUE(Open("/field", "field:|0"));
    HWND window = engine.getWindowHandle(view);
    Click(100, 30);
    ASSERT_EQ(GetFocus(), window);
    HIMC context = ImmGetContext(window);
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, TRUE);
    // The system's input method puts its caret at the end of what it composes.
    auto compose = [&](const wchar_t* text) {
        ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(text),
                                 static_cast<DWORD>(lstrlenW(text) * sizeof(wchar_t)), nullptr, 0);
    };
    auto shows = [&](const std::string& title) {
        bool shown = HeardTitle(title);
        EXPECT_TRUE(shown) << "expected " << title << ", titles heard: " << ::testing::PrintToString(Heard.titles);
        return shown;
    };

    compose(L"\x4E2D");
    ASSERT_TRUE(shows("field:\xE4\xB8\xAD|1"));
    compose(L"\x4E2D\x6587");
    ASSERT_TRUE(shows("field:\xE4\xB8\xAD\xE6\x96\x87|2"));
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    // A character typed after the commit shows the committed text is there once.
    SendMessageW(window, WM_CHAR, 'x', 1);
    ASSERT_TRUE(shows("field:\xE4\xB8\xAD\xE6\x96\x87x|3"));

    compose(L"\x5B57");
    ASSERT_TRUE(shows("field:\xE4\xB8\xAD\xE6\x96\x87x\xE5\xAD\x97|4"));
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ASSERT_TRUE(shows("field:\xE4\xB8\xAD\xE6\x96\x87x|3"));
    SendMessageW(window, WM_CHAR, 'y', 1);
    EXPECT_TRUE(shows("field:\xE4\xB8\xAD\xE6\x96\x87xy|4"));
    ImmReleaseContext(window, context);
}

// The input method's windows stand at the page's caret: the candidates
// below the line the caret is on, further right as the text grows.
TEST_F(RealEngine, InputMethodWindowsAtTheCaret)
{
    ASSERT_TRUE(Open("/field", "field:|0"));
    HWND window = engine.getWindowHandle(view);
    Click(100, 30);
    ASSERT_EQ(GetFocus(), window);
    HIMC context = ImmGetContext(window);
    ASSERT_NE(context, nullptr);
    auto candidates = [&] {
        CANDIDATEFORM form = {};
        ImmGetCandidateWindow(context, 0, &form);
        return form;
    };
    // The caret's report follows the click: a composition started now finds it.
    ASSERT_TRUE(PumpUntil([&] {
        SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
        return candidates().dwStyle == CFS_EXCLUDE;
    }, kPageDeadlineMs)) << "the candidate window was never placed";
    const CANDIDATEFORM empty = candidates();
    // The field is 60 pixels high from the top of the page.
    EXPECT_GE(empty.ptCurrentPos.y, 50);
    EXPECT_LE(empty.ptCurrentPos.y, 70);
    EXPECT_LT(empty.ptCurrentPos.x, 20);
    EXPECT_EQ(empty.rcArea.bottom, empty.ptCurrentPos.y) << "the candidates stand below the caret's line";

    for (wchar_t character : std::wstring(L"wwwwwwww"))
        SendMessageW(window, WM_CHAR, character, 1);
    ASSERT_TRUE(HeardTitle("field:wwwwwwww|8"));
    ASSERT_TRUE(PumpUntil([&] {
        SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
        return candidates().ptCurrentPos.x > empty.ptCurrentPos.x + 40;
    }, kPageDeadlineMs)) << "the candidates stayed at x " << candidates().ptCurrentPos.x;
    COMPOSITIONFORM composition = {};
    ImmGetCompositionWindow(context, &composition);
    EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_POINT));
    EXPECT_EQ(composition.ptCurrentPos.x, candidates().ptCurrentPos.x);
    ImmReleaseContext(window, context);
}

// Anyone on the machine could drive a Chromium that listens on a port: ours
// is driven through its pipes only, and writes no port file.
TEST_F(RealEngine, ChromiumListensOnNoPort)
{
    std::string folder = RunFolderOf(GetCurrentProcessId());
    ASSERT_FALSE(folder.empty());
    int pid = ChromiumPidIn(folder);
    std::vector<std::string> lines = CommandLinesOfGroup(pid);
    ASSERT_GT(lines.size(), 1u) << "Chromium and its helpers, pid " << pid;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("--remote-debugging-pipe") != std::string::npos;
    }));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("--remote-debugging-port"), std::string::npos) << line;
        EXPECT_EQ(line.find("--remote-debugging-address"), std::string::npos) << line;
    }
    EXPECT_EQ(GetFileAttributesA((folder + "\\profile\\DevToolsActivePort").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(Open("/a", "Page A"));
    EXPECT_EQ(GetFileAttributesA((folder + "\\profile\\DevToolsActivePort").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RealEngine, ChromiumEndsWhenTheLibraryIsReleased)
{
    std::string folder = RunFolderOf(GetCurrentProcessId());
    ASSERT_FALSE(folder.empty());
    int pid = ChromiumPidIn(folder);
    ASSERT_TRUE(UnixProcessExists(pid)) << "pid " << pid;

    engine.destroyWebWindow(view);
    view = 0;
    engine.Release();
    EXPECT_TRUE(PumpUntil([&] { return !UnixProcessExists(pid); }, 10000)) << "Chromium " << pid << " still runs";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

}  // namespace
