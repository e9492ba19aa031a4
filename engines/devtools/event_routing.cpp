#include "engines/devtools/event_routing.h"

#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/history.h"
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

void PostNoteLocked(View& view, Note::Kind kind, const std::string& text)
{
    view.notes.push_back({kind, text});
    PostNotesWaitingLocked(view);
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
    case CdpEvent::kPageInfo: {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (View* view = FindViewByTargetLocked(event.target))
            view->chromiumTitle = TitleWithinLimit(event.text);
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
        PostAddressLocked(*view, event.text);
        if (event.target.empty()) {
            // A new document: it has reported no title yet.
            view->documentReported = false;
            SlowDownLocked(*view, false);
        }
        // A move within the document the user asked for shows no new one.
        if (!event.target.empty() && view->loadAsked) {
            view->loadAsked = false;
            ReportTitleAgainLocked(*view, false);
        }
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
    case CdpEvent::kDialogClosed:
        view->dialogOpen = event.kind == CdpEvent::kDialogOpening;
        break;
    case CdpEvent::kWindowRequested:
        PostNoteLocked(*view, Note::kNewWindow, event.text);
        break;
    default:
        break;
    }
}

}  // namespace devtools
