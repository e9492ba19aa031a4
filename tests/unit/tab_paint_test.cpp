// How the tab control paints: only what no page covers, its row in one
// pass, and its close buttons' corners printed from a copy of the row.
#include <gtest/gtest.h>

#include "tabs/tab_row.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/plain_parent.h"
#include "tests/unit/support/screen_pixels.h"
#include "ui/control_ids.h"
#include "ui/support/control_data.h"
#include "ui/support/layout.h"
#include "ui/tab_paint.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char kFontSpec[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA,9,0";

class TabPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssignControlIDs();
        form_.Show();
    }
    PlainParent form_;
};

// What the tab control's own procedure is asked to paint: the clip box of
// each WM_PAINT, the whole client area when it is left to paint on its own;
// and how often it is asked to print itself.
WNDPROC tabControlOwnProc = nullptr;
std::vector<RECT> tabPaintBoxes;
int ownPrints = 0;

LRESULT CALLBACK RecordingTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PRINTCLIENT)
        ++ownPrints;
    if (message == WM_PAINT) {
        RECT box = {};
        if (wParam != 0)
            GetClipBox(reinterpret_cast<HDC>(wParam), &box);
        else
            GetClientRect(window, &box);
        tabPaintBoxes.push_back(box);
    }
    return CallWindowProcA(tabControlOwnProc, window, message, wParam, lParam);
}

// Under a tab's page the tab control paints nothing: its themed page
// border, one image stretched over the whole page, costs by the area of
// the clip box, so it is asked to paint only pieces that the page leaves
// showing. With the page hidden it paints the page's area again, in the
// visual style still in small pieces.
TEST_F(TabPaint, NothingIsPaintedUnderAShownPage)
{
    HWND tabControl = form_.AddChild(WC_TABCONTROLA, ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | TCS_RAGGEDRIGHT);
    SetWindowPos(tabControl, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    ControlData* record = CreateControlData(tabControl, kFontSpec, nullptr);
    ASSERT_NE(record, nullptr);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("Tab 1");
    SendMessageA(tabControl, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const RECT page = {2, 30, 696, 497};
    HWND pageWindow = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_WHITERECT, page.left, page.top,
                                      page.right - page.left, page.bottom - page.top, tabControl, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(pageWindow, nullptr);
    HWND hiddenPage = CreateWindowExA(0, "Static", "", WS_CHILD | SS_WHITERECT, 0, 0, 700, 500, tabControl,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    const std::vector<HWND> views = clsWKE.ViewWindows;
    clsWKE.ViewWindows = {hiddenPage, pageWindow};
    tabControlOwnProc = record->OldWndProc;
    record->OldWndProc = RecordingTabProc;
    PumpMessages();

    const struct {
        const char* name;
        bool pageShown;
    } cases[] = {{"page shown", true}, {"page hidden", false}};
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        ShowWindow(pageWindow, check.pageShown ? SW_SHOWNA : SW_HIDE);
        PumpMessages();
        tabPaintBoxes.clear();
        RedrawWindow(tabControl, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ASSERT_FALSE(tabPaintBoxes.empty());
        bool tabRowPainted = false, pageAreaPainted = false;
        for (const RECT& box : tabPaintBoxes) {
            // Drawn without the visual style, the page is a cheap edge and
            // may be painted whole.
            if (check.pageShown || GetWindowTheme(tabControl) != nullptr) {
                EXPECT_LT((box.right - box.left) * (box.bottom - box.top), 700 * 500 / 4)
                    << "a piece of " << box.right - box.left << " x " << box.bottom - box.top;
            }
            RECT under;
            if (IntersectRect(&under, &box, &page))
                pageAreaPainted = true;
            const POINT inTabRow = {5, 5};
            if (PtInRect(&box, inTabRow))
                tabRowPainted = true;
        }
        EXPECT_TRUE(tabRowPainted);
        EXPECT_EQ(pageAreaPainted, !check.pageShown);
    }

    record->OldWndProc = tabControlOwnProc;
    clsWKE.ViewWindows = views;
}

using Pixels = std::vector<std::uint32_t>;

// What part of a window shows on the screen.
Pixels PixelsOf(HWND window, const RECT& part)
{
    HDC screen = GetDC(window);
    Pixels pixels = PixelsFrom(screen, part);
    ReleaseDC(window, screen);
    return pixels;
}

Pixels PixelsOf(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return PixelsOf(window, client);
}

// A tab control of the browser's style with six items, the third selected,
// and a close button on each as the browser places them; its own procedure
// records what it is asked. Destroyed through the subclass, as the browser
// destroys it.
class RowWithButtons {
public:
    explicit RowWithButtons(PlainParent& form)
    {
        tabControl = form.AddChild(WC_TABCONTROLA, ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | TCS_RAGGEDRIGHT);
        SetWindowPos(tabControl, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        record = CreateControlData(tabControl, kFontSpec, nullptr);
        ClipTabChildren(tabControl);
        for (int index = 0; index < 6; ++index) {
            std::string caption = "Tab " + std::to_string(index + 1) + "     ";
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = &caption[0];
            SendMessageA(tabControl, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
        }
        SendMessageA(tabControl, TCM_SETCURSEL, 2, 0);
        for (int index = 0; index < 6; ++index) {
            RECT item = {};
            SendMessageA(tabControl, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
            const POINT origin = CloseButtonOrigin(item);
            buttons.push_back(CreateWindowExA(0, "Button", "X", WS_CHILD | WS_VISIBLE | WS_BORDER, origin.x, origin.y,
                                              kCloseButtonSize, kCloseButtonSize, tabControl, nullptr,
                                              GetModuleHandleA(nullptr), nullptr));
        }
        if (record != nullptr) {
            tabControlOwnProc = record->OldWndProc;
            record->OldWndProc = RecordingTabProc;
        }
        PumpMessages();
    }
    ~RowWithButtons()
    {
        if (record != nullptr)
            record->OldWndProc = tabControlOwnProc;
        DestroyWindow(tabControl);
    }
    RowWithButtons(const RowWithButtons&) = delete;
    RowWithButtons& operator=(const RowWithButtons&) = delete;

    // Whether the buttons draw in the visual style, the row behind their
    // corners; drawn without it, a button covers all of itself.
    bool Themed() const { return !buttons.empty() && GetWindowTheme(buttons.front()) != nullptr; }

    HWND tabControl = nullptr;
    ControlData* record = nullptr;
    std::vector<HWND> buttons;
};

void RedrawNow(HWND window, UINT more = 0)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | more);
}

// The buttons as they look when the tab control prints itself into their
// corners, with no copy of its row to print from.
std::vector<Pixels> ButtonsAsTheControlPrintsThem(const RowWithButtons& row)
{
    ForgetRowBackdrop(row.tabControl);
    std::vector<Pixels> buttons;
    for (HWND button : row.buttons) {
        ownPrints = 0;
        RedrawNow(button);
        EXPECT_GT(ownPrints, 0) << "the control printed itself behind the button";
        buttons.push_back(PixelsOf(button));
    }
    return buttons;
}

#define SKIP_UNLESS_THEMED(row) \
    if (!(row).Themed())        \
    GTEST_SKIP() << "the buttons draw without the visual style: none asks for the row behind it"

// A themed close button asks the tab control to print itself into its
// corners, and the control would draw every item of its row for that. The
// row's copy, made as the control paints it, answers instead, and the
// buttons come out as they do when the control prints itself; so do the
// row's own pixels around them.
TEST_F(TabPaint, CloseButtonsShowTheRowFromItsCopyAsTheControlDrawsIt)
{
    RowWithButtons row(form_);
    ASSERT_NE(row.record, nullptr);
    ASSERT_EQ(row.buttons.size(), 6u);
    SKIP_UNLESS_THEMED(row);

    ownPrints = 0;
    RedrawNow(row.tabControl, RDW_ALLCHILDREN);
    EXPECT_EQ(ownPrints, 0) << "every button's background came from the row's copy";
    std::vector<Pixels> fromCopy;
    for (HWND button : row.buttons)
        fromCopy.push_back(PixelsOf(button));
    RECT client = {};
    GetClientRect(row.tabControl, &client);
    RECT rowBand = client;
    SendMessageA(row.tabControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rowBand));
    rowBand = {client.left, client.top, client.right, rowBand.top};
    const Pixels rowThroughCopy = PixelsOf(row.tabControl, rowBand);

    const std::vector<Pixels> printed = ButtonsAsTheControlPrintsThem(row);
    for (std::size_t index = 0; index < row.buttons.size(); ++index)
        EXPECT_EQ(fromCopy[index], printed[index]) << "button " << index;

    // The row as the control paints it on its own, with no subclass in
    // front; the buttons' places are left out, as the buttons cover them.
    const LONG_PTR subclass = GetWindowLongPtrA(row.tabControl, GWLP_WNDPROC);
    SetWindowLongPtrA(row.tabControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tabControlOwnProc));
    RedrawNow(row.tabControl);
    const Pixels rowOnItsOwn = PixelsOf(row.tabControl, rowBand);
    SetWindowLongPtrA(row.tabControl, GWLP_WNDPROC, subclass);
    ASSERT_EQ(rowOnItsOwn.size(), rowThroughCopy.size());
    const int width = rowBand.right - rowBand.left;
    std::size_t differing = 0;
    for (std::size_t pixel = 0; pixel < rowOnItsOwn.size(); ++pixel) {
        const POINT at = {rowBand.left + static_cast<LONG>(pixel % width), rowBand.top + static_cast<LONG>(pixel / width)};
        bool underButton = false;
        for (HWND button : row.buttons) {
            RECT place = {};
            GetWindowRect(button, &place);
            MapWindowPoints(nullptr, row.tabControl, reinterpret_cast<POINT*>(&place), 2);
            underButton = underButton || PtInRect(&place, at);
        }
        if (!underButton && rowOnItsOwn[pixel] != rowThroughCopy[pixel])
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "pixels of the row unlike the control's own";
}

// What has changed in the row but is not painted yet is never printed from
// the copy: a button over it gets the control's own print, and once the
// row is painted its copy is current again.
TEST_F(TabPaint, ARowChangeNotYetPaintedIsPrintedByTheControlItself)
{
    RowWithButtons row(form_);
    ASSERT_NE(row.record, nullptr);
    SKIP_UNLESS_THEMED(row);
    RedrawNow(row.tabControl, RDW_ALLCHILDREN);

    // The selection moves from the third item to the fifth: the control
    // marks both for painting. Their buttons are painted before it is.
    SendMessageA(row.tabControl, TCM_SETCURSEL, 4, 0);
    for (HWND button : {row.buttons[2], row.buttons[4]}) {
        ownPrints = 0;
        RedrawNow(button);
        EXPECT_GT(ownPrints, 0) << "a button over a changed item was given the old row";
    }

    ownPrints = 0;
    RedrawNow(row.tabControl, RDW_ALLCHILDREN);
    EXPECT_EQ(ownPrints, 0);
    std::vector<Pixels> fromCopy;
    for (HWND button : row.buttons)
        fromCopy.push_back(PixelsOf(button));
    const std::vector<Pixels> printed = ButtonsAsTheControlPrintsThem(row);
    for (std::size_t index = 0; index < row.buttons.size(); ++index)
        EXPECT_EQ(fromCopy[index], printed[index]) << "button " << index;
}

// A change the control may make without marking anything for painting
// (here, with what it marked taken back) lets the copy go: a button painted
// after it gets the control's own print, not the row as it was.
TEST_F(TabPaint, ChangesTheControlNeedNotMarkLetTheCopyGo)
{
    HFONT bigFont = CreateFontA(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    const struct {
        const char* name;
        void (*change)(HWND tabControl, HFONT font);
    } cases[] = {
        {"a new font, not redrawn", [](HWND tab, HFONT font) { SendMessageA(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }},
        {"a new style", [](HWND tab, HFONT) { SetWindowLongA(tab, GWL_STYLE, GetWindowLongA(tab, GWL_STYLE) | TCS_FIXEDWIDTH); }},
        {"a new size, not redrawn",
         [](HWND tab, HFONT) { SetWindowPos(tab, nullptr, 0, 0, 650, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW); }},
        {"a new theme", [](HWND tab, HFONT) { SendMessageA(tab, WM_THEMECHANGED, 0, 0); }},
        {"painted with redrawing off",
         [](HWND tab, HFONT) {
             SendMessageA(tab, WM_SETREDRAW, FALSE, 0);
             RedrawNow(tab);
             SendMessageA(tab, WM_SETREDRAW, TRUE, 0);
         }},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        RowWithButtons row(form_);
        ASSERT_NE(row.record, nullptr);
        SKIP_UNLESS_THEMED(row);
        RedrawNow(row.tabControl, RDW_ALLCHILDREN);
        check.change(row.tabControl, bigFont);
        ValidateRect(row.tabControl, nullptr);
        ownPrints = 0;
        RedrawNow(row.buttons[0]);
        EXPECT_GT(ownPrints, 0) << "the button was given the row as it was";
    }
    DeleteObject(bigFont);
}

}  // namespace
