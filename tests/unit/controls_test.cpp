/*
 * Creates the main window's controls in a plain form under chosen scale factors and checks their
 * places, styles, fonts, records, images and the messages sent on the way. Tests that need windows
 * build a MainControls, which sets the global factors, creates the controls with a recorder
 * listening, and clears the globals at its end. Since the factors and control handles are global,
 * one such object must be gone before the next is made. The recording serves what the finished
 * controls cannot be asked for reliably, such as the buttons as they were handed over. The caption
 * pool and the placement arithmetic are tested by direct calls, without windows.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/message_recorder.h"
#include "tests/unit/support/plain_parent.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/support/control_data.h"
#include "ui/support/scaling.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// In a 32-bit DIB this is full red and blue with no green. Pixels still holding it after a draw
// are those the image left untouched.
constexpr std::uint32_t kDrawBackground = 0x00FF00FF;

// One image of a list drawn over magenta into a 32 x 32 top-down DIB.
std::vector<std::uint32_t> DrawListImage(HIMAGELIST list, int image)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;
    // Without a bitmap the result is empty. CountPixelsUnlike then gives 0, so the check for a
    // blank image fails rather than passing unnoticed.
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        std::fill_n(static_cast<std::uint32_t*>(bits), 32 * 32, kDrawBackground);
        ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
        // GDI may batch its drawing, so it has to be finished before the pixels are read straight
        // from memory.
        GdiFlush();
        pixels.assign(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + 32 * 32);
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// Compares the three colour bytes and masks out the fourth, which drawing may change without any
// visible difference. The colour passed in must have a zero top byte, or every pixel would count
// as different.
std::size_t CountPixelsUnlike(const std::vector<std::uint32_t>& pixels, std::uint32_t colour)
{
    std::size_t count = 0;
    for (std::uint32_t pixel : pixels)
        count += (pixel & 0x00FFFFFF) != colour;
    return count;
}

// A plain form with the main window's controls in it, made under the given
// scale factors (the vertical one the same as the horizontal when not
// given); the factors and the control handles are cleared again afterwards.
class MainControls {
public:
    explicit MainControls(float factorX, float factorY = 0.0f)
    {
        // The IDs and both factors have to be in place before CreateMainWindowControls runs,
        // because the placements, the tab item size and the padding are worked out from them
        // during creation.
        AssignControlIDs();
        ScaleFactorX = factorX;
        ScaleFactorY = factorY != 0.0f ? factorY : factorX;
        {
            // The controls do not exist before: they are watched by class
            // as they are made.
            MessageRecorder recorder;
            EXPECT_TRUE(recorder.hooked());
            recorder.WatchClass(TOOLBARCLASSNAMEA, "toolbar", {TB_ADDBUTTONSA});
            // lParam of this message is just a pointer to the caller's array, so its contents are
            // copied while the message is under way. The function gives the number of bytes to
            // copy: the button count in wParam times the size of one button.
            recorder.CopyData(TB_ADDBUTTONSA, [](WPARAM count, LPARAM) { return count * sizeof(TBBUTTON); });
            recorder.WatchClass(WC_TABCONTROLA, "tab control", {TCM_SETITEMSIZE, TCM_SETPADDING});
            CreateMainWindowControls(form.window());
            // Taken while the recorder still exists. It ends with this block, so messages that a
            // test sends later do not get mixed into the creation record.
            creation = recorder.recorded();
        }
        focusAfterCreation = GetFocus();
        toolbar = GetDlgItem(form.window(), ID_TOOLBAR);
    }
    // This body runs before the form member is destroyed. The handles are cleared here because the
    // form takes its controls with it, and the globals would otherwise name windows that are gone.
    ~MainControls()
    {
        ScaleFactorX = 0.0f;
        ScaleFactorY = 0.0f;
        Command1Handle = AddressBoxHandle = GoButtonHandle = TabControlHandle = nullptr;
    }
    MainControls(const MainControls&) = delete;
    MainControls& operator=(const MainControls&) = delete;

    // The whole window's height in real pixels, as the toolbar has settled it. The expected
    // vertical places of the other controls are computed from it.
    int ToolbarPixelHeight() const
    {
        RECT bounds = {};
        GetWindowRect(toolbar, &bounds);
        return bounds.bottom - bounds.top;
    }

    PlainParent form;
    HWND toolbar = nullptr;
    HWND focusAfterCreation = nullptr;
    // The toolbar and the tab control made, with the buttons handed to the
    // toolbar (before it adjusts them) and the tab control's item size and
    // padding.
    std::vector<RecordedMessage> creation;
};

// The buttons handed to the toolbar, in the order given.
std::vector<TBBUTTON> ButtonsAdded(const std::vector<RecordedMessage>& creation)
{
    std::vector<TBBUTTON> buttons;
    for (const RecordedMessage& sent : RecordedFor(creation, "toolbar")) {
        // Skips the creation entry and any data that is not a whole number of TBBUTTON structures,
        // which could not be copied into the vector as buttons.
        if (sent.message != TB_ADDBUTTONSA || sent.data.size() % sizeof(TBBUTTON) != 0)
            continue;
        const std::size_t count = sent.data.size() / sizeof(TBBUTTON);
        // Each message's buttons go behind those already collected, so the result is one sequence
        // whether the toolbar was filled by one message or several.
        const std::size_t first = buttons.size();
        buttons.resize(first + count);
        std::memcpy(buttons.data() + first, sent.data.data(), sent.data.size());
    }
    return buttons;
}

// nearbyint follows the current rounding mode, by default to the nearest integer with halves going
// to the even one: 57.5 becomes 58 and 58.5 becomes 58 as well.
int HalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Every bit of the mask has to be set, so a combined style passes only when all its parts are
// present. Further bits in the window's style do no harm.
bool HasStyle(HWND window, DWORD style) { return (GetWindowLongA(window, GWL_STYLE) & style) == style; }

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Horizontal places and sizes are fixed numbers for each factor. The vertical place depends on the
// height the toolbar gives itself, so it is calculated from the measured value.
TEST(MainWindowControls, PlacesAndSizesUnderTheScaleFactors)
{
    const struct ExpectedPlace {
        const char* name;
        HWND* handle;
        int x;
        int yBelowToolbar;   // design units under the toolbar's pixel height
        int width;
        int height;
    } places96[] = {
        {"Command1", &Command1Handle, 557, 58, 113, 108},
        {"address box", &AddressBoxHandle, 6, 6, 705, 32},
        {"GO", &GoButtonHandle, 717, 6, 36, 32},
        {"tab control", &TabControlHandle, 13, 45, 527, 359},
    },
      places144[] = {
          // Halves go to the even neighbour: 835.5 -> 836, 1057.5 -> 1058,
          // 790.5 -> 790, 19.5 -> 20.
          {"Command1", &Command1Handle, 836, 58, 170, 162},
          {"address box", &AddressBoxHandle, 9, 6, 1058, 48},
          {"GO", &GoButtonHandle, 1076, 6, 54, 48},
          {"tab control", &TabControlHandle, 20, 45, 790, 538},
      };
    const struct {
        float factor;
        const ExpectedPlace* places;
    } layouts[] = {{1.0f, places96}, {1.5f, places144}};

    for (const auto& layout : layouts) {
        // Lives for one round of the loop, so the controls and globals of one layout are gone
        // before the next factor is set.
        MainControls controls(layout.factor);
        int toolbarHeight = controls.ToolbarPixelHeight();
        ASSERT_GT(toolbarHeight, 32) << "the toolbar holds 32-pixel images";
        // The layouts hold bare pointers that carry no length, so each table needs a row for every
        // designed control.
        for (int i = 0; i < kDesignedControlCount; ++i) {
            const ExpectedPlace& expected = layout.places[i];
            SCOPED_TRACE(std::string(expected.name) + " at factor " + std::to_string(layout.factor));
            ASSERT_NE(*expected.handle, nullptr);
            Placement place = controls.form.PlaceOf(*expected.handle);
            EXPECT_EQ(place.x, expected.x);
            // The toolbar's pixel height is added to the design distance before scaling, so it is
            // multiplied too. With a toolbar of 40 and a factor of 1.5, the address box belongs at
            // (40 + 6) * 1.5 = 69, not at 40 + 9 = 49.
            EXPECT_EQ(place.y, HalfEven((toolbarHeight + expected.yBelowToolbar) * layout.factor));
            EXPECT_EQ(place.width, expected.width);
            EXPECT_EQ(place.height, expected.height);
        }
    }
}

TEST(MainWindowControls, ClassesIDsTextsAndVisibility)
{
    MainControls controls(1.0f);
    const struct {
        HWND window;
        const char* className;
        int id;
        const char* text;
        bool visible;
    } cases[] = {
        {Command1Handle, "Button", 1000, "Command1", false},
        {AddressBoxHandle, "Edit", 1001, "", true},
        {GoButtonHandle, "Button", 1002, "GO", true},
        {TabControlHandle, "SysTabControl32", 1003, "", true},
        {controls.toolbar, "ToolbarWindow32", 5100, "", true},
    };
    for (const auto& control : cases) {
        SCOPED_TRACE(control.className + std::string(" ") + std::to_string(control.id));
        ASSERT_NE(control.window, nullptr);
        EXPECT_EQ(GetParent(control.window), controls.form.window());
        EXPECT_EQ(ClassOf(control.window), control.className);
        EXPECT_EQ(GetDlgCtrlID(control.window), control.id);
        EXPECT_EQ(TextOf(control.window), control.text);
        // Reads the control's own style bit. IsWindowVisible would also depend on whether the form
        // is shown.
        EXPECT_EQ(HasStyle(control.window, WS_VISIBLE), control.visible);
    }
    // Visible, clipping, bordered, flat, with tooltips; the toolbar itself
    // then adds CCS_TOP (and, under Wine, TBSTYLE_TRANSPARENT).
    EXPECT_MESSAGES(WindowsCreated(controls.creation),
                    {WindowCreated("toolbar", 0x56800900), WindowCreated("tab control")});
    // The finished toolbar may have added bits of its own, so this asks only that the requested
    // ones are still there. The creation record above holds the style before such additions.
    EXPECT_TRUE(HasStyle(controls.toolbar, 0x56800900));
    EXPECT_EQ(controls.focusAfterCreation, Command1Handle) << "the hidden Command1 holds the focus first";
}

TEST(MainWindowControls, EveryControlHasARecordAndAFontOfItsOwn)
{
    // Declared outside the inner block so that the handles outlast the form. GetObjectType gives 0
    // for a handle that no longer names an object.
    std::vector<HFONT> fonts;
    {
        MainControls controls(1.0f);
        for (HWND control : {Command1Handle, AddressBoxHandle, GoButtonHandle, TabControlHandle}) {
            ControlData* record = GetControlData(control);
            ASSERT_NE(record, nullptr) << ClassOf(control);
            EXPECT_EQ(record->WindowHandle, control);
            ASSERT_NE(record->FontHandle, nullptr);
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), record->FontHandle);
            fonts.push_back(record->FontHandle);
        }
        // Four different handles mean that no font is shared. With a shared one, a control that
        // frees its font on destruction would take it from another control still using it.
        EXPECT_EQ(std::set<HFONT>(fonts.begin(), fonts.end()).size(), 4u);
        EXPECT_EQ(GetControlData(controls.toolbar), nullptr);

        LOGFONTW font = {};
        // The second entry is the address box's font, following the order of the loop above. The
        // wide call makes the face name comparison independent of the system's code page.
        ASSERT_TRUE(GetObjectW(fonts[1], sizeof font, &font));
        EXPECT_STREQ(font.lfFaceName, L"\x5FAE\x8F6F\x96C5\x9ED1");
    }
    // The fonts go with the form.
    for (HFONT font : fonts)
        EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(MainWindowControls, AddressBoxTakesAnyLengthWithoutMarginsInWindowColours)
{
    MainControls controls(1.0f);
    // The limit comes back as a signed LRESULT. The cast keeps a value with the top bit set, such
    // as 0xFFFFFFFF, from counting as negative and failing.
    EXPECT_GE(static_cast<DWORD>(SendMessageA(AddressBoxHandle, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
    // The left margin is in the low word and the right one in the high word, so 0 means that both
    // are absent.
    EXPECT_EQ(SendMessageA(AddressBoxHandle, EM_GETMARGINS, 0, 0), 0);
    ControlData* record = GetControlData(AddressBoxHandle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->HasColours, 1);
    // The record holds system colour indexes here, not RGB values.
    EXPECT_EQ(record->TextColour, COLOR_WINDOWTEXT);
    EXPECT_EQ(record->BackColour, COLOR_WINDOW);
    EXPECT_EQ(record->SelectAllOnFocus, 0);
    for (HWND plain : {Command1Handle, GoButtonHandle, TabControlHandle})
        EXPECT_EQ(GetControlData(plain)->HasColours, 0) << ClassOf(plain);

    // 17 + 40,000 = 40,017 characters. Text set by the program is not held to the edit control's
    // typing limit, so this checks storage separately from the limit read above.
    const std::string longAddress = "http://127.0.0.1/" + std::string(40000, 'a');
    SetWindowTextA(AddressBoxHandle, longAddress.c_str());
    EXPECT_EQ(GetWindowTextLengthA(AddressBoxHandle), static_cast<int>(longAddress.size()));
}

// Image and caption are indexes into the image lists and the caption pool. A separator has command
// 0, image 0 and caption -1.
struct ButtonExpectation {
    int command;
    BYTE style;
    int image;
    INT_PTR caption;
};

TEST(MainWindowControls, ToolbarButtonsImagesAndCaptions)
{
    MainControls controls(1.0f);
    HWND toolbar = controls.toolbar;
    ASSERT_NE(toolbar, nullptr);

    // The commands skip 5102 and 5104, where the separators stand, while images and captions are
    // numbered on without a gap: 5103 has index 1 and 5105 has index 2.
    const ButtonExpectation buttons[] = {
        {5101, BTNS_AUTOSIZE, 0, 0}, {0, BTNS_SEP, 0, -1},       {5103, BTNS_AUTOSIZE, 1, 1},
        {0, BTNS_SEP, 0, -1},        {5105, BTNS_AUTOSIZE, 2, 2}, {5106, BTNS_AUTOSIZE, 3, 3},
        {5107, BTNS_AUTOSIZE, 4, 4}, {5108, BTNS_AUTOSIZE, 5, 5},
    };
    constexpr int kButtons = sizeof buttons / sizeof buttons[0];
    const std::vector<TBBUTTON> buttonsAdded = ButtonsAdded(controls.creation);
    ASSERT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), kButtons);
    ASSERT_EQ(buttonsAdded.size(), static_cast<std::size_t>(kButtons));
    for (int index = 0; index < kButtons; ++index) {
        TBBUTTON held = {};
        ASSERT_TRUE(SendMessageA(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&held)));
        // What the toolbar holds and what it was given: a toolbar may
        // renumber a separator's caption of its own accord.
        const std::pair<const char*, const TBBUTTON*> sources[] = {{"held", &held}, {"given", &buttonsAdded[index]}};
        for (const auto& source : sources) {
            SCOPED_TRACE(std::string(source.first) + " button " + std::to_string(index));
            const TBBUTTON& button = *source.second;
            EXPECT_EQ(button.idCommand, buttons[index].command);
            EXPECT_EQ(button.fsStyle, buttons[index].style);
            EXPECT_EQ(button.iBitmap, buttons[index].image);
            EXPECT_EQ(button.iString, buttons[index].caption);
            // The state is checked for real buttons only; a separator cannot be pressed, so
            // whether it is enabled does not matter.
            if (buttons[index].style != BTNS_SEP) {
                EXPECT_TRUE(button.fsState & TBSTATE_ENABLED);
            }
        }
    }

    const char* captions[] = {
        "\xB9\xD8\xB1\xD5",   // 关闭
        "\xCC\xED\xBC\xD3",   // 添加
        "\xBA\xF3\xCD\xCB",   // 后退
        "\xC7\xB0\xBD\xF8",   // 前进
        "\xCD\xA3\xD6\xB9",   // 停止
        "\xCB\xA2\xD0\xC2",   // 刷新
    };
    for (int index = 0; index < 6; ++index) {
        char text[32] = {};
        // The low word of wParam is the buffer size and the high word the caption's index. The
        // returned length leaves out the closing zero, so two characters of two bytes each give 4.
        LRESULT length = SendMessageA(toolbar, TB_GETSTRINGA, MAKEWPARAM(sizeof text, index),
                                      reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(length, 4) << "caption " << index;
        EXPECT_STREQ(text, captions[index]) << "caption " << index;
    }
    char beyond[32] = {};
    // Index 6 is one past the last caption. The -1 shows that the toolbar found the end of the
    // pool after six strings and did not take in an extra one.
    EXPECT_EQ(SendMessageA(toolbar, TB_GETSTRINGA, MAKEWPARAM(sizeof beyond, 6), reinterpret_cast<LPARAM>(beyond)),
              -1);

    // The normal list has to come first: its images fill normalImages, which the disabled and hot
    // lists are then compared with.
    const UINT imageListMessages[] = {TB_GETIMAGELIST, TB_GETDISABLEDIMAGELIST, TB_GETHOTIMAGELIST};
    std::set<HIMAGELIST> lists;
    std::vector<std::vector<std::uint32_t>> normalImages;
    for (UINT message : imageListMessages) {
        auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, message, 0, 0));
        ASSERT_NE(list, nullptr) << message;
        lists.insert(list);
        EXPECT_EQ(ImageList_GetImageCount(list), 6) << message;
        // Without a background colour the list draws its transparent parts as transparent, so the
        // magenta shows through in DrawListImage. A solid colour would cover the whole square and
        // make the blank check meaningless.
        EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE) << message;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(ImageList_GetIconSize(list, &width, &height));
        EXPECT_EQ(width, 32) << message;
        EXPECT_EQ(height, 32) << message;
        // All three lists show the same six icons, in the same order.
        for (int image = 0; image < 6; ++image) {
            std::vector<std::uint32_t> pixels = DrawListImage(list, image);
            if (message == TB_GETIMAGELIST) {
                // More than 100 of the 32 * 32 = 1024 pixels must differ from the background.
                EXPECT_GT(CountPixelsUnlike(pixels, kDrawBackground), 100u) << "image " << image << " is blank";
                normalImages.push_back(pixels);
            } else if (image < static_cast<int>(normalImages.size())) {
                EXPECT_EQ(pixels, normalImages[image]) << "list " << message << ", image " << image;
            }
        }
    }
    // Three different handles: the matching pictures above come from separate lists, not from one
    // list set three times.
    EXPECT_EQ(lists.size(), 3u);
}

// Each button's image is its icon as ImageList_ReplaceIcon puts it into a
// list of the same kind: colours, alpha edges and transparent parts alike.
TEST(MainWindowControls, ToolbarImagesAreTheIconsAsAListDrawsThem)
{
    MainControls controls(1.0f);
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(controls.toolbar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(list, nullptr);
    // Size, colour depth and mask affect how an icon is converted and drawn, so the reference list
    // has to be of the same kind as the toolbar's for an exact comparison.
    HIMAGELIST reference = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 8, 1);
    ASSERT_NE(reference, nullptr);
    ImageList_SetBkColor(reference, CLR_NONE);
    const char* icons[] = {"IMAGE_TOOLBAR_CLOSE_32", "IMAGE_TOOLBAR_ADD_32", "IMAGE_BACK_32",
                           "IMAGE_FORWARD_32",       "IMAGE_STOP_32",        "IMAGE_REFRESH_32"};
    for (int image = 0; image < 6; ++image) {
        SCOPED_TRACE(icons[image]);
        // Loaded by name from the test program's own resources, so these icons must be linked into
        // it.
        HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), icons[image], IMAGE_ICON, 32, 32, 0));
        ASSERT_NE(icon, nullptr);
        // -1 appends the icon. The index returned must equal the loop counter, or the two lists
        // would be compared at different positions.
        EXPECT_EQ(ImageList_ReplaceIcon(reference, -1, icon), image);
        // The list keeps its own copy of the picture, so the icon can go at once.
        DestroyIcon(icon);
        const std::vector<std::uint32_t> drawn = DrawListImage(reference, image);
        const std::vector<std::uint32_t> held = DrawListImage(list, image);
        // Stops here when the sizes differ, because the loop below uses one index for both
        // vectors.
        ASSERT_EQ(held.size(), drawn.size());
        std::size_t unlike = 0;
        for (std::size_t at = 0; at < held.size(); ++at)
            unlike += (held[at] & 0x00FFFFFF) != (drawn[at] & 0x00FFFFFF);
        EXPECT_EQ(unlike, 0u) << "pixels unlike the icon's own";
    }
    ImageList_Destroy(reference);
}

TEST(MainWindowControls, CaptionPoolHoldsSixCaptionsAndTwoClosingZeros)
{
    const std::string pool = ToolbarCaptionPool();
    // The length is given because the literal contains zeros; without it the string would end
    // after the first caption. Six captions of 4 bytes and a zero each, plus one final zero, make
    // 6 * 5 + 1 = 31.
    const std::string expected("\xB9\xD8\xB1\xD5\0\xCC\xED\xBC\xD3\0\xBA\xF3\xCD\xCB\0"
                               "\xC7\xB0\xBD\xF8\0\xCD\xA3\xD6\xB9\0\xCB\xA2\xD0\xC2\0\0",
                               31);
    ASSERT_EQ(pool.size(), 31u);
    EXPECT_EQ(pool, expected);
    // Byte 29 ends the last caption and byte 30 ends the pool. The toolbar reads strings until it
    // meets an empty one, so the second zero is what stops it.
    EXPECT_EQ(pool[29], '\0');
    EXPECT_EQ(pool[30], '\0');
}

// The buffer starts zeroed, so an index without a tab gives an empty string, which differs from
// every caption expected here.
std::string TabText(HWND tabControl, int index)
{
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabControl, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(MainWindowControls, TabControlStartsWithThreeTabsTheFirstSelected)
{
    MainControls controls(1.0f);
    ASSERT_EQ(SendMessageA(TabControlHandle, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(TabText(TabControlHandle, 0), "Tab 1");
    EXPECT_EQ(TabText(TabControlHandle, 1), "Tab 2");
    EXPECT_EQ(TabText(TabControlHandle, 2), "Tab 3");
    EXPECT_EQ(SendMessageA(TabControlHandle, TCM_GETCURSEL, 0, 0), 0);
}

// Tab sizes are design values too: 40 by 22 with a padding of 4, each axis
// by its own factor.
TEST(MainWindowControls, TabItemSizeAndPaddingFollowTheScaleFactors)
{
    // Equal factors cannot reveal swapped axes, but the last row can: 40 * 1.25 = 50 wide and 22 *
    // 1.5 = 33 high, where a swap would give 60 and 28.
    const struct {
        float factorX;
        float factorY;
        int itemWidth;
        int itemHeight;
        int paddingX;
        int paddingY;
    } cases[] = {
        {1.0f, 1.0f, 40, 22, 4, 4},
        {1.5f, 1.5f, 60, 33, 6, 6},
        {1.25f, 1.25f, 50, 28, 5, 5},   // 27.5 -> 28
        {1.25f, 1.5f, 50, 33, 5, 6},
    };
    for (const auto& tabs : cases) {
        SCOPED_TRACE("factors " + std::to_string(tabs.factorX) + " x " + std::to_string(tabs.factorY));
        MainControls controls(tabs.factorX, tabs.factorY);
        // Both values travel in one lParam, horizontal in the low word and vertical in the high
        // word. They are read from the recording because the tab control has no message that
        // returns its padding.
        EXPECT_MESSAGES(RecordedFor(controls.creation, "tab control"),
                        {WindowCreated("tab control"),
                         {"tab control", TCM_SETITEMSIZE, 0, MAKELPARAM(tabs.itemWidth, tabs.itemHeight)},
                         {"tab control", TCM_SETPADDING, 0, MAKELPARAM(tabs.paddingX, tabs.paddingY)}});

        // Tabs without TCS_FIXEDWIDTH take their width from their captions;
        // the height is the one set.
        RECT item = {};
        ASSERT_TRUE(SendMessageA(TabControlHandle, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.bottom - item.top, tabs.itemHeight);
    }
}

// The form hears of the first selection as from a window without ID, and
// the separators' numbers never reach it.
TEST(MainWindowControls, FormIsToldOfTheFirstSelection)
{
    MainControls controls(1.0f);
    std::vector<FormNotice> fromTabs;
    for (const FormNotice& notice : controls.form.notices()) {
        // Matches on either the sender's handle or the ID in wParam, so a notice that carries just
        // one of them is still counted.
        if (notice.from == TabControlHandle || notice.wParam == static_cast<WPARAM>(ID_TABCONTROL1))
            fromTabs.push_back(notice);
        EXPECT_NE(LOWORD(notice.wParam), 5102);
        EXPECT_NE(LOWORD(notice.wParam), 5104);
        EXPECT_NE(notice.idFrom, 5102u);
        EXPECT_NE(notice.idFrom, 5104u);
    }
    // The form has to hear that the selection is about to change before it hears that it has
    // changed.
    const UINT codes[] = {static_cast<UINT>(TCN_SELCHANGING), static_cast<UINT>(TCN_SELCHANGE)};
    // Exactly two, no more: this also keeps the index into codes within its range.
    ASSERT_EQ(fromTabs.size(), 2u);
    for (std::size_t i = 0; i < fromTabs.size(); ++i) {
        SCOPED_TRACE("notification " + std::to_string(i));
        EXPECT_EQ(fromTabs[i].message, static_cast<UINT>(WM_NOTIFY));
        EXPECT_EQ(fromTabs[i].wParam, 1003u);
        EXPECT_EQ(fromTabs[i].from, TabControlHandle);
        // The ID is in wParam but not in the notification header. A handler that tells controls
        // apart by idFrom will not recognise the tab control in these two notices.
        EXPECT_EQ(fromTabs[i].idFrom, 0u);
        EXPECT_EQ(fromTabs[i].code, codes[i]);
    }
}

// No window is needed, because the placement depends only on the design, the toolbar height passed
// in and the two global factors. For the GO button in the last row, 717 * 1.25 = 896.25 gives 896
// and (40 + 6) * 1.5 gives 69.
TEST(MainWindowControls, PixelRectsOfDesigns)
{
    const struct {
        float factorX;
        float factorY;
        int toolbarHeight;
        int design;      // index into kControlDesigns
        RECT expected;   // left, top, width, height
    } cases[] = {
        {1.0f, 1.0f, 40, 1, {6, 46, 705, 32}},
        {1.25f, 1.25f, 40, 1, {8, 58, 881, 40}},     // (40 + 6) * 1.25 = 57.5 -> 58
        {1.5f, 1.5f, 41, 3, {20, 129, 790, 538}},    // (41 + 45) * 1.5 = 129
        {1.5f, 1.5f, 0, 0, {836, 87, 170, 162}},     // 58 * 1.5 = 87
        {1.25f, 1.5f, 40, 2, {896, 69, 45, 48}},     // each axis by its own factor
    };
    for (const auto& design : cases) {
        ScaleFactorX = design.factorX;
        ScaleFactorY = design.factorY;
        Placement place = ControlPixelPlacement(kControlDesigns[design.design], design.toolbarHeight);
        SCOPED_TRACE("design " + std::to_string(design.design) + " at " + std::to_string(design.factorX) + " x " +
                     std::to_string(design.factorY));
        EXPECT_EQ(place.x, design.expected.left);
        EXPECT_EQ(place.y, design.expected.top);
        EXPECT_EQ(place.width, design.expected.right);
        EXPECT_EQ(place.height, design.expected.bottom);
    }
    // Cleared so that the last row's factors do not carry over into whatever runs next in this
    // process.
    ScaleFactorX = 0.0f;
    ScaleFactorY = 0.0f;
}

}  // namespace
