// Draws the main window's controls in a plain form at the screen's DPI and
// saves the form's client area as a 24-bit BMP, for people to look at:
//
//   controls_screenshot.exe Z:/path/to/controls-96.bmp
//
// It checks only what a screenshot shows reliably: the form is drawn and the
// toolbar row has content.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tests/unit/support/plain_parent.h"
#include "ui/support/guards.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/support/scaling.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Filled in by main from the first argument left after InitGoogleTest has taken its own flags out
// of argv. When it is empty, the test stops at its first assertion.
std::string outputPath;

constexpr float kFormDesignWidth = 800.0f;
constexpr float kFormDesignHeight = 600.0f;
constexpr DWORD kPaintDeadlineMs = 5000;

// A top-down 24-bit copy of a window's client area.
struct Pixels {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, padding included. DIB rows end on a multiple of four bytes,
    // so this can be more than width * 3.
    int stride = 0;
    std::vector<BYTE> bytes;   // blue, green, red per pixel

    // Does no range check: x and y must lie inside width and height, as the clipped loops in
    // DistinctColours ensure.
    COLORREF At(int x, int y) const
    {
        const BYTE* pixel = &bytes[y * stride + x * 3];
        return RGB(pixel[2], pixel[1], pixel[0]);
    }
};

// Shared by GetDIBits and SaveBmp, so the captured rows go into the file without being reordered.
// The image size stays 0 here, which BI_RGB allows; SaveBmp fills it in for the file.
BITMAPINFOHEADER Header(int width, int height)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;   // top-down
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}

BOOL CALLBACK NoteUnpainted(HWND child, LPARAM lParam)
{
    // Hidden children are passed over: they get no WM_PAINT, so a pending update region of theirs
    // would hold up the wait until the deadline. The flag is only ever raised, so a later painted
    // child cannot undo an earlier finding.
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE))
        *reinterpret_cast<bool*>(lParam) = true;
    return TRUE;
}

bool NothingLeftToPaint(HWND form)
{
    bool unpainted = GetUpdateRect(form, nullptr, FALSE) != FALSE;
    EnumChildWindows(form, NoteUnpainted, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

// Handles messages until the form and all its controls are painted, within
// a deadline.
bool PumpUntilPainted(HWND form)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // current count of 0x10 give 32 ms.
    while (GetTickCount() - start < kPaintDeadlineMs) {
        PumpMessages();
        if (NothingLeftToPaint(form))
            return true;
        // Sleeps until a message arrives instead of spinning. The 50 ms limit brings the loop back
        // to its deadline even when nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return false;
}

Pixels CaptureClient(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    Pixels pixels;
    pixels.width = client.right;
    pixels.height = client.bottom;
    // Rounds the row up to four bytes: 5 pixels are 15 bytes and take 16, while 800 pixels are
    // 2400 bytes and stay 2400.
    pixels.stride = (pixels.width * 3 + 3) & ~3;
    pixels.bytes.assign(static_cast<std::size_t>(pixels.stride) * pixels.height, 0);

    WindowDC windowGuard(window);
    HDC windowDC = windowGuard.get();
    HDC memoryDC = CreateCompatibleDC(windowDC);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, pixels.width, pixels.height);
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    BitBlt(memoryDC, 0, 0, pixels.width, pixels.height, windowDC, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, and a selected
    // bitmap cannot be deleted either.
    SelectObject(memoryDC, previous);

    BITMAPINFO info = {};
    info.bmiHeader = Header(pixels.width, pixels.height);
    GetDIBits(memoryDC, bitmap, 0, pixels.height, pixels.bytes.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memoryDC);
    return pixels;
}

bool SaveBmp(const Pixels& pixels, const std::string& path)
{
    // Makes just the last directory of the path. A failure is ignored because the directory may
    // exist already; a missing higher level shows up when fopen fails.
    std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);

    BITMAPINFOHEADER header = Header(pixels.width, pixels.height);
    header.biSizeImage = static_cast<DWORD>(pixels.bytes.size());
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;   // "BM"
    // The pixels follow both headers directly: 14 + 40 = 54 bytes.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;

    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                   std::fwrite(pixels.bytes.data(), pixels.bytes.size(), 1, out) == 1;
    // fclose comes first in the condition so that the file is closed after a failed write too. Its
    // result counts because buffered bytes may reach the disk only then.
    return std::fclose(out) == 0 && written;
}

// Right and bottom are exclusive, and the area is cut to the picture. An area wholly outside gives
// 0, which fails the callers' checks.
std::size_t DistinctColours(const Pixels& pixels, const RECT& area)
{
    std::set<COLORREF> colours;
    for (int y = std::max(0, static_cast<int>(area.top)); y < area.bottom && y < pixels.height; ++y)
        for (int x = std::max(0, static_cast<int>(area.left)); x < area.right && x < pixels.width; ++x)
            colours.insert(pixels.At(x, y));
    return colours.size();
}

RECT AreaOf(const PlainParent& form, HWND child)
{
    Placement place = form.PlaceOf(child);
    return {place.x, place.y, place.x + place.width, place.y + place.height};
}

TEST(Screenshot, ControlsOfTheMainWindow)
{
    ASSERT_FALSE(outputPath.empty()) << "usage: controls_screenshot.exe OUTPUT.bmp";
    // Without the variable the check is skipped and the picture is taken at whatever DPI the
    // screen reports.
    if (const char* dpi = std::getenv("PELITRAVION_DPI")) {
        ASSERT_EQ(ScreenDpi(LOGPIXELSY), std::atoi(dpi)) << "the bench's prefix reports another DPI";
    }

    AssignControlIDs();
    ScaleFactorX = 0.0f;   // read from the screen, as the program does
    ScaleFactorY = 0.0f;
    PlainParent form(RoundHalfEven(DesignToPixelsX(kFormDesignWidth)),
                     RoundHalfEven(DesignToPixelsY(kFormDesignHeight)));
    CreateMainWindowControls(form.window());
    SetWindowTextA(AddressBoxHandle, "http://127.0.0.1:8080/");
    form.Show();
    ASSERT_TRUE(PumpUntilPainted(form.window())) << "the form was not painted in time";

    Pixels pixels = CaptureClient(form.window());
    ASSERT_GT(pixels.width, 0);
    // Saved before the colours are counted, so a picture that fails those checks can still be
    // looked at.
    ASSERT_TRUE(SaveBmp(pixels, outputPath)) << outputPath;
    std::printf("%s: %d x %d at %d DPI\n", outputPath.c_str(), pixels.width, pixels.height, ScreenDpi(LOGPIXELSY));

    HWND toolbar = GetDlgItem(form.window(), ID_TOOLBAR);
    RECT toolbarRow = AreaOf(form, toolbar);
    RECT whole = {0, 0, pixels.width, pixels.height};
    // Six coloured icons and their anti-aliased captions.
    EXPECT_GT(DistinctColours(pixels, toolbarRow), 24u);
    // A box showing just its background and one other colour would count 2 and fail.
    EXPECT_GT(DistinctColours(pixels, AreaOf(form, AddressBoxHandle)), 2u) << "the address is drawn";
    EXPECT_GT(DistinctColours(pixels, AreaOf(form, TabControlHandle)), 2u) << "the tabs are drawn";
    EXPECT_GT(DistinctColours(pixels, whole), 32u);

    ScaleFactorX = 0.0f;
    ScaleFactorY = 0.0f;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        outputPath = argv[1];
    return RUN_ALL_TESTS();
}
