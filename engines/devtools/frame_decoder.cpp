#include "engines/devtools/frame_decoder.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/frame_bands.h"
#include "engines/devtools/frame_memory.h"

namespace devtools {

namespace {

constexpr DWORD kDecoderEndMs = 2000;
// The memory kept for frames goes once none has come for this long.
constexpr DWORD kKeptMemoryMs = 1000;

bool Stopping(Engine& engine)
{
    return WaitForSingleObject(engine.decoderStop, 0) != WAIT_TIMEOUT;
}

// With Engine::lock held: the next view after the one decoded last that has
// a frame pending, so that a view with frames coming fast holds up no other.
View* NextPendingLocked(Engine& engine, WebView after)
{
    for (auto entry = engine.views.upper_bound(after); entry != engine.views.end(); ++entry) {
        if (entry->second->framePending)
            return entry->second;
    }
    for (auto& entry : engine.views) {
        if (entry.first > after)
            break;
        if (entry.second->framePending)
            return entry.second;
    }
    return nullptr;
}

void DecodePendingFrames(Engine& engine, WebView& last)
{
    while (!Stopping(engine)) {
        std::string text;
        bool hidden;
        {
            std::lock_guard<std::mutex> hold(engine.lock);
            View* view = NextPendingLocked(engine, last);
            if (view == nullptr)
                return;
            last = view->handle;
            text.swap(view->pendingFrame);
            view->framePending = false;
            hidden = view->framesHidden;
        }
        Frame frame = DecodeFrame(std::move(text), !hidden);
        if (!frame.encoded)
            continue;
        std::lock_guard<std::mutex> hold(engine.lock);
        // The view may have been closed, or hidden, meanwhile.
        View* view = FindViewLocked(last);
        if (view == nullptr)
            continue;
        if (view->framesHidden)
            frame.image.reset();
        view->newest = std::move(frame);
        if (!view->framePosted) {
            view->framePosted = true;
            PostMessageW(view->window, kFrameWaiting, 0, 0);
        }
    }
}

// The library may be on its way out when the decoder is stopped: it parks
// inside the system, never to return into our code.
DWORD WINAPI DecoderMain(void*)
{
    Engine& engine = TheEngine();
    WebView last = 0;
    // Memory a frame freed on another thread (the window's, when a newer
    // frame replaces it or its view closes) is counted from then on too.
    HANDLE waits[3] = {engine.decoderStop, engine.decoderWake, FrameMemoryKeptEvent()};
    const DWORD count = waits[2] != nullptr ? 3 : 2;
    for (;;) {
        const DWORD timeout = KeptFrameBytes() != 0 ? kKeptMemoryMs : INFINITE;
        const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, timeout);
        if (woken == WAIT_TIMEOUT)
            ReleaseKeptFrameBlocks();
        else if (woken == WAIT_OBJECT_0 + 1)
            DecodePendingFrames(engine, last);
        else if (woken != WAIT_OBJECT_0 + 2)
            break;
    }
    SignalObjectAndWait(engine.decoderDone, engine.decoderPark, INFINITE, FALSE);
    return 0;
}

void CloseEvent(HANDLE& event)
{
    if (event != nullptr)
        CloseHandle(event);
    event = nullptr;
}

}  // namespace

void StartFrameDecoder()
{
    Engine& engine = TheEngine();
    if (engine.decoder != nullptr)
        return;
    engine.decoderWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    engine.decoderStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    engine.decoderDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    engine.decoderPark = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (engine.decoderWake && engine.decoderStop && engine.decoderDone && engine.decoderPark)
        engine.decoder = CreateThread(nullptr, 0, DecoderMain, nullptr, 0, nullptr);
}

void LeaveFrameLocked(View& view, std::string text)
{
    view.pendingFrame = std::move(text);
    view.framePending = true;
    if (TheEngine().decoderWake != nullptr)
        SetEvent(TheEngine().decoderWake);
}

Frame DecodeFrame(std::string text, bool withImage)
{
    Frame frame;
    if (!Base64DecodeInPlace(text))
        return frame;
    // The bytes alone are kept for as long as the view stays hidden: at
    // their size, not in the memory of the message they came in, which
    // may be twice as big.
    if (!withImage)
        text.shrink_to_fit();
    auto encoded = std::make_shared<std::string>(std::move(text));
    if (withImage) {
        auto image = std::make_shared<FrameImage>();
        if (!DecodeFrameImage(*encoded, *image))
            return frame;
        frame.image = std::move(image);
    }
    frame.encoded = std::move(encoded);
    return frame;
}

void EndFrameDecoder()
{
    Engine& engine = TheEngine();
    if (engine.decoder != nullptr) {
        // A parked decoder holds no lock; one still decoding after the
        // deadline is ended all the same, the library is going.
        SetEvent(engine.decoderStop);
        WaitForSingleObject(engine.decoderDone, kDecoderEndMs);
        TerminateThread(engine.decoder, 0);
        WaitForSingleObject(engine.decoder, 1000);
        CloseHandle(engine.decoder);
        engine.decoder = nullptr;
    }
    EndBandHelpers();
    for (HANDLE* event : {&engine.decoderWake, &engine.decoderStop, &engine.decoderDone, &engine.decoderPark})
        CloseEvent(*event);
}

}  // namespace devtools
