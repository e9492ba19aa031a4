#include "engines/devtools/page_recovery.h"

#include "engines/devtools/event_routing.h"
#include "engines/devtools/page_target.h"
#include "engines/devtools/view_notice.h"

using nlohmann::json;

namespace devtools {

namespace {

// On the reader thread: a navigation that shows no new document (an
// address Chromium refuses, a download, a load that was cut short) leaves
// the shown one, whose title the browser hears again.
void NavigationAnswered(WebView handle, const json& answer)
{
    bool failed = answer.contains("error");
    auto result = answer.find("result");
    if (result != answer.end() && result->is_object()) {
        auto errorText = result->find("errorText");
        auto download = result->find("isDownload");
        failed = failed || (errorText != result->end() && errorText->is_string() && !errorText->empty()) ||
                 (download != result->end() && download->is_boolean() && download->get<bool>());
    }
    if (!failed)
        return;
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    if (View* view = FindViewLocked(handle)) {
        view->loading = false;
        ReportTitleAgainLocked(*view, false);
    }
}

void SendAction(View& view, const UserAction& action)
{
    const WebView handle = view.handle;
    switch (action.kind) {
    case UserAction::kNavigate:
        SendToPage(view, "Page.navigate", {{"url", action.address}},
                   [handle](const json& answer) { NavigationAnswered(handle, answer); });
        break;
    case UserAction::kReload:
        SendToPage(view, "Page.reload", json::object());
        break;
    case UserAction::kHistory:
        SendToPage(view, "Page.navigateToHistoryEntry", {{"entryId", action.entry}},
                   [handle](const json& answer) { NavigationAnswered(handle, answer); });
        break;
    case UserAction::kStop:
        SendToPage(view, "Page.stopLoading", json::object());
        break;
    default:
        break;
    }
}

// On the reader thread: which check was answered, by whom.
void Answered(WebView handle, long long probe, bool byRenderer)
{
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    View* view = FindViewLocked(handle);
    if (view == nullptr)
        return;
    if (byRenderer) {
        if (probe > view->probeAnswered) {
            view->probeAnswered = probe;
            PostMessageW(view->window, kPageAnswered, 0, 0);
        }
    } else if (probe > view->browserAnswered) {
        view->browserAnswered = probe;
        view->browserAnsweredAt = GetTickCount();
    }
}

// The renderer is asked something only it can answer, and Chromium itself
// something it answers without the renderer; the view's timer looks for
// the answers.
void WatchPage(View& view, const UserAction& action)
{
    Engine& engine = TheEngine();
    const WebView handle = view.handle;
    const long long probe = ++view.probeSent;
    view.watched = action;
    engine.client.Send("Runtime.evaluate", {{"expression", "0"}}, view.session,
                       [handle, probe](const json&) { Answered(handle, probe, true); });
    engine.client.Send("Browser.getVersion", json::object(), std::string(),
                       [handle, probe](const json&) { Answered(handle, probe, false); });
    view.probeWatched = true;
    SetTimer(view.window, kHangCheckTimer, kHangCheckMs, nullptr);
}

bool WaitsOnADialog(View& view)
{
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    return view.dialogOpen;
}

}  // namespace

void StartUserAction(View& view, const UserAction& action)
{
    Engine& engine = TheEngine();
    UserAction carried = action;
    if (action.kind == UserAction::kReload && view.page == PageStep::kNone) {
        // Chromium ended under the page: the view's last address is loaded
        // into a page of a new Chromium.
        if (view.address.empty()) {
            RequestPage(view);
            return;
        }
        carried.kind = UserAction::kNavigate;
        carried.address = view.address;
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (carried.kind == UserAction::kStop) {
            ReportTitleAgainLocked(view, true);
        } else {
            // Stop's report of the old title is stale once a new load starts.
            if (view.titleWaiting && view.titleFromStop)
                view.titleWaiting = false;
            view.loadAsked = true;
        }
    }
    view.loading = carried.kind != UserAction::kStop;
    const bool crashed = view.notice == ViewNotice::kPageCrashed;
    if (carried.kind != UserAction::kStop && crashed) {
        view.shown = Frame();
        ShowNotice(view, ViewNotice::kNone);
    }
    // A navigation still waiting for the renderer gives way to this action.
    view.watched = UserAction();
    if (carried.kind != UserAction::kStop)
        RequestPage(view);
    // A page on its way, a crashed one and one showing a dialog have no
    // script to wait for.
    const bool ask = view.page == PageStep::kReady && !crashed && !WaitsOnADialog(view);
    if (carried.kind == UserAction::kStop || !ask)
        SendAction(view, carried);
    if (ask)
        WatchPage(view, carried);
}

void OnPageAnswered(View& view)
{
    long long answered;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        answered = view.probeAnswered;
    }
    if (!view.probeWatched || answered < view.probeSent)
        return;
    KillTimer(view.window, kHangCheckTimer);
    view.probeWatched = false;
    UserAction waiting = view.watched;
    view.watched = UserAction();
    if (waiting.kind != UserAction::kStop)
        SendAction(view, waiting);
}

void OnHangCheck(View& view)
{
    KillTimer(view.window, kHangCheckTimer);
    if (!view.probeWatched)
        return;
    bool answered;
    DWORD sinceChromiumAnswered = 0;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        answered = view.probeAnswered >= view.probeSent || view.dialogOpen;
        if (view.browserAnswered >= view.probeSent)
            sinceChromiumAnswered = GetTickCount() - view.browserAnsweredAt;
    }
    if (answered || view.page != PageStep::kReady) {
        // A dialog came up meanwhile, or the page went: the action goes as it is.
        view.probeWatched = false;
        UserAction waiting = view.watched;
        view.watched = UserAction();
        if (waiting.kind != UserAction::kStop)
            SendAction(view, waiting);
        return;
    }
    // The renderer is given as long as Chromium took, and kHangCheckMs more.
    if (sinceChromiumAnswered < kHangCheckMs) {
        SetTimer(view.window, kHangCheckTimer, kHangCheckMs - sinceChromiumAnswered, nullptr);
        return;
    }
    view.probeWatched = false;
    UserAction waiting = view.watched;
    view.watched = UserAction();
    Engine& engine = TheEngine();
    if (waiting.kind == UserAction::kStop) {
        engine.client.Post("Runtime.terminateExecution", json::object(), view.session);
        return;
    }
    view.redoAfterCrash = waiting;
    // Answered only when Chromium refuses (the renderer has ended already):
    // the action goes on as after the end.
    const WebView handle = view.handle;
    engine.client.Send("Page.crash", json::object(), view.session, [handle](const json&) {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        if (View* view = FindViewLocked(handle))
            PostMessageW(view->window, kPageCrashed, 0, 0);
    });
}

void OnPageCrashed(View& view)
{
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view.dialogOpen = false;
    }
    if (view.redoAfterCrash.kind != UserAction::kNone) {
        // Ended on purpose: the user's action goes to the new renderer.
        UserAction action = view.redoAfterCrash;
        view.redoAfterCrash = UserAction();
        SendAction(view, action);
        return;
    }
    // A navigation that waited for this renderer goes to the next one.
    if (view.probeWatched && view.watched.kind != UserAction::kStop) {
        KillTimer(view.window, kHangCheckTimer);
        view.probeWatched = false;
        UserAction waiting = view.watched;
        view.watched = UserAction();
        SendAction(view, waiting);
        return;
    }
    view.loading = false;
    view.shown = Frame();
    ShowNotice(view, ViewNotice::kPageCrashed);
}

void ForgetUserAction(View& view)
{
    KillTimer(view.window, kHangCheckTimer);
    view.probeWatched = false;
    view.watched = UserAction();
    view.redoAfterCrash = UserAction();
}

}  // namespace devtools
