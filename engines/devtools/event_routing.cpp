#include "engines/devtools/event_routing.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/downloads.h"
#include "engines/devtools/engine_state.h"
#include "engines/devtools/popups.h"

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

void PostNoteLocked(View& view, Note note)
{
    view.notes.push_back(std::move(note));
    PostNotesWaitingLocked(view);
}

void ReceiveEvent(const json& message)
{
    Engine& engine = TheEngine();
    CdpEvent event = ClassifyMessage(message);
    switch (event.kind) {
    case CdpEvent::kScreencastFrame:
        ReceiveFrame(event);
        return;
    case CdpEvent::kPageCreated:
        ReceivePageTarget(event.target, event.opener);
        return;
    case CdpEvent::kTargetGone:
        ForgetPageTarget(event.target);
        return;
    case CdpEvent::kTargetChanged: {
        std::lock_guard<std::mutex> hold(engine.lock);
        View* view = FindViewByTargetLocked(event.target);
        if (view != nullptr && view->awaitingAddress && !event.text.empty())
            PostNoteLocked(*view, Note{Note::kAddress, event.text, std::string(), json()});
        return;
    }
    case CdpEvent::kDownloadBegins:
    case CdpEvent::kDownloadEnded:
        ReceiveDownloadEvent(event);
        return;
    default:
        break;
    }

    std::lock_guard<std::mutex> hold(engine.lock);
    View* view = FindViewBySessionLocked(event.session);
    if (view == nullptr)
        return;
    switch (event.kind) {
    case CdpEvent::kTitle:
        PostNoteLocked(*view, Note{Note::kTitle, event.text, std::string(), json()});
        break;
    case CdpEvent::kCursor:
        view->reportedCursor = CursorForCss(event.text);
        view->cursorReported = true;
        PostNotesWaitingLocked(*view);
        break;
    case CdpEvent::kAddress:
        if (event.target.empty() || event.target == view->target) {
            view->awaitingAddress = false;
            PostNoteLocked(*view, Note{Note::kAddress, event.text, std::string(), json()});
        }
        break;
    case CdpEvent::kLoadStarted:
    case CdpEvent::kLoadStopped:
        if (event.target == view->target)
            view->loading = event.kind == CdpEvent::kLoadStarted;
        break;
    case CdpEvent::kDialogOpening:
        PostNoteLocked(*view, Note{Note::kDialog, std::string(), std::string(), event.params});
        break;
    case CdpEvent::kDialogClosed:
        PostNoteLocked(*view, Note{Note::kDialogClosed, std::string(), std::string(), json()});
        break;
    case CdpEvent::kWindowRequested:
        // Refused popups are requested too: only a page target tells.
        NoteWindowRequestedLocked(*view, event.text);
        break;
    default:
        break;
    }
}

}  // namespace devtools
