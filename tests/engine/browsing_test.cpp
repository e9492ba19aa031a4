// The real browser on the built-in engine, used the way people use a
// Windows browser: selecting with the mouse, the Windows clipboard, the
// context menu, links opened in new tabs, drop-down lists, tooltips,
// uploads, date and time fields, addresses typed without a scheme, zoom.
// Input goes through the X server; the clipboard, menus, lists, the month
// calendar and dialogs are read back from this process, in the browser's
// Wine prefix. The pages tell the test's server what they saw.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/browser_run.h"
#include "tests/support/waiting.h"
#include "tests/engine/support/x_input.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageDeadlineMs = 20000;
constexpr DWORD kShortDeadlineMs = 5000;
// How long a check that something does not happen waits for it.
constexpr DWORD kNothingHappensMs = 1000;

// Reports of the pages to the test's server: report(path, value) asks for
// path?value, boxes(path, ids) for path?l,t,r,b;... of each element.
const char kReportScript[] =
    "<script>function report(path,value){new Image().src=path+'?'+encodeURIComponent(value)}"
    "function boxes(path,ids){report(path,ids.map(function(id){var r=document.getElementById(id)"
    ".getBoundingClientRect();return [r.left,r.top,r.right,r.bottom].map(Math.round).join(',')}).join(';'))}"
    "</script>";

std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size()) {
            decoded.push_back(static_cast<char>(std::strtol(text.substr(index + 1, 2).c_str(), nullptr, 16)));
            index += 2;
        } else {
            decoded.push_back(text[index]);
        }
    }
    return decoded;
}

std::vector<RECT> ReadBoxes(const std::string& text)
{
    std::vector<RECT> boxes;
    std::string all = PercentDecoded(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        RECT box = {};
        if (std::sscanf(all.substr(start, end - start).c_str(), "%ld,%ld,%ld,%ld", &box.left, &box.top, &box.right,
                        &box.bottom) == 4)
            boxes.push_back(box);
        start = end + 1;
    }
    return boxes;
}

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3 + 1, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0],
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? length : 0);
    return bytes;
}



class Browsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(browser.Start(FolderOfThisProgram() + "browsing-run", {})) << "the main window did not appear";
    }

    // A title no other window on the display has: the X window is found by it.
    std::string UniqueTitle(const std::string& name) const
    {
        return name + " " + std::to_string(browser.ProcessId()) + "-" + std::to_string(GetTickCount());
    }

    // As a user does: the address typed into the box, then GO.
    void Go(const std::string& address)
    {
        SendMessageA(browser.AddressBox(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
        PostMessageA(browser.MainWindow(), WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(browser.MainWindow(), kGoButtonID)));
    }

    bool CaptionBecomes(const std::string& caption, DWORD deadlineMs = kPageDeadlineMs)
    {
        return PumpUntil([&] { return browser.Caption() == caption; }, deadlineMs);
    }

    // Opens a page titled title and finds its X window.
    bool Open(const std::string& path, const std::string& title)
    {
        Go(server.Address(path));
        if (!CaptionBecomes(title)) {
            ADD_FAILURE() << path << ": the caption is " << browser.Caption() << ", the page was asked for "
                          << server.Requests(path) << " times";
            return false;
        }
        xWindow = input.FindWindowNamed("^" + title + "$");
        if (xWindow.empty())
            ADD_FAILURE() << "no X window named " << title << ": " << input.LastFailure();
        return !xWindow.empty();
    }

    // A report of the page's to path that satisfies wanted, made since the
    // one a check of path took last: the pages report through requests of
    // their own, which may arrive out of order. matched gets its text.
    bool Reported(const std::string& path, const std::function<bool(const std::string&)>& wanted,
                  DWORD deadlineMs = kShortDeadlineMs, std::string* matched = nullptr)
    {
        std::size_t& next = taken[path];
        return PumpUntil([&] {
            std::vector<std::string> reports = server.Queries(path);
            for (std::size_t index = next; index < reports.size(); ++index) {
                const std::string report = PercentDecoded(reports[index]);
                if (wanted(report)) {
                    next = index + 1;
                    if (matched != nullptr)
                        *matched = report;
                    return true;
                }
            }
            return false;
        }, deadlineMs);
    }

    bool ReportedEqual(const std::string& path, const std::string& value, DWORD deadlineMs = kShortDeadlineMs)
    {
        return Reported(path, [&](const std::string& report) { return report == value; }, deadlineMs);
    }

    std::string LastReport(const std::string& path)
    {
        std::vector<std::string> reports = server.Queries(path);
        return reports.empty() ? "(none)" : PercentDecoded(reports.back());
    }

    // The boxes of the page's elements, on the screen.
    bool ScreenBoxes(const std::string& path, std::size_t count, std::vector<RECT>& boxes)
    {
        std::string report;
        if (!Reported(path, [&](const std::string& text) { return ReadBoxes(text).size() == count; },
                      kPageDeadlineMs, &report))
            return false;
        boxes = ReadBoxes(report);
        HWND page = browser.Page();
        for (RECT& box : boxes)
            MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&box), 2);
        return true;
    }

    // A right-click at the point shows the browser's context menu. (Its
    // labels are the browser's own memory: the items are told apart by
    // their access keys.)
    bool MenuAt(POINT point)
    {
        if (!input.Clicks(xWindow, point, XInput::kRight, 1)) {
            ADD_FAILURE() << input.LastFailure();
            return false;
        }
        return PumpUntil([&] { return browser.FindWindowOfClass("#32768") != nullptr; }, kShortDeadlineMs);
    }

    // The menu's item of that access key chosen from the keyboard; the menu goes.
    bool Choose(const std::string& key)
    {
        return input.Keys(xWindow, {key}) &&
               PumpUntil([&] { return browser.FindWindowOfClass("#32768") == nullptr; }, kShortDeadlineMs);
    }

    static POINT Centre(const RECT& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

    PageServer server;
    BrowserRun browser;
    XInput input{FolderOfThisProgram() + "x-input-browsing"};
    std::string xWindow;
    std::map<std::string, std::size_t> taken;   // by path: the reports checks have gone past
};

// A drag selects, a double-click a word, a triple-click a paragraph; a
// drag that leaves the view keeps reaching the page, its release too.
// Ctrl+C puts the selection on the Windows clipboard; Ctrl+V pastes the
// Windows clipboard's text, not what Chromium copied; Ctrl+X in a field
// cuts onto the Windows clipboard.
TEST_F(Browsing, SelectingCopyingAndPastingWithTheWindowsClipboard)
{
    const std::string title = UniqueTitle("Text");
    server.Add("/text", "<title>" + title + "</title>" + kReportScript +
                            "<style>html,body{margin:0;background:#fff;font:24px/40px monospace}p{margin:0 0 0 "
                            "20px}#f{position:absolute;left:20px;top:300px;width:500px;height:40px;font:20px "
                            "monospace}</style><p><span id=w1>alpha</span> <span id=w2>bravo</span> <span "
                            "id=w3>charlie</span></p><p><span id=w4>delta</span> echo foxtrot</p>"
                            "<input id=f oninput=\"report('/field',this.value)\"><script>"
                            "document.addEventListener('selectionchange',function(){report('/selection',"
                            "String(getSelection()))});var highest=1e9;"
                            "onmousemove=function(e){if(e.buttons&1)highest=Math.min(highest,e.clientY)};"
                            "onmouseup=function(e){report('/released',highest);highest=1e9};"
                            "boxes('/boxes',['w1','w2','w3','w4','f'])</script>");
    ASSERT_TRUE(Open("/text", title));
    std::vector<RECT> words;
    ASSERT_TRUE(ScreenBoxes("/boxes", 5, words)) << LastReport("/boxes");
    const RECT field = words[4];

    ASSERT_TRUE(input.Drag(xWindow, {words[0].left + 2, Centre(words[0]).y}, {words[1].right - 1, Centre(words[1]).y}))
        << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/selection", "alpha bravo")) << "a drag: " << LastReport("/selection");

    ASSERT_TRUE(input.Clicks(xWindow, Centre(words[2]), XInput::kLeft, 2)) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/selection", "charlie")) << "a double-click: " << LastReport("/selection");

    // Chromium copies into a clipboard of its own; the Windows one gets it too.
    ASSERT_TRUE(SetClipboardText(L"before"));
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+c"})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([] { return ClipboardText() == L"charlie"; }, kShortDeadlineMs))
        << "clipboard: " << Utf8(ClipboardText());

    ASSERT_TRUE(input.Clicks(xWindow, Centre(words[3]), XInput::kLeft, 3)) << input.LastFailure();
    EXPECT_TRUE(Reported("/selection", [](const std::string& text) { return text.rfind("delta echo foxtrot", 0) == 0; }))
        << "a triple-click: " << LastReport("/selection");

    // From outside the selection (a press on it would drag the text), up
    // out of the view, over the address box, and released there.
    const RECT page = [&] { RECT box = {}; GetWindowRect(browser.Page(), &box); return box; }();
    ASSERT_TRUE(input.Drag(xWindow, Centre(words[2]), {words[0].left, page.top - 30})) << input.LastFailure();
    EXPECT_TRUE(Reported("/released", [](const std::string& y) { return std::atoi(y.c_str()) < 0; }))
        << "the highest point the page saw of the drag: " << LastReport("/released");
    EXPECT_TRUE(Reported("/selection", [](const std::string& text) { return text.rfind("alpha", 0) == 0; }))
        << "the selection of a drag out of the view: " << LastReport("/selection");

    // The user copied elsewhere: a paste in the field takes that, in Chinese too.
    ASSERT_TRUE(SetClipboardText(L"pasted \x4E2D\x6587"));
    ASSERT_TRUE(input.Clicks(xWindow, Centre(field), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+v"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/field", "pasted \xE4\xB8\xAD\xE6\x96\x87")) << "the field: " << LastReport("/field");

    ASSERT_TRUE(SetClipboardText(L"other"));
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+a", "ctrl+x"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/field", "")) << "the field after a cut: " << LastReport("/field");
    EXPECT_TRUE(PumpUntil([] { return ClipboardText() == L"pasted \x4E2D\x6587"; }, kShortDeadlineMs))
        << "clipboard: " << Utf8(ClipboardText());

    EXPECT_EQ(browser.Close(), 0);
}

// The context menu a right-click shows: its items for a link, an image, a
// selection, a field and the page itself, in Chinese, each doing what it
// says.
TEST_F(Browsing, ContextMenuItemsDoWhatTheySay)
{
    const std::string title = UniqueTitle("Menu");
    server.Add("/a", "<title>Page A</title>");
    server.Add("/linked", "<title>Linked</title>");
    server.Add("/menu", "<title>" + title + "</title>" + kReportScript +
                            "<style>html,body{margin:0;background:#fff;font:24px monospace}#l{position:absolute;"
                            "left:20px;top:20px;width:200px;height:40px;background:#00f}#i{position:absolute;"
                            "left:300px;top:20px;width:100px;height:60px;background:#0f0}#t{position:absolute;"
                            "left:20px;top:120px;margin:0}#f{position:absolute;left:20px;top:200px;width:300px;"
                            "height:36px;font:20px monospace}#plain{position:absolute;left:500px;top:300px;"
                            "width:200px;height:100px}</style><a id=l href='/linked'></a><img id=i src='/picture.png'>"
                            "<p id=t><span id=word>selectme</span> more</p><input id=f "
                            "oninput=\"report('/field',this.value)\"><div id=plain></div><script>"
                            "report('/loaded','{count}');boxes('/boxes',['l','i','word','f','plain'])</script>");
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A"));
    ASSERT_TRUE(Open("/menu", title));
    std::vector<RECT> boxes;
    ASSERT_TRUE(ScreenBoxes("/boxes", 5, boxes)) << LastReport("/boxes");
    const POINT link = Centre(boxes[0]), image = Centre(boxes[1]), word = Centre(boxes[2]), field = Centre(boxes[3]),
                plain = Centre(boxes[4]);
    // On the field's text, inside what is selected of it.
    const POINT fieldText = {boxes[3].left + 30, field.y};

    ASSERT_TRUE(MenuAt(plain)) << "no menu on the page";
    ASSERT_TRUE(Choose("Escape"));

    ASSERT_TRUE(MenuAt(link)) << "no menu on the link";
    ASSERT_TRUE(Choose("e"));
    EXPECT_TRUE(PumpUntil([&] { return Utf8(ClipboardText()) == server.Address("/linked"); }, kShortDeadlineMs))
        << "copy link address: " << Utf8(ClipboardText());

    ASSERT_TRUE(MenuAt(image)) << "no menu on the image";
    ASSERT_TRUE(Choose("o"));
    EXPECT_TRUE(PumpUntil([&] { return Utf8(ClipboardText()) == server.Address("/picture.png"); }, kShortDeadlineMs))
        << "copy image address: " << Utf8(ClipboardText());

    ASSERT_TRUE(input.Clicks(xWindow, word, XInput::kLeft, 2)) << input.LastFailure();
    Sleep(GetDoubleClickTime());   // the right-click starts no series of its own
    ASSERT_TRUE(MenuAt(word)) << "no menu on the selection";
    ASSERT_TRUE(Choose("c"));
    EXPECT_TRUE(PumpUntil([] { return ClipboardText() == L"selectme"; }, kShortDeadlineMs))
        << "copy: " << Utf8(ClipboardText());

    // In the field: paste what the user copied elsewhere, select it all, cut it.
    ASSERT_TRUE(SetClipboardText(L"from windows"));
    ASSERT_TRUE(input.Clicks(xWindow, field, XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(MenuAt(fieldText)) << "no menu in the field";
    ASSERT_TRUE(Choose("p"));
    EXPECT_TRUE(ReportedEqual("/field", "from windows")) << "paste: " << LastReport("/field");
    ASSERT_TRUE(MenuAt(fieldText));
    ASSERT_TRUE(Choose("a"));
    ASSERT_TRUE(SetClipboardText(L"other"));
    ASSERT_TRUE(MenuAt(fieldText));
    ASSERT_TRUE(Choose("t"));
    EXPECT_TRUE(ReportedEqual("/field", "")) << "cut: " << LastReport("/field");
    EXPECT_TRUE(PumpUntil([] { return ClipboardText() == L"from windows"; }, kShortDeadlineMs))
        << "cut: " << Utf8(ClipboardText());

    // The page's own: reload, back, forward.
    const int loads = server.Requests("/menu");
    ASSERT_TRUE(MenuAt(plain));
    ASSERT_TRUE(Choose("r"));
    EXPECT_TRUE(PumpUntil([&] { return server.Requests("/menu") > loads; }, kPageDeadlineMs)) << "reload";
    ASSERT_TRUE(CaptionBecomes(title));
    ASSERT_TRUE(ScreenBoxes("/boxes", 5, boxes));
    ASSERT_TRUE(MenuAt(plain));
    ASSERT_TRUE(Choose("b"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "back: " << browser.Caption();
    ASSERT_TRUE(MenuAt(plain));
    ASSERT_TRUE(Choose("f"));
    ASSERT_TRUE(CaptionBecomes(title)) << "forward: " << browser.Caption();

    // The link in a tab of its own, as the browser opens new windows.
    ASSERT_TRUE(ScreenBoxes("/boxes", 5, boxes));
    EXPECT_EQ(browser.TabCount(), 1);
    ASSERT_TRUE(MenuAt(link));
    ASSERT_TRUE(Choose("t"));
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kPageDeadlineMs)) << "open in a new tab";
    EXPECT_TRUE(CaptionBecomes("Linked")) << browser.Caption();

    EXPECT_EQ(browser.Close(), 0);
}

// A middle-click and a Ctrl+click on a link each open it in a new tab of
// the browser's, the way a target=_blank link does; a drop-down opens as a
// native list with its selected option marked, taking keys and clicks, and
// the page hears the choice as a user's.
TEST_F(Browsing, LinksInNewTabsAndDropDownLists)
{
    const std::string title = UniqueTitle("Links");
    const std::string openedTitle = UniqueTitle("Opened");
    const char kLinkStyle[] = "<style>html,body{margin:0;background:#fff}a{position:absolute;left:20px;top:20px;"
                              "width:200px;height:40px;background:#00f}select{position:absolute;left:20px;"
                              "top:120px;width:200px;height:30px;font:18px sans-serif}</style>";
    server.Add("/links", "<title>" + title + "</title>" + kReportScript + kLinkStyle +
                             "<a id=l href='/opened'></a><script>boxes('/link-box',['l'])</script>");
    server.Add("/opened", "<title>" + openedTitle + "</title>" + kReportScript + kLinkStyle +
                              "<a id=l href='/second'></a><select id=s oninput=\"report('/input',this.value)\" "
                              "onchange=\"report('/changed',this.value)\"><option value=a>Apple<option value=b>"
                              "Banana<option value=c disabled>Cherry<option value=d>Date</select>"
                              "<script>boxes('/opened-boxes',['l','s'])</script>");
    server.Add("/second", "<title>Second</title>");
    ASSERT_TRUE(Open("/links", title));
    std::vector<RECT> boxes;
    ASSERT_TRUE(ScreenBoxes("/link-box", 1, boxes)) << LastReport("/link-box");

    ASSERT_TRUE(input.Clicks(xWindow, Centre(boxes[0]), XInput::kMiddle, 1)) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kPageDeadlineMs)) << "a middle-click";
    ASSERT_TRUE(CaptionBecomes(openedTitle)) << browser.Caption();
    xWindow = input.FindWindowNamed("^" + openedTitle + "$");
    ASSERT_FALSE(xWindow.empty());
    ASSERT_TRUE(ScreenBoxes("/opened-boxes", 2, boxes)) << LastReport("/opened-boxes");
    const POINT select = Centre(boxes[1]);

    ASSERT_TRUE(input.Clicks(xWindow, Centre(boxes[0]), XInput::kLeft, 1, "ctrl")) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 3; }, kPageDeadlineMs)) << "a Ctrl+click";
    EXPECT_TRUE(CaptionBecomes("Second")) << browser.Caption();

    // Back to the tab with the list, the way the tab row's click does.
    HWND tabs = browser.TabControl();
    ASSERT_TRUE(PumpUntil([&] {
        SendMessageA(tabs, TCM_SETCURFOCUS, 1, 0);
        return CaptionBecomes(openedTitle, 1000);
    }, kPageDeadlineMs)) << browser.Caption();
    Sleep(GetDoubleClickTime());

    auto list = [&] { return browser.FindWindowOfClass("ListBox"); };
    auto listShows = [&] { return PumpUntil([&] { return list() != nullptr; }, kShortDeadlineMs); };
    auto listGoes = [&] { return PumpUntil([&] { return list() == nullptr; }, kShortDeadlineMs); };
    ASSERT_TRUE(input.Clicks(xWindow, select, XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(listShows()) << "no list for the drop-down";
    EXPECT_EQ(SendMessageW(list(), LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(list(), LB_GETCURSEL, 0, 0), 0);
    RECT listBox = {};
    GetWindowRect(list(), &listBox);
    EXPECT_GE(listBox.top, boxes[1].bottom - 1) << "the list opens under its element";
    ASSERT_TRUE(input.Keys(xWindow, {"Down", "Return"})) << input.LastFailure();
    EXPECT_TRUE(listGoes());
    EXPECT_TRUE(ReportedEqual("/input", "b")) << "input: " << LastReport("/input");
    EXPECT_TRUE(ReportedEqual("/changed", "b")) << "change: " << LastReport("/changed");

    // Open again: the new choice is marked; Esc leaves it as it is.
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, select, XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(listShows());
    EXPECT_EQ(SendMessageW(list(), LB_GETCURSEL, 0, 0), 1);
    ASSERT_TRUE(input.Keys(xWindow, {"Escape"})) << input.LastFailure();
    EXPECT_TRUE(listGoes());

    // A click on an option chooses it; a disabled one is not taken.
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, select, XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(listShows());
    GetWindowRect(list(), &listBox);
    const int itemHeight = static_cast<int>(SendMessageW(list(), LB_GETITEMHEIGHT, 0, 0));
    auto option = [&](int index) {
        return POINT{(listBox.left + listBox.right) / 2, listBox.top + 1 + index * itemHeight + itemHeight / 2};
    };
    ASSERT_TRUE(input.Clicks(xWindow, option(2), XInput::kLeft, 1)) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return SendMessageW(list(), LB_GETCURSEL, 0, 0) == 2; }, kShortDeadlineMs))
        << "the click did not reach the list";
    // The release has had its time to close the list, had it closed it.
    EXPECT_FALSE(PumpUntil([&] { return list() == nullptr; }, kNothingHappensMs))
        << "a disabled option closed the list";
    ASSERT_TRUE(input.Clicks(xWindow, option(3), XInput::kLeft, 1)) << input.LastFailure();
    EXPECT_TRUE(listGoes());
    EXPECT_TRUE(ReportedEqual("/changed", "d")) << "change: " << LastReport("/changed");

    // From the keyboard, as Windows opens a drop-down: Alt+Down.
    ASSERT_TRUE(input.Keys(xWindow, {"alt+Down"})) << input.LastFailure();
    ASSERT_TRUE(listShows()) << "Alt+Down opened no list";
    EXPECT_EQ(SendMessageW(list(), LB_GETCURSEL, 0, 0), 3);
    ASSERT_TRUE(input.Keys(xWindow, {"Escape"})) << input.LastFailure();
    EXPECT_TRUE(listGoes());

    EXPECT_EQ(browser.Close(), 0);
}

// A title attribute shows as a tooltip after the hover delay; a file input
// opens the Windows Open dialog and the files chosen reach the page; a
// colour field opens the Windows colour dialog and the page hears the
// colour chosen.
TEST_F(Browsing, TooltipsUploadsAndColours)
{
    const std::string title = UniqueTitle("Tips");
    server.Add("/tips", "<title>" + title + "</title>" + kReportScript +
                            "<style>html,body{margin:0;background:#fff}#tip{position:absolute;left:20px;top:20px;"
                            "width:200px;height:60px;background:#0f0}#up{position:absolute;left:20px;top:200px;"
                            "width:300px;height:40px}#colour{position:absolute;left:20px;top:300px;width:80px;height:40px}"
                            "</style><div id=tip title='a tip \xE4\xB8\xAD\xE6\x96\x87'>"
                            "</div><input id=up type=file multiple onchange=\"report('/files',Array.prototype.map"
                            ".call(this.files,function(f){return f.name+':'+f.size}).join(','))\">"
                            "<input id=colour type=color value='#102030' onchange=\"report('/colour',this.value)\">"
                            "<script>boxes('/boxes',['tip','up','colour'])</script>");
    const std::string folder = FolderOfThisProgram() + "uploads";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"first.txt", "second.txt"}) {
        HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
        DWORD written = 0;
        WriteFile(file, name, static_cast<DWORD>(lstrlenA(name)), &written, nullptr);
        CloseHandle(file);
    }
    ASSERT_TRUE(Open("/tips", title));
    std::vector<RECT> boxes;
    ASSERT_TRUE(ScreenBoxes("/boxes", 3, boxes)) << LastReport("/boxes");

    ASSERT_TRUE(input.Move(xWindow, Centre(boxes[0]))) << input.LastFailure();
    HWND tip = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (tip = browser.FindWindowOfClass("tooltips_class32")) != nullptr; },
                          kShortDeadlineMs))
        << "no tooltip";
    if (tip != nullptr) {
        EXPECT_EQ(WideTextOf(tip), L"a tip \x4E2D\x6587");
    }
    // Away from it, the tip goes.
    ASSERT_TRUE(input.Move(xWindow, {Centre(boxes[0]).x, boxes[0].bottom + 60})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return browser.FindWindowOfClass("tooltips_class32") == nullptr; }, kShortDeadlineMs));

    ASSERT_TRUE(input.Clicks(xWindow, Centre(boxes[1]), XInput::kLeft, 1)) << input.LastFailure();
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = browser.FindWindowOfClass("#32770")) != nullptr; }, kPageDeadlineMs))
        << "no Open dialog";
    const int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;
    HWND name = GetDlgItem(dialog, kFileNameCombo);
    if (name == nullptr)
        name = GetDlgItem(dialog, kFileNameEdit);
    ASSERT_NE(name, nullptr) << "the dialog has no file name box";
    // To the folder first, then both files in it.
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    // In the folder, the dialog empties its name box.
    ASSERT_TRUE(PumpUntil([&] { return TextOf(name).empty(); }, kShortDeadlineMs))
        << "the dialog did not go to the folder: " << TextOf(name);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\"first.txt\" \"second.txt\""));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PumpUntil([&] { return browser.FindWindowOfClass("#32770") == nullptr; }, kShortDeadlineMs));
    EXPECT_TRUE(ReportedEqual("/files", "first.txt:9,second.txt:10", kPageDeadlineMs)) << LastReport("/files");

    ASSERT_TRUE(input.Clicks(xWindow, Centre(boxes[2]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(PumpUntil([&] { return (dialog = browser.FindWindowOfClass("#32770")) != nullptr; }, kPageDeadlineMs))
        << "no colour dialog";
    const int kRed = 706, kGreen = 707, kBlue = 708;   // the dialog's own edit boxes
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kRed)), "16") << "the dialog starts from the field's colour";
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kGreen)), "32");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kBlue)), "48");
    const int kLuminosity = 705;   // follows the red, green and blue boxes
    const std::string luminosity = TextOf(GetDlgItem(dialog, kLuminosity));
    SendMessageA(GetDlgItem(dialog, kRed), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("255"));
    EXPECT_TRUE(PumpUntil([&] { return TextOf(GetDlgItem(dialog, kLuminosity)) != luminosity; }, kShortDeadlineMs))
        << "the dialog did not take the red: luminosity " << luminosity;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PumpUntil([&] { return browser.FindWindowOfClass("#32770") == nullptr; }, kShortDeadlineMs));
    EXPECT_TRUE(ReportedEqual("/colour", "#ff2030")) << LastReport("/colour");

    EXPECT_EQ(browser.Close(), 0);
}

// A message to a control of the browser's whose answer is written into
// memory: the memory is the browser's, copied there and back.
template <typename Data>
bool AskControl(const BrowserRun& browser, HWND control, UINT message, WPARAM wParam, Data& data, LRESULT* answer)
{
    HANDLE process = browser.Process();
    void* remote = VirtualAllocEx(process, nullptr, sizeof data, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return false;
    DWORD_PTR result = 0;
    const bool asked = WriteProcessMemory(process, remote, &data, sizeof data, nullptr) &&
                       SendMessageTimeoutW(control, message, wParam, reinterpret_cast<LPARAM>(remote),
                                           SMTO_ABORTIFHUNG, 2000, &result) &&
                       ReadProcessMemory(process, remote, &data, sizeof data, nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (answer != nullptr)
        *answer = static_cast<LRESULT>(result);
    return asked;
}

std::string DateText(const SYSTEMTIME& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", date.wYear, date.wMonth, date.wDay);
    return text;
}

// The day the month calendar has marked, "yyyy-mm-dd".
std::string MarkedDay(const BrowserRun& browser, HWND calendar)
{
    SYSTEMTIME date = {};
    return AskControl(browser, calendar, MCM_GETCURSEL, 0, date, nullptr) ? DateText(date) : "(no answer)";
}

// A point on the screen over that day of the month calendar, found by the
// calendar's own hit test.
bool DayPoint(const BrowserRun& browser, HWND calendar, const std::string& day, POINT& screen)
{
    RECT client = {};
    GetClientRect(calendar, &client);
    for (LONG y = 2; y < client.bottom; y += 4) {
        for (LONG x = 2; x < client.right; x += 4) {
            MCHITTESTINFO hit = {};
            hit.cbSize = sizeof hit;
            hit.pt = {x, y};
            LRESULT answer = 0;
            if (!AskControl(browser, calendar, MCM_HITTEST, 0, hit, &answer))
                return false;
            if (static_cast<DWORD>(answer) == MCHT_CALENDARDATE && DateText(hit.st) == day) {
                // Well inside the day's cell, past its first column of pixels.
                screen = {x + 4, y + 3};
                ClientToScreen(calendar, &screen);
                return true;
            }
        }
    }
    return false;
}

// Digits and arrows typed into date and time fields fill them as a user
// types them. A date field's calendar button opens the Windows month
// calendar at the field, its day marked: keys move the mark, Enter or a
// click on a day chooses, Esc leaves; the page hears the day chosen as a
// user's. A time field's clock button leaves the keyboard in the field.
// The page's own script opens nothing.
TEST_F(Browsing, DateAndTimeFields)
{
    const std::string title = UniqueTitle("Dates");
    server.Add("/dates", "<html lang=en-US><title>" + title + "</title>" + kReportScript +
                             "<style>html,body{margin:0;background:#fff}input{position:absolute;left:20px;"
                             "width:240px;height:36px;font:20px sans-serif}#typed{top:20px}#d{top:100px}"
                             "#t{top:180px}#s{top:260px}#b{top:340px;left:20px;position:absolute;width:100px;height:30px}</style>"
                             "<input id=typed type=date onchange=\"report('/typed',this.value)\">"
                             "<input id=d type=date value=2024-12-25 max=2025-01-10 "
                             "oninput=\"report('/input',this.value)\" onchange=\"report('/changed',this.value)\">"
                             "<input id=t type=time onchange=\"report('/time',this.value)\">"
                             "<input id=s type=date onchange=\"report('/script',this.value)\">"
                             "<button id=b onclick=\"s.showPicker()\">pick</button><script>"
                             "var s=document.getElementById('s');s.focus();s.click();"
                             "try{s.showPicker();report('/shown','opened')}catch(e){report('/shown',e.name)}"
                             "setTimeout(function(){report('/open',s.matches(':open'))},300);"
                             "boxes('/boxes',['typed','d','t','s','b'])</script>");
    ASSERT_TRUE(Open("/dates", title));
    std::vector<RECT> boxes;
    ASSERT_TRUE(ScreenBoxes("/boxes", 5, boxes)) << LastReport("/boxes");
    auto calendar = [&] { return browser.FindWindowOfClass("SysMonthCal32"); };
    auto calendarShows = [&] { return PumpUntil([&] { return calendar() != nullptr; }, kShortDeadlineMs); };
    auto calendarGoes = [&] { return PumpUntil([&] { return calendar() == nullptr; }, kShortDeadlineMs); };
    auto start = [](const RECT& box) { return POINT{box.left + 8, (box.top + box.bottom) / 2}; };
    auto button = [](const RECT& box) { return POINT{box.right - 12, (box.top + box.bottom) / 2}; };

    // Without the user, no picker: showPicker() is refused and the
    // script's focus and click open nothing.
    EXPECT_TRUE(ReportedEqual("/shown", "NotAllowedError")) << LastReport("/shown");
    EXPECT_TRUE(ReportedEqual("/open", "false")) << LastReport("/open");
    EXPECT_FALSE(PumpUntil([&] { return calendar() != nullptr; }, kNothingHappensMs)) << "a calendar without the user";

    // Typed: month, day and year of the field's order; hours, minutes,
    // and AM from the arrow.
    ASSERT_TRUE(input.Clicks(xWindow, start(boxes[0]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(input.Type(xWindow, "12252024")) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/typed", "2024-12-25")) << "typed date: " << LastReport("/typed");
    ASSERT_TRUE(input.Clicks(xWindow, start(boxes[2]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(input.Type(xWindow, "0930")) << input.LastFailure();
    ASSERT_TRUE(input.Keys(xWindow, {"Up"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/time", "09:30")) << "typed time: " << LastReport("/time");
    // The clock button: the keys still reach the field, the hours first.
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, button(boxes[2]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(input.Keys(xWindow, {"Up"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/time", "10:30")) << "after the clock button: " << LastReport("/time");

    // The calendar button: the calendar under the field, its day marked.
    ASSERT_TRUE(input.Clicks(xWindow, button(boxes[1]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(calendarShows()) << "no calendar for the date field";
    EXPECT_EQ(MarkedDay(browser, calendar()), "2024-12-25");
    RECT shown = {};
    GetWindowRect(calendar(), &shown);
    EXPECT_GE(shown.top, boxes[1].bottom - 1) << "the calendar opens under its field";
    EXPECT_LE(std::abs(shown.left - boxes[1].left), 1) << "the calendar starts where its field does";
    ASSERT_TRUE(input.Keys(xWindow, {"Right", "Down"})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return MarkedDay(browser, calendar()) == "2025-01-02"; }, kShortDeadlineMs))
        << MarkedDay(browser, calendar());
    // Past the field's max the keys go no further.
    ASSERT_TRUE(input.Keys(xWindow, {"Down", "Down"})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return MarkedDay(browser, calendar()) == "2025-01-10"; }, kShortDeadlineMs))
        << MarkedDay(browser, calendar());
    ASSERT_TRUE(input.Keys(xWindow, {"Up", "Return"})) << input.LastFailure();
    EXPECT_TRUE(calendarGoes());
    EXPECT_TRUE(ReportedEqual("/input", "2025-01-03")) << "input: " << LastReport("/input");
    EXPECT_TRUE(ReportedEqual("/changed", "2025-01-03")) << "change: " << LastReport("/changed");

    // Esc leaves the field as it is; then a click on a day chooses it.
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, button(boxes[1]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(calendarShows());
    EXPECT_EQ(MarkedDay(browser, calendar()), "2025-01-03");
    ASSERT_TRUE(input.Keys(xWindow, {"Left", "Escape"})) << input.LastFailure();
    EXPECT_TRUE(calendarGoes());
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, button(boxes[1]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(calendarShows());
    EXPECT_EQ(MarkedDay(browser, calendar()), "2025-01-03") << "Esc changed the field";
    POINT day = {};
    ASSERT_TRUE(DayPoint(browser, calendar(), "2025-01-07", day)) << "no 7 January in the calendar";
    ASSERT_TRUE(input.Clicks(xWindow, day, XInput::kLeft, 1)) << input.LastFailure();
    EXPECT_TRUE(calendarGoes()) << "a click on a day left the calendar open, marked "
                                << MarkedDay(browser, calendar());
    EXPECT_TRUE(ReportedEqual("/input", "2025-01-07")) << "input: " << LastReport("/input");
    EXPECT_TRUE(ReportedEqual("/changed", "2025-01-07")) << "change: " << LastReport("/changed");

    // F4, as in Windows; a click beside the calendar closes it.
    ASSERT_TRUE(input.Keys(xWindow, {"F4"})) << input.LastFailure();
    ASSERT_TRUE(calendarShows()) << "F4 opened no calendar";
    ASSERT_TRUE(input.Clicks(xWindow, {boxes[1].right + 300, boxes[1].top}, XInput::kLeft, 1))
        << input.LastFailure();
    EXPECT_TRUE(calendarGoes());

    // The page's showPicker() in its handler of the user's click: the
    // calendar, at the field the page named.
    Sleep(GetDoubleClickTime());
    ASSERT_TRUE(input.Clicks(xWindow, Centre(boxes[4]), XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(calendarShows()) << "the page's picker for the user's click opened no calendar";
    GetWindowRect(calendar(), &shown);
    EXPECT_GE(shown.top, boxes[3].bottom - 1) << "the calendar opens under the page's field";
    ASSERT_TRUE(input.Keys(xWindow, {"Home", "Return"})) << input.LastFailure();
    EXPECT_TRUE(calendarGoes());
    std::string picked;
    EXPECT_TRUE(Reported("/script", [](const std::string& day) { return day.size() == 10 && day.substr(8) == "01"; },
                         kShortDeadlineMs, &picked))
        << "the page's field: " << LastReport("/script");
    // Chromium's own picker is not left open behind it, taking the keys: Up
    // goes to the field's month (a picker's would go back a week).
    ASSERT_TRUE(input.Keys(xWindow, {"Up"})) << input.LastFailure();
    EXPECT_TRUE(Reported("/script", [&](const std::string& day) {
        return day.size() == 10 && day.substr(8) == "01" && day != picked;
    })) << "Up after the calendar: " << LastReport("/script") << " from " << picked;

    EXPECT_EQ(browser.Close(), 0);
}

// The title reaches the caption as soon as the page's <title> has come,
// long before the rest of the page.
TEST_F(Browsing, TitleAsSoonAsItIsParsed)
{
    constexpr DWORD kRestAfterMs = 8000;
    server.Add("/a", "<title>Page A</title>");
    // Enough bytes that Chromium parses the first part as it comes.
    server.AddStreamed("/streamed", "<title>Early</title><!--" + std::string(4096, ' ') + "-->", kRestAfterMs,
                       "<p>the rest</p><script>new Image().src='/rest?came'</script>");
    Go(server.Address("/streamed"));
    const DWORD asked = GetTickCount();
    EXPECT_TRUE(CaptionBecomes("Early", kRestAfterMs - 2000))
        << "the title came after " << GetTickCount() - asked << " ms: " << browser.Caption();
    // The whole page has come before the next.
    ASSERT_TRUE(PumpUntil([&] { return !server.Queries("/rest").empty(); }, kRestAfterMs + kPageDeadlineMs));
    EXPECT_EQ(browser.Close(), 0);
}

// Addresses typed as people type them load (no scheme, a Windows path),
// and text that is no address leaves Chromium's error page with the text
// kept in the address box.
TEST_F(Browsing, TypedAddresses)
{
    server.Add("/a", "<title>Page A</title>");
    const std::string title = UniqueTitle("Start");
    server.Add("/start", "<title>" + title + "</title>");
    ASSERT_TRUE(Open("/start", title));
    // Typed into the address box as a user types, then Enter.
    auto typeAddress = [&](const std::string& text) {
        RECT box = {};
        GetWindowRect(browser.AddressBox(), &box);
        return input.Clicks(xWindow, Centre(box), XInput::kLeft, 1) && input.Keys(xWindow, {"ctrl+a", "BackSpace"}) &&
               input.Type(xWindow, text) && input.Keys(xWindow, {"Return"});
    };
    const std::string bare = server.Address("/a").substr(std::string("http://").size());
    ASSERT_TRUE(typeAddress(bare)) << input.LastFailure();
    EXPECT_TRUE(CaptionBecomes("Page A")) << "typed " << bare << ": " << browser.Caption();
    EXPECT_TRUE(PumpUntil([&] { return TextOf(browser.AddressBox()) == server.Address("/a"); }, kShortDeadlineMs))
        << TextOf(browser.AddressBox());

    // A Windows path, on the Unix root's drive and on the prefix's own.
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    for (const std::string& path : {FolderOfThisProgram() + "local file.html", std::string(temporary) + "local.html"}) {
        SCOPED_TRACE(path);
        const std::string fileTitle = UniqueTitle("Local");
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const std::string html = "<title>" + fileTitle + "</title>";
        DWORD written = 0;
        WriteFile(file, html.data(), static_cast<DWORD>(html.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_TRUE(typeAddress(path)) << input.LastFailure();
        EXPECT_TRUE(CaptionBecomes(fileTitle)) << browser.Caption();
        EXPECT_EQ(TextOf(browser.AddressBox()).rfind("file:///", 0), 0u) << TextOf(browser.AddressBox());
        DeleteFileA(path.c_str());
        xWindow = input.FindWindowNamed("^" + fileTitle + "$");
        ASSERT_FALSE(xWindow.empty());
    }

    // No address at all: Chromium's own error page, the text as typed kept.
    const std::string shownBefore = browser.Caption();
    ASSERT_TRUE(typeAddress("no such address")) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return browser.Caption() != shownBefore; }, kPageDeadlineMs)) << browser.Caption();
    // The error page's address, had it been shown, would be there by now.
    EXPECT_FALSE(PumpUntil([&] { return TextOf(browser.AddressBox()) != "no such address"; }, kNothingHappensMs))
        << TextOf(browser.AddressBox());

    EXPECT_EQ(browser.Close(), 0);
}

// The shortcuts with real keys, in the page and in the address box: F6
// takes the keyboard to the box, an address typed there and Enter load it
// and give the keyboard to the page, where PageDown scrolls at once;
// Ctrl+T, Ctrl+1, Ctrl+Tab, Ctrl+W, F5 and Alt+Left do what their buttons
// and clicks do; the page's own keys still reach it.
TEST_F(Browsing, KeyboardShortcutsWhereverTheKeyboardIs)
{
    const std::string title = UniqueTitle("Long");
    server.Add("/a", "<title>Page A</title>");
    server.Add("/long", "<title>" + title + "</title>" + kReportScript +
                            "<style>body{margin:0;height:5000px}</style><script>report('/loads','{count}');"
                            "onscroll=function(){report('/scrolled',scrollY)};"
                            "onkeydown=function(e){if(e.ctrlKey&&e.key!=='Control')report('/ctrl-key',e.key)}</script>");
    ASSERT_TRUE(Open("/a", "Page A"));
    RECT page = {};
    GetWindowRect(browser.Page(), &page);
    ASSERT_TRUE(input.Clicks(xWindow, Centre(page), XInput::kLeft, 1)) << input.LastFailure();

    // From the page to the box, the address typed, Enter: the page has the keyboard.
    ASSERT_TRUE(input.Keys(xWindow, {"F6"})) << input.LastFailure();
    ASSERT_TRUE(PumpUntil([&] {
        DWORD start = 1, end = 0;
        SendMessageA(browser.AddressBox(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return start == 0 && end == TextOf(browser.AddressBox()).size() && end > 0;
    }, kShortDeadlineMs)) << "F6 did not select the address box's text";
    ASSERT_TRUE(input.Type(xWindow, server.Address("/long"))) << input.LastFailure();
    ASSERT_TRUE(input.Keys(xWindow, {"Return"})) << input.LastFailure();
    ASSERT_TRUE(CaptionBecomes(title)) << browser.Caption();
    ASSERT_TRUE(ReportedEqual("/loads", "1", kPageDeadlineMs));
    ASSERT_TRUE(input.Keys(xWindow, {"Next"})) << input.LastFailure();
    EXPECT_TRUE(Reported("/scrolled", [](const std::string& y) { return std::atoi(y.c_str()) > 0; }))
        << "PageDown after Enter did not scroll the page";
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+f"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/ctrl-key", "f")) << "Ctrl+F did not reach the page";

    ASSERT_TRUE(input.Keys(xWindow, {"F5"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/loads", "2", kPageDeadlineMs)) << "F5: " << LastReport("/loads");
    ASSERT_TRUE(CaptionBecomes(title));

    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+t"})) << input.LastFailure();
    ASSERT_TRUE(PumpUntil([&] { return browser.TabCount() == 2; }, kShortDeadlineMs)) << "Ctrl+T";
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+1"})) << input.LastFailure();
    EXPECT_TRUE(CaptionBecomes(title)) << "Ctrl+1: " << browser.Caption();
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+Tab"})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return SendMessageA(browser.TabControl(), TCM_GETCURSEL, 0, 0) == 1; },
                          kShortDeadlineMs))
        << "Ctrl+Tab";
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+w"})) << input.LastFailure();
    EXPECT_TRUE(PumpUntil([&] { return browser.TabCount() == 1; }, kShortDeadlineMs)) << "Ctrl+W";
    EXPECT_TRUE(CaptionBecomes(title)) << browser.Caption();

    ASSERT_TRUE(input.Keys(xWindow, {"alt+Left"})) << input.LastFailure();
    EXPECT_TRUE(CaptionBecomes("Page A")) << "Alt+Left: " << browser.Caption();

    EXPECT_EQ(browser.Close(), 0);
}

// Ctrl with the wheel zooms as Ctrl+= and Ctrl+- do, a step a notch, and
// Ctrl+0 resets: the page is laid out in fewer or more CSS pixels.
TEST_F(Browsing, ZoomWithCtrlAndTheWheel)
{
    const std::string title = UniqueTitle("Zoom");
    server.Add("/zoom", "<title>" + title + "</title>" + kReportScript +
                            "<script>report('/width',innerWidth);onresize=function(){report('/width',innerWidth)}"
                            "</script>");
    ASSERT_TRUE(Open("/zoom", title));
    std::string firstWidth;
    ASSERT_TRUE(Reported("/width", [](const std::string& width) { return std::atoi(width.c_str()) > 0; },
                         kShortDeadlineMs, &firstWidth));
    const int unzoomed = std::atoi(firstWidth.c_str());
    RECT page = {};
    GetWindowRect(browser.Page(), &page);
    const POINT middle = Centre(page);
    ASSERT_TRUE(input.Wheel(xWindow, middle, true, "ctrl")) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/width", std::to_string(static_cast<int>(unzoomed / 1.1 + 0.5))))
        << "Ctrl+wheel: " << LastReport("/width") << " of " << unzoomed;
    ASSERT_TRUE(input.Wheel(xWindow, middle, false, "ctrl")) << input.LastFailure();
    ASSERT_TRUE(input.Wheel(xWindow, middle, false, "ctrl")) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/width", std::to_string(static_cast<int>(unzoomed / 0.9 + 0.5))))
        << "Ctrl+wheel back twice: " << LastReport("/width") << " of " << unzoomed;
    // The keyboard to the page, then Ctrl+0.
    ASSERT_TRUE(input.Clicks(xWindow, middle, XInput::kLeft, 1)) << input.LastFailure();
    ASSERT_TRUE(input.Keys(xWindow, {"ctrl+0"})) << input.LastFailure();
    EXPECT_TRUE(ReportedEqual("/width", std::to_string(unzoomed))) << "Ctrl+0: " << LastReport("/width");

    EXPECT_EQ(browser.Close(), 0);
}

}  // namespace
