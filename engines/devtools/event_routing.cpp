#include "engines/devtools/event_routing.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/engine_state.h"

using nlohmann::json;

namespace devtools {

namespace {

void PostNotesWaitingLocked(View& view)
{
    if (!view.notesPosted) {
        view.notesPosted = true;
        PostMessageW(view.window, kNotesWaiting, 0, 0);
    }
}

void PostNoteLocked(View& view, Note::Kind kind, const std::string& text, long long number = 0)
{
    view.notes.push_back({kind, text, number});
    PostNotesWaitingLocked(view);
}

void ReceiveFrame(const CdpEvent& event)
{
    Engine& engine = TheEngine();
    // Acknowledged first, so Chromium draws the next frame while we decode.
    engine.client.Post("Page.screencastFrameAck", {{"sessionId", event.number}}, event.session);
    std::string encoded;
    auto image = std::make_shared<FrameImage>();
    if (!Base64Decode(event.text, encoded) || !DecodeFrameImage(encoded, *image))
        return;
    std::lock_guard<std::mutex> hold(engine.lock);
    View* view = FindViewBySessionLocked(event.session);
    if (view == nullptr)
        return;
    view->newest = std::move(image);   // the newest frame wins
    if (!view->framePosted) {
        view->framePosted = true;
        PostMessageW(view->window, kFrameWaiting, 0, 0);
    }
}

}  // namespace

void ReceiveEvent(const json& message)
{
    Engine& engine = TheEngine();
    CdpEvent event = ClassifyMessage(message);
    switch (event.kind) {
    case CdpEvent::kScreencastFrame:
        ReceiveFrame(event);
        return;
    case CdpEvent::kPageCreated: {
        // A page one of ours opened: the browser shows the address in a
        // view of its own, so Chromium's popup goes at once.
        bool ours;
        {
            std::lock_guard<std::mutex> hold(engine.lock);
            ours = !event.opener.empty() && IsOurTargetLocked(event.opener);
        }
        if (ours)
            engine.client.Post("Target.closeTarget", {{"targetId", event.target}}, std::string());
        return;
    }
    default:
        break;
    }

    std::lock_guard<std::mutex> hold(engine.lock);
    View* view = FindViewBySessionLocked(event.session);
    if (view == nullptr)
        return;
    switch (event.kind) {
    case CdpEvent::kTitle:
        PostNoteLocked(*view, Note::kTitle, event.text);
        break;
    case CdpEvent::kCursor:
        view->reportedCursor = CursorForCss(event.text);
        view->cursorReported = true;
        PostNotesWaitingLocked(*view);
        break;
    case CdpEvent::kAddress:
        if (!event.target.empty() && event.target != view->target)
            break;
        if (event.errorPage && !view->typedAddress.empty())
            PostNoteLocked(*view, Note::kAddress, view->typedAddress);
        else
            PostNoteLocked(*view, Note::kAddress, event.text);
        // A new document: what was typed has had its answer.
        if (event.target.empty())
            view->typedAddress.clear();
        break;
    case CdpEvent::kAction:
        PostNoteLocked(*view, Note::kAction, event.text, event.number);
        break;
    case CdpEvent::kFileChooser:
        PostNoteLocked(*view, Note::kFileChooser, event.text, event.number);
        break;
    case CdpEvent::kLoadStarted:
    case CdpEvent::kLoadStopped:
        if (event.target == view->target)
            view->loading = event.kind == CdpEvent::kLoadStarted;
        break;
    case CdpEvent::kWindowRequested:
        PostNoteLocked(*view, Note::kNewWindow, event.text);
        break;
    default:
        break;
    }
}

}  // namespace devtools
