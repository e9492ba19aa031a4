/*
 * Checks the subclass procedure that CreateControlData puts in front of a control's own window
 * procedure, using real windows on a visible parent form. The tests create children, give them
 * records, send messages or move the focus, and then read the result from the control, from the
 * form's record or from the captured trace. To see what arrives behind the subclass, some use a
 * window class whose procedure writes into the global probeLog. CreateProbe empties that log, so
 * whatever is expected of one probe must be checked before the next is created.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/plain_parent.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/control_ids.h"
#include "ui/control_proc.h"
#include "ui/support/control_data.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Written as byte escapes, so the text handed over does not depend on the encoding of this source
// file.
const char kFontSpec[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA,9,0";
const ControlColours kAddressColours = {COLOR_WINDOWTEXT, COLOR_WINDOW};
// Includes the CR LF, because capture.bytes() is compared with it whole.
const char kDrawItemLine[] = "WM_DRAWITEM-->FRMBROWSER_TABCONTROL1_CUSTOM\r\n";

class ControlProcedure : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any child is created, since the tests pass the control IDs to AddChild and
        // CreateProbe.
        AssignControlIDs();
        form_.Show();
    }
    // GoogleTest builds a new fixture object for every test, so no controls or remembered focus
    // carry over from one to the next.
    PlainParent form_;
};

// Holds at most 255 characters, enough for the 32 of the address compared here.
std::string WindowText(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Character positions in an edit control, with end just past the last selected character: all of a
// 32-character text is 0 to 32, and start equal to end is a bare caret.
struct Selection {
    DWORD start = 0;
    DWORD end = 0;
};

Selection SelectionOf(HWND edit)
{
    Selection selection;
    // The positions come back through the two pointers, because the message's return value has
    // only 16 bits for each.
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
                 reinterpret_cast<LPARAM>(&selection.end));
    return selection;
}

// The address box does not select its text on focus: whatever was selected
// before is let go, so a click or a typed key does not replace the address.
TEST_F(ControlProcedure, FocusOnTheAddressBoxLetsGoOfTheSelection)
{
    const std::string address = "http://127.0.0.1:8080/index.html";
    const struct {
        const char* name;
        std::int32_t selectAllOnFocus;
        bool wholeSelected;
    } cases[] = {
        {"address box", 0, false},
        {"a control that selects all", 1, true},
    };
    HWND elsewhere = form_.AddChild("Button", ID_GO, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "GO");
    for (const auto& control : cases) {
        SCOPED_TRACE(control.name);
        HWND edit = form_.AddChild("Edit", ID_ADDRESS, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
        ControlData* record = CreateControlData(edit, kFontSpec, &kAddressColours);
        ASSERT_NE(record, nullptr);
        record->SelectAllOnFocus = control.selectAllOnFocus;
        SetWindowTextA(edit, address.c_str());

        // The focus has to be elsewhere first; setting it to the window that already has it would
        // send no WM_SETFOCUS.
        SetFocus(elsewhere);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        ASSERT_EQ(SelectionOf(edit).end - SelectionOf(edit).start, address.size());
        // This case starts from a bare caret at 3, so a full selection afterwards can only come
        // from the focus change. The other case starts fully selected, so that letting go is
        // visible.
        if (control.selectAllOnFocus)
            SendMessageA(edit, EM_SETSEL, 3, 3);

        SetFocus(edit);
        ASSERT_EQ(GetFocus(), edit);
        Selection selection = SelectionOf(edit);
        if (control.wholeSelected) {
            EXPECT_EQ(selection.start, 0u);
            EXPECT_EQ(selection.end, address.size());
        } else {
            // The caret may end up anywhere; only an empty range is asked for.
            EXPECT_EQ(selection.start, selection.end) << "nothing stays selected";
        }
        EXPECT_EQ(WindowText(edit), address);
        // The next round creates another edit with the same ID, so this one must not remain on the
        // form.
        DestroyWindow(edit);
    }
}

// The form's record remembers the control that got the focus last, also a
// control placed inside a child window of the form.
TEST_F(ControlProcedure, FocusIsRememberedInTheFormsRecord)
{
    HWND addressBox = form_.AddChild("Edit", ID_ADDRESS, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    HWND goButton = form_.AddChild("Button", ID_GO, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "GO");
    HWND tabControl = form_.AddChild(WC_TABCONTROLA, ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    // Its parent is the tab control, not the form, so the form's record is not simply that of its
    // direct parent.
    HWND closeButton = form_.AddChild("Button", 3000, WS_CHILD | WS_VISIBLE, "X", tabControl);
    HWND withoutRecord = form_.AddChild("Button", 3001, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "plain");
    for (HWND control : {addressBox, goButton, tabControl, closeButton})
        ASSERT_NE(CreateControlData(control, kFontSpec, control == addressBox ? &kAddressColours : nullptr),
                  nullptr);
    ControlData* formRecord = form_.record();
    ASSERT_NE(formRecord, nullptr);

    // The order matters: the step without a record expects GO only because the step before it left
    // GO remembered.
    const struct {
        const char* name;
        HWND focus;
        HWND remembered;
    } steps[] = {
        {"address box", addressBox, addressBox},
        {"GO", goButton, goButton},
        {"a control without record changes nothing", withoutRecord, goButton},
        {"tab control", tabControl, tabControl},
        {"a child of the tab control", closeButton, closeButton},
        {"address box again", addressBox, addressBox},
    };
    for (const auto& step : steps) {
        SetFocus(step.focus);
        ASSERT_EQ(GetFocus(), step.focus) << step.name;
        EXPECT_EQ(formRecord->FocusControl, step.remembered) << step.name;
    }
}

// A window class of the test's own that notes the keys and the state of the
// window at its WM_DESTROY, to look behind the subclass procedure.
struct ProbeLog {
    std::vector<std::pair<UINT, WPARAM>> keys;
    int destroys = 0;
    bool ownProcedureAtDestroy = false;
    bool recordGoneAtDestroy = false;
};
// Global because the window procedure is a plain callback with no access to the test object.
ProbeLog probeLog;
const char kProbeClass[] = "PelitravionTestProbe";

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Noted and swallowed, so the log holds the messages in arrival order and the default
        // procedure adds nothing.
        probeLog.keys.emplace_back(message, wParam);
        return 0;
    case WM_DESTROY:
        ++probeLog.destroys;
        // True only if the subclass has already been taken off when the message gets here; while
        // it is on, the window's procedure is a different one.
        probeLog.ownProcedureAtDestroy =
            reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) == ProbeProc;
        probeLog.recordGoneAtDestroy = GetPropA(window, "FLY_PTR") == nullptr;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateProbe(HWND parent, int id)
{
    WNDCLASSA windowClass = {};
    // The class stays registered for the life of the process, so only the first call registers it.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kProbeClass, &windowClass)) {
        windowClass = {};
        windowClass.lpfnWndProc = ProbeProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kProbeClass;
        RegisterClassA(&windowClass);
    }
    // Reset before the window exists, which discards the notes of an earlier probe but keeps
    // anything the new one receives during creation.
    probeLog = ProbeLog();
    return CreateWindowExA(0, kProbeClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

// Enter is handled on its release; every key, Enter included, still goes
// on to the control itself.
TEST_F(ControlProcedure, KeysReachTheAddressBoxBehindTheSubclass)
{
    FakeEngine engine;
    HWND addressBox = CreateProbe(form_.window(), ID_ADDRESS);
    ASSERT_NE(CreateControlData(addressBox, kFontSpec, &kAddressColours), nullptr);
    const std::vector<std::pair<UINT, WPARAM>> keys = {
        {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}, {WM_KEYUP, VK_RETURN},
        {WM_KEYDOWN, 'A'},       {WM_KEYUP, 'A'}, {WM_KEYUP, VK_ESCAPE},
    };
    // Sent directly, without a message loop, so no TranslateMessage adds a WM_CHAR and the log
    // must equal the list exactly.
    for (const auto& key : keys)
        SendMessageA(addressBox, key.first, key.second, 1);
    EXPECT_EQ(probeLog.keys, keys);

    // The same for a control that is not the address box.
    HWND other = CreateProbe(form_.window(), ID_GO);
    ASSERT_NE(CreateControlData(other, kFontSpec, nullptr), nullptr);
    SendMessageA(other, WM_KEYUP, VK_RETURN, 1);
    // Just one entry, since creating the second probe cleared the six of the first.
    EXPECT_EQ(probeLog.keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYUP, VK_RETURN}}));
}

TEST_F(ControlProcedure, DrawItemAtTheTabControlIsTraced)
{
    HWND tabControl = form_.AddChild(WC_TABCONTROLA, ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND goButton = form_.AddChild("Button", ID_GO, WS_CHILD | WS_VISIBLE, "GO");
    ASSERT_NE(CreateControlData(tabControl, kFontSpec, nullptr), nullptr);
    ASSERT_NE(CreateControlData(goButton, kFontSpec, nullptr), nullptr);

    // The same structure goes to both windows below, so what differs is the receiver and not the
    // item described.
    DRAWITEMSTRUCT drawing = {};
    drawing.CtlType = ODT_BUTTON;
    drawing.hwndItem = goButton;
    {
        TraceCapture capture;
        SendMessageA(tabControl, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&drawing));
        EXPECT_EQ(capture.bytes(), kDrawItemLine);
    }
    {
        TraceCapture capture;
        SendMessageA(goButton, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&drawing));
        SendMessageA(tabControl, WM_NULL, 0, 0);
        SendMessageA(tabControl, WM_MEASUREITEM, 0, 0);
        EXPECT_EQ(capture.bytes(), "") << "only WM_DRAWITEM at the tab control is traced";
    }

    // The tab control's own messages still work behind the subclass.
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("Tab 1");
    // The message returns the index of the new tab, 0 for the first, and -1 on failure.
    EXPECT_EQ(SendMessageA(tabControl, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0), 1);
}

// The close buttons on the tabs are owner-drawn children of the tab
// control: their painting sends it WM_DRAWITEM.
TEST_F(ControlProcedure, OwnerDrawnChildOfTheTabControlIsTracedWhenPainted)
{
    HWND tabControl = form_.AddChild(WC_TABCONTROLA, ID_TABCONTROL1, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    // Children are clipped to their parent's client area, so the tab control needs a real size for
    // the button to be painted.
    SetWindowPos(tabControl, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(CreateControlData(tabControl, kFontSpec, nullptr), nullptr);
    HWND closeButton = form_.AddChild("Button", 3000, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "X", tabControl);
    // Handles what creation left pending, so that the trace captured next comes from the forced
    // repaint.
    PumpMessages();

    TraceCapture capture;
    // RDW_UPDATENOW delivers the paint before the call returns, so the lines can be read without
    // pumping messages.
    RedrawWindow(closeButton, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::string> lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    // One repaint may draw the button more than once, so the number of lines is left open while
    // their content is not.
    for (const std::string& line : lines)
        EXPECT_EQ(line + "\r\n", kDrawItemLine);
}

// Destroyed on its own, a control gives up its record, its font and the
// subclass before its own procedure sees WM_DESTROY.
TEST_F(ControlProcedure, DestroyedControlGetsItsProcedureBackFirst)
{
    HWND control = CreateProbe(form_.window(), ID_ADDRESS);
    ControlData* record = CreateControlData(control, kFontSpec, &kAddressColours);
    ASSERT_NE(record, nullptr);
    // Copied out now, because the record can no longer be read once the control is destroyed.
    HFONT font = record->FontHandle;
    ASSERT_NE(font, nullptr);
    // Establishes that the handle is a live font, so that the 0 expected after destruction means
    // it was deleted.
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    ASSERT_TRUE(HeapValidate(GetProcessHeap(), 0, record));

    ASSERT_TRUE(DestroyWindow(control));
    EXPECT_EQ(probeLog.destroys, 1);
    EXPECT_TRUE(probeLog.ownProcedureAtDestroy);
    EXPECT_TRUE(probeLog.recordGoneAtDestroy);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_FALSE(HeapValidate(GetProcessHeap(), 0, record)) << "the record goes back to the heap";
    // The system colour brush the record held is not the record's to lose.
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(IsWindow(form_.window()));
}

// Destroying the form destroys its controls the same way.
TEST_F(ControlProcedure, ControlsOfADestroyedFormReleaseTheirFonts)
{
    std::vector<HFONT> fonts;
    {
        // A form of its own instead of form_, so that it is destroyed at the closing brace, while
        // the test can still look at the handles.
        PlainParent form;
        for (const char* className : {"Edit", "Button", WC_TABCONTROLA}) {
            ControlData* record = CreateControlData(form.AddChild(className, 1), kFontSpec, nullptr);
            ASSERT_NE(record, nullptr);
            fonts.push_back(record->FontHandle);
        }
    }
    for (HFONT font : fonts)
        EXPECT_EQ(GetObjectType(font), 0u);
}

}  // namespace
