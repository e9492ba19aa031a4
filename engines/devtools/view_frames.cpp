#include "engines/devtools/view_frames.h"

namespace devtools {

namespace {

// A frame that came while the window was hidden holds its bytes alone.
void DecodeKeptBytes(Frame& frame)
{
    // If decoding fails the image stays null, and PaintFrame then paints white for it.
    if (frame.image || !frame.encoded)
        return;
    auto image = std::make_shared<FrameImage>();
    if (DecodeFrameImage(*frame.encoded, *image))
        frame.image = std::move(image);
}

// A hidden view keeps its last frame's bytes alone, for as long as it is
// hidden: at their size. Decoded in place, a shown frame's bytes sit in the
// memory of the message they came in: a third more for their Base64 text,
// up to twice that again where the message was put together from pieces.
void KeepBytesAtTheirSize(Frame& frame)
{
    if (frame.encoded && frame.encoded->capacity() > frame.encoded->size() + frame.encoded->size() / 8)
        frame.encoded = std::make_shared<const std::string>(*frame.encoded);
}

}  // namespace

bool TakeNewestFrame(View& view)
{
    Frame newest;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        newest = std::move(view.newest);
        view.newest = Frame();
        view.framePosted = false;
    }
    if (!newest.encoded)
        return false;
    if (!view.showingFrames) {
        view.shown.encoded = std::move(newest.encoded);
        view.shown.image.reset();
        KeepBytesAtTheirSize(view.shown);
        return false;
    }
    // Decoded while the window was about to show.
    DecodeKeptBytes(newest);
    if (!newest.image)
        return false;
    view.shown = std::move(newest);
    return true;
}

void PaintFrame(View& view, HDC dc, const RECT& client)
{
    const FrameImage* image = view.shown.image.get();
    if (image == nullptr || image->width == 0) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;   // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Frames come at the window's size; between a resize and the next frame
    // the last one is stretched.
    if (image->width == client.right && image->height == client.bottom) {
        SetDIBitsToDevice(dc, 0, 0, image->width, image->height, 0, 0, 0, image->height, image->bgra.get(), &info,
                          DIB_RGB_COLORS);
    } else {
        // The client area starts at 0,0, so right and bottom are its size. COLORONCOLOR drops
        // surplus rows and columns without blending them.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, image->width, image->height, image->bgra.get(),
                      &info, DIB_RGB_COLORS, SRCCOPY);
    }
}

void HideFrames(View& view)
{
    Frame newest;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view.framesHidden = true;
        newest = std::move(view.newest);
        view.newest = Frame();
    }
    if (newest.encoded)
        view.shown.encoded = std::move(newest.encoded);
    view.shown.image.reset();
    KeepBytesAtTheirSize(view.shown);
    view.showingFrames = false;
}

void ShowFrames(View& view)
{
    if (view.showingFrames)
        return;
    Frame newest;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view.framesHidden = false;
        newest = std::move(view.newest);
        view.newest = Frame();
    }
    view.showingFrames = true;
    if (newest.encoded)
        view.shown = std::move(newest);
    // Does nothing if the frame just taken already has its picture; otherwise it decodes that
    // frame's bytes or those kept since hiding.
    DecodeKeptBytes(view.shown);
    InvalidateRect(view.window, nullptr, FALSE);
}

}  // namespace devtools
