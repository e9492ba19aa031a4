#include "engines/devtools/event_routing.h"

#include "engines/devtools/cdp_events.h"
#include "engines/devtools/downloads.h"
#include "engines/devtools/frame_decoder.h"
#include "engines/devtools/history.h"
#include "engines/devtools/popups.h"
#include "engines/devtools/title_limit.h"

using nlohmann::json;

namespace devtools {

namespace {

// How many times slower a flooding page's renderer runs.
constexpr int kFloodSlowDown = 50;

void PostNotesWaitingLocked(View& view)
{
    if (!view.notesPosted) {
        view.notesPosted = true;
        PostMessageW(view.window, kNotesWaiting, 0, 0);
    }
}

// However often a page changes its title, only the newest waits for the
// view's window: nothing piles up, and the browser hears at its own pace.
void PostTitleLocked(View& view, const std::string& title)
{
    view.newestTitle = TitleWithinLimit(title);
    view.documentTitle = view.newestTitle;
    view.documentReported = true;
    view.titleWaiting = true;
    view.titleFromStop = false;
    view.awaitingTitle = false;
    PostNotesWaitingLocked(view);
    // Chromium's history may lag behind the page's address event; by the
    // document's title it has the new entry.
    RefreshHistoryLocked(view);
}

// A page that floods Chromium with titles keeps Chromium's own browser
// process too busy to carry out anything else, for every view: its
// renderer is slowed down until it stops, or a new document comes.
void SlowDownLocked(View& view, bool slow)
{
    if (view.slowedDown == slow)
        return;
    view.slowedDown = slow;
    TheEngine().client.Post("Emulation.setCPUThrottlingRate", {{"rate", slow ? kFloodSlowDown : 1}}, view.session);
}

void PostAddressLocked(View& view, const std::string& address)
{
    view.newestAddress = address;
    view.addressWaiting = true;
    PostNotesWaitingLocked(view);
    RefreshHistoryLocked(view);
}

// The reader leaves the frame to the engine's decoder, then acknowledges
// it: Chromium draws the next one while ours is decoded, and the decoder
// does not wait for the acknowledgement to be written.
void ReceiveFrame(CdpEvent& event)
{
    Engine& engine = TheEngine();
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        View* view = FindViewBySessionLocked(event.session);
        if (view != nullptr)
            LeaveFrameLocked(*view, std::move(event.text));
    }
    engine.client.Post("Page.screencastFrameAck", {{"sessionId", event.number}}, event.session);
}

}  // namespace

void PostNoteLocked(View& view, Note note)
{
    switch (note.kind) {
    case Note::kTitle:
        PostTitleLocked(view, note.text);
        return;
    case Note::kAddress:
        PostAddressLocked(view, note.text);
        return;
    default:
        view.notes.push_back(std::move(note));
        PostNotesWaitingLocked(view);
        return;
    }
}

void ReportTitleAgainLocked(View& view, bool fromStop)
{
    view.loadAsked = false;
    view.awaitingTitle = false;
    if (view.titleWaiting)
        return;
    // A document that never got as far as reporting its own (its script
    // never yields, it is an error page) has the title Chromium gives it.
    view.newestTitle = view.documentReported ? view.documentTitle : view.chromiumTitle;
    view.titleWaiting = true;
    view.titleFromStop = fromStop;
    PostNotesWaitingLocked(view);
}

void ReceiveEvent(json& message)
{
    Engine& engine = TheEngine();
    CdpEvent event = ClassifyMessage(std::move(message));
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
        if (view == nullptr)
            return;
        auto title = event.params.find("title");
        if (title != event.params.end() && title->is_string())
            view->chromiumTitle = TitleWithinLimit(title->get<std::string>());
        if (view->awaitingAddress && !event.text.empty())
            PostAddressLocked(*view, event.text);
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
        PostTitleLocked(*view, event.text);
        break;
    case CdpEvent::kTitleFlood:
        SlowDownLocked(*view, event.text == "1");
        break;
    case CdpEvent::kCursor:
        view->reportedCursor = CursorForCss(event.text);
        view->cursorReported = true;
        PostNotesWaitingLocked(*view);
        break;
    case CdpEvent::kAddress:
        if (!event.target.empty() && event.target != view->target)
            break;
        view->awaitingAddress = false;
        PostAddressLocked(*view, event.errorPage && !view->typedAddress.empty() ? view->typedAddress : event.text);
        if (event.target.empty()) {
            // A new document: it has reported no title yet, and what was
            // typed has had its answer.
            view->documentReported = false;
            view->typedAddress.clear();
            SlowDownLocked(*view, false);
        }
        // A move within the document the user asked for shows no new one.
        if (!event.target.empty() && view->loadAsked) {
            view->loadAsked = false;
            ReportTitleAgainLocked(*view, false);
        }
        break;
    case CdpEvent::kAction:
        PostNoteLocked(*view, Note{Note::kAction, event.text, std::string(), json(), event.number});
        break;
    case CdpEvent::kFileChooser:
        PostNoteLocked(*view, Note{Note::kFileChooser, event.text, std::string(), json(), event.number});
        break;
    case CdpEvent::kLoadStarted:
    case CdpEvent::kLoadStopped:
        if (event.target != view->target)
            break;
        view->loading = event.kind == CdpEvent::kLoadStarted;
        if (event.kind == CdpEvent::kLoadStarted && view->loadAsked) {
            view->loadAsked = false;
            view->awaitingTitle = true;
        }
        // A load the user asked for that ends without a title of its own
        // (it showed no new document) leaves the shown one's.
        if (event.kind == CdpEvent::kLoadStopped) {
            if (view->awaitingTitle)
                ReportTitleAgainLocked(*view, false);
            RefreshHistoryLocked(*view);
        }
        break;
    case CdpEvent::kPageCrashed:
        PostMessageW(view->window, kPageCrashed, 0, 0);
        break;
    case CdpEvent::kDialogOpening:
        view->dialogOpen = true;
        PostNoteLocked(*view, Note{Note::kDialog, std::string(), std::string(), event.params});
        break;
    case CdpEvent::kDialogClosed:
        view->dialogOpen = false;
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
