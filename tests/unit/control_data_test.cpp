/*
 * Creates real child controls on a plain parent window and checks the record attached to each: the
 * subclassed window procedure, the font, and the colours given when a control is about to be
 * painted. Colour answers are read back from a memory DC preset to values the answer has to
 * overwrite. Where a control has no colours, the result is compared with what DefWindowProcA does
 * to a second DC. The last test changes the system colours themselves, so a guard object saves
 * them first and puts them back.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/plain_parent.h"
#include "ui/control_proc.h"
#include "ui/support/control_data.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

const char kFontSpec[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA,9,0";   // 微软雅黑,9,0
// System colour indexes, text first and background second, not RGB values. They are turned into
// colours when a control is painted.
const ControlColours kAddressColours = {COLOR_WINDOWTEXT, COLOR_WINDOW};

// Values set before each answer, so that a colour the code fails to set shows up as one of these.
constexpr COLORREF kUntouchedText = RGB(1, 2, 3);
constexpr COLORREF kUntouchedBack = RGB(4, 5, 6);

// A memory DC in a state no answer would leave it in, released on scope
// exit.
class ColourDC {
public:
    ColourDC() : dc_(CreateCompatibleDC(nullptr)) { Reset(); }
    ~ColourDC() { DeleteDC(dc_); }
    // A copy would delete the same DC a second time.
    ColourDC(const ColourDC&) = delete;
    ColourDC& operator=(const ColourDC&) = delete;
    HDC get() const { return dc_; }
    // 0 is not a background mode of Windows, so it can stand for the default here, TRANSPARENT. A
    // test that expects TRANSPARENT passes OPAQUE to see the mode change.
    void Reset(int mode = 0)
    {
        SetTextColor(dc_, kUntouchedText);
        SetBkColor(dc_, kUntouchedBack);
        SetBkMode(dc_, mode == 0 ? TRANSPARENT : mode);
    }
    COLORREF text() const { return GetTextColor(dc_); }
    COLORREF back() const { return GetBkColor(dc_); }
    int mode() const { return GetBkMode(dc_); }

private:
    HDC dc_;
};

HBRUSH AsBrush(LRESULT result) { return reinterpret_cast<HBRUSH>(result); }
// The call has to match the window's character set. Asked through the other one, Windows may
// return a special handle in place of the procedure's address, and comparing it with a function
// would fail.
WNDPROC ProcedureOf(HWND window, bool unicode)
{
    return reinterpret_cast<WNDPROC>(unicode ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                             : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

TEST(ControlRecord, CreatedRecordSubclassesTheControlAndGivesItAFont)
{
    PlainParent form;
    // An edit control becomes a Unicode window, so typed text keeps every
    // character; the others stay as they were made.
    const struct {
        const char* className;
        const ControlColours* colours;
        bool unicode;
    } cases[] = {
        {"Edit", &kAddressColours, true},
        {"Button", nullptr, false},
        {"SysTabControl32", nullptr, false},
    };
    for (const auto& control : cases) {
        SCOPED_TRACE(control.className);
        HWND window = form.AddChild(control.className, 1);
        ASSERT_NE(window, nullptr);
        // Read before the record is created, because subclassing replaces it. It is the value
        // OldWndProc must hold afterwards.
        WNDPROC classProcedure = ProcedureOf(window, control.unicode);

        ControlData* record = CreateControlData(window, kFontSpec, control.colours);
        ASSERT_NE(record, nullptr);
        // The record hangs on the window as a property, and GetControlData must lead to the same
        // pointer.
        EXPECT_EQ(GetPropA(window, "FLY_PTR"), record);
        EXPECT_EQ(GetControlData(window), record);
        EXPECT_EQ(record->OldWndProc, classProcedure);
        EXPECT_EQ(ProcedureOf(window, control.unicode), FRMBROWSER_CONTROLPROC);
        EXPECT_EQ(IsWindowUnicode(window) != FALSE, control.unicode);
        EXPECT_EQ(record->WindowHandle, window);
        ASSERT_NE(record->FontHandle, nullptr);
        // Asks the control itself, which shows that the font was handed to it and not just stored
        // in the record.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), record->FontHandle);
        EXPECT_EQ(record->FocusControl, nullptr);
        if (control.colours != nullptr) {
            EXPECT_EQ(record->HasColours, 1);
            // The record keeps the index, not the colour behind it, so a later change of the
            // system colours can still take effect.
            EXPECT_EQ(record->TextColour, COLOR_WINDOWTEXT);
            EXPECT_EQ(record->BackColour, COLOR_WINDOW);
            // GetSysColorBrush returns the system's shared brush for an index, so comparing
            // handles is enough.
            EXPECT_EQ(record->BackBrush, GetSysColorBrush(COLOR_WINDOW));
        } else {
            EXPECT_EQ(record->HasColours, 0);
            // No colours means no brush at all, and painting is left to default processing.
            EXPECT_EQ(record->BackBrush, nullptr);
        }

        // The control's own procedure still does the work behind the
        // subclass.
        SetWindowTextA(window, "http://127.0.0.1/");
        char text[64] = {};
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, "http://127.0.0.1/");
        // Removed before the next round, which creates its control with the same ID.
        DestroyWindow(window);
    }
}

TEST(ControlRecord, EachControlHasAFontOfItsOwn)
{
    PlainParent form;
    HWND first = form.AddChild("Edit", 1);
    HWND second = form.AddChild("Edit", 2);
    ControlData* firstRecord = CreateControlData(first, kFontSpec, nullptr);
    ControlData* secondRecord = CreateControlData(second, kFontSpec, nullptr);
    ASSERT_NE(firstRecord, nullptr);
    ASSERT_NE(secondRecord, nullptr);
    EXPECT_NE(firstRecord, secondRecord);
    // With a shared handle, deleting the font of one control would take it from the other.
    EXPECT_NE(firstRecord->FontHandle, secondRecord->FontHandle);
}

TEST(ControlColours, ColouredControlsAnswerWithTheirColours)
{
    PlainParent form;
    const ControlColours highlight = {COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT};
    // The mode goes by the control: OPAQUE for an edit, TRANSPARENT for a static or a button. A
    // disabled edit asks through WM_CTLCOLORSTATIC and gets the button face as background and
    // brush, while its text keeps the record's colour. A disabled static keeps its own background
    // and brush.
    const struct {
        const char* name;
        const char* className;
        UINT message;
        ControlColours colours;
        bool enabled;
        int mode;
        int backColour;        // system colour index set as the DC's background
        int brushColour;       // -1: the record's own brush
    } cases[] = {
        {"address box", "Edit", WM_CTLCOLOREDIT, kAddressColours, true, OPAQUE, COLOR_WINDOW, -1},
        {"disabled edit", "Edit", WM_CTLCOLORSTATIC, kAddressColours, false, OPAQUE, COLOR_BTNFACE, COLOR_BTNFACE},
        {"other edit colours", "Edit", WM_CTLCOLOREDIT, highlight, true, OPAQUE, COLOR_HIGHLIGHT, -1},
        {"static", "Static", WM_CTLCOLORSTATIC, highlight, true, TRANSPARENT, COLOR_HIGHLIGHT, -1},
        {"disabled static", "Static", WM_CTLCOLORSTATIC, highlight, false, TRANSPARENT, COLOR_HIGHLIGHT, -1},
        {"button", "Button", WM_CTLCOLORBTN, kAddressColours, true, TRANSPARENT, COLOR_WINDOW, -1},
    };
    for (const auto& control : cases) {
        SCOPED_TRACE(control.name);
        HWND window = form.AddChild(control.className, 7);
        ControlData* record = CreateControlData(window, kFontSpec, &control.colours);
        ASSERT_NE(record, nullptr);
        // Set after the record exists, so the answer has to look at the state at the time of
        // asking.
        EnableWindow(window, control.enabled);

        // The DC starts in the other background mode than the one expected.
        ColourDC dc;
        // Starting from the expected mode would let an answer that never sets it pass.
        dc.Reset(control.mode == OPAQUE ? TRANSPARENT : OPAQUE);
        LRESULT brush = ApplyControlColours(form.window(), control.message, dc.get(), window);

        EXPECT_EQ(dc.text(), GetSysColor(control.colours.text));
        EXPECT_EQ(dc.back(), GetSysColor(control.backColour));
        EXPECT_EQ(dc.mode(), control.mode);
        // -1 selects the brush in the control's own record; any other value names a system colour
        // whose shared brush is expected.
        EXPECT_EQ(AsBrush(brush),
                  control.brushColour < 0 ? record->BackBrush : GetSysColorBrush(control.brushColour));
        DestroyWindow(window);
    }
}

// A control without a record, such as a platform-made child, is coloured
// like the control that has the focus.
TEST(ControlColours, ControlWithoutRecordTakesTheFocusedRecordsColours)
{
    PlainParent form;
    // The parent is shown before the focus is set, since this test depends on the address box
    // really holding it.
    form.Show();
    HWND addressBox = form.AddChild("Edit", 1);
    ControlData* record = CreateControlData(addressBox, kFontSpec, &kAddressColours);
    ASSERT_NE(record, nullptr);
    HWND bare = form.AddChild("Static", 2);
    SetFocus(addressBox);
    // Without the focus there would be no record to borrow colours from, and the checks below
    // would test something else.
    ASSERT_EQ(GetFocus(), addressBox);

    ColourDC dc;
    LRESULT brush = ApplyControlColours(form.window(), WM_CTLCOLORSTATIC, dc.get(), bare);
    EXPECT_EQ(dc.text(), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(dc.back(), GetSysColor(COLOR_WINDOW));
    // In the table above a static with a record of its own gets TRANSPARENT. OPAQUE here shows
    // that the mode, like the colours, follows the focused edit.
    EXPECT_EQ(dc.mode(), OPAQUE);
    EXPECT_EQ(AsBrush(brush), record->BackBrush);
}

// Without colours in the record (or without any record), the form's default
// processing answers.
TEST(ControlColours, ControlsWithoutColoursGetDefaultProcessing)
{
    PlainParent form;
    form.Show();
    HWND button = form.AddChild("Button", 1);
    ASSERT_NE(CreateControlData(button, kFontSpec, nullptr), nullptr);
    HWND bare = form.AddChild("Static", 2);

    // The first two cases find a record without colours on the control itself, the third finds one
    // through the focus, and the last finds none. All four must end in default processing.
    const struct {
        const char* name;
        HWND control;
        UINT message;
        HWND focus;
    } cases[] = {
        {"button with a plain record", button, WM_CTLCOLORBTN, bare},
        {"focused button with a plain record", button, WM_CTLCOLORBTN, button},
        {"no record, focus on a plain record", bare, WM_CTLCOLORSTATIC, button},
        {"no record anywhere", bare, WM_CTLCOLORSTATIC, bare},
    };
    for (const auto& control : cases) {
        SCOPED_TRACE(control.name);
        SetFocus(control.focus);
        // Both DCs start in the same state. One goes through the code under test, the other
        // through DefWindowProcA, so the expected result needs no fixed colours.
        ColourDC answered;
        ColourDC expected;
        LRESULT brush = ApplyControlColours(form.window(), control.message, answered.get(), control.control);
        LRESULT defaultBrush = DefWindowProcA(form.window(), control.message,
                                              reinterpret_cast<WPARAM>(expected.get()),
                                              reinterpret_cast<LPARAM>(control.control));
        EXPECT_EQ(brush, defaultBrush);
        EXPECT_EQ(answered.text(), expected.text());
        EXPECT_EQ(answered.back(), expected.back());
        EXPECT_EQ(answered.mode(), expected.mode());
    }
}

TEST(ControlColours, RefreshRenewsTheBrushOfColouredRecordsOnly)
{
    PlainParent form;
    HWND addressBox = form.AddChild("Edit", 1);
    HWND button = form.AddChild("Button", 2);
    HWND bare = form.AddChild("Static", 3);
    ControlData* addressRecord = CreateControlData(addressBox, kFontSpec, &kAddressColours);
    ControlData* buttonRecord = CreateControlData(button, kFontSpec, nullptr);
    ASSERT_NE(addressRecord, nullptr);
    ASSERT_NE(buttonRecord, nullptr);

    // Stands in for a brush made under earlier colours. The refresh must replace it with the
    // current system brush.
    addressRecord->BackBrush = CreateSolidBrush(RGB(9, 9, 9));   // a brush gone out of date
    // RefreshControlColours is also the callback for EnumChildWindows, where FALSE would end the
    // enumeration. It therefore has to return TRUE for a plain record and for no record too.
    EXPECT_TRUE(RefreshControlColours(addressBox, 0));
    EXPECT_EQ(addressRecord->BackBrush, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_TRUE(RefreshControlColours(button, 0));
    EXPECT_EQ(buttonRecord->BackBrush, nullptr);
    EXPECT_TRUE(RefreshControlColours(bare, 0));

    // Refreshing again lets go of a system colour brush, which must stay
    // usable for everyone else.
    EnumChildWindows(form.window(), RefreshControlColours, 0);
    EXPECT_EQ(addressRecord->BackBrush, GetSysColorBrush(COLOR_WINDOW));
    // A deleted handle would no longer be reported as a brush.
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), static_cast<DWORD>(OBJ_BRUSH));
}

// Puts the colours back whatever the test's outcome.
class SystemColoursRestorer {
public:
    // The values are read on construction, so the object has to exist before the first
    // SetSysColors.
    SystemColoursRestorer()
    {
        for (int i = 0; i < kCount; ++i)
            saved_[i] = GetSysColor(kIndices[i]);
    }
    // SetSysColors changes the whole desktop, not just this process. In a destructor the restore
    // also runs when an ASSERT leaves the test early.
    ~SystemColoursRestorer() { SetSysColors(kCount, kIndices, saved_); }
    SystemColoursRestorer(const SystemColoursRestorer&) = delete;
    SystemColoursRestorer& operator=(const SystemColoursRestorer&) = delete;

    static constexpr int kCount = 2;
    // Text before background, the same order as the two colours of each scheme below.
    static constexpr INT kIndices[kCount] = {COLOR_WINDOWTEXT, COLOR_WINDOW};

private:
    COLORREF saved_[kCount];
};
// Before C++17 a static constexpr array whose address is used, as in the calls to SetSysColors,
// needs this definition outside the class, or linking fails.
constexpr INT SystemColoursRestorer::kIndices[];

// The answer reads the system colours when asked, so a change of them
// reaches the address box at its next repaint.
TEST(ControlColours, AnswerFollowsSystemColourChanges)
{
    PlainParent form;
    HWND addressBox = form.AddChild("Edit", 1);
    ControlData* record = CreateControlData(addressBox, kFontSpec, &kAddressColours);
    ASSERT_NE(record, nullptr);

    SystemColoursRestorer restorer;
    // Three schemes in a row, so an answer that kept the first change and missed a later one would
    // fail.
    const COLORREF schemes[][2] = {
        {RGB(200, 0, 0), RGB(0, 0, 80)},
        {RGB(0, 120, 0), RGB(250, 250, 200)},
        {RGB(10, 20, 30), RGB(240, 240, 240)},
    };
    for (const auto& scheme : schemes) {
        ASSERT_TRUE(SetSysColors(SystemColoursRestorer::kCount, SystemColoursRestorer::kIndices, scheme));
        // Lets the windows take the messages the change gave rise to before the colours are read.
        PumpMessages();
        ASSERT_EQ(GetSysColor(COLOR_WINDOWTEXT), scheme[0]);
        // Run by hand on the form's children, so that the record's brush is renewed before the
        // question is put.
        EnumChildWindows(form.window(), RefreshControlColours, 0);

        ColourDC dc;
        // Sent to the parent, as an edit does before it paints, so the form's window procedure is
        // tested along with the colour code.
        LRESULT brush = SendMessageA(form.window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()),
                                     reinterpret_cast<LPARAM>(addressBox));
        EXPECT_EQ(dc.text(), scheme[0]);
        EXPECT_EQ(dc.back(), scheme[1]);
        // The handle is the same for each scheme; the colour behind it is what changes, which is
        // why the brush itself is opened next.
        EXPECT_EQ(AsBrush(brush), GetSysColorBrush(COLOR_WINDOW));
        LOGBRUSH brushColour = {};
        // GetObjectA returns the number of bytes it wrote, so anything but the full size means
        // that lbColor was not filled in.
        ASSERT_EQ(GetObjectA(AsBrush(brush), sizeof brushColour, &brushColour), static_cast<int>(sizeof brushColour));
        EXPECT_EQ(brushColour.lbColor, scheme[1]);
    }
}

}  // namespace
