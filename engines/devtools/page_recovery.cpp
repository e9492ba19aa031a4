#include "engines/devtools/page_recovery.h"

#include "engines/devtools/event_routing.h"
#include "engines/devtools/page_target.h"
#include "engines/devtools/view_notice.h"

#include <algorithm>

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
        view.loading = true;
        SendToPage(view, "Page.navigate", {{"url", action.address}},
                   [handle](const json& answer) { NavigationAnswered(handle, answer); });
        break;
    case UserAction::kReload:
        view.loading = true;
        SendToPage(view, "Page.reload", json::object());
        break;
    case UserAction::kHistory:
        view.loading = true;
        SendToPage(view, "Page.navigateToHistoryEntry", {{"entryId", action.entry}},
                   [handle](const json& answer) { NavigationAnswered(handle, answer); });
        break;
    case UserAction::kStop:
        view.loading = false;
        SendToPage(view, "Page.stopLoading", json::object());
        break;
    default:
        break;
    }
}

// The renderer is asked something only it can answer; the view's timer
// looks for the answer.
void WatchPage(View& view, const UserAction& action)
{
    Engine& engine = TheEngine();
    if (view.page != PageStep::kReady)
        return;
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        // A page showing a dialog waits for the user, not for its script.
        if (view.dialogOpen)
            return;
    }
    const WebView handle = view.handle;
    const long long probe = ++view.probeSent;
    view.watched = action;
    engine.client.Send("Runtime.evaluate", {{"expression", "0"}}, view.session, [handle, probe](const json&) {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        if (View* view = FindViewLocked(handle))
            view->probeAnswered = std::max(view->probeAnswered, probe);
    });
    view.probeWatched = true;
    SetTimer(view.window, kHangCheckTimer, kHangCheckMs, nullptr);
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
            view.awaitingTitle = true;
        }
    }
    if (carried.kind != UserAction::kStop) {
        if (view.notice == ViewNotice::kPageCrashed) {
            view.shown.reset();
            ShowNotice(view, ViewNotice::kNone);
        }
        RequestPage(view);
    }
    SendAction(view, carried);
    WatchPage(view, carried);
}

void OnHangCheck(View& view)
{
    KillTimer(view.window, kHangCheckTimer);
    if (!view.probeWatched)
        return;
    view.probeWatched = false;
    bool answered;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        answered = view.probeAnswered >= view.probeSent || view.dialogOpen;
    }
    if (answered || view.page != PageStep::kReady)
        return;
    Engine& engine = TheEngine();
    if (view.watched.kind == UserAction::kStop) {
        engine.client.Post("Runtime.terminateExecution", json::object(), view.session);
        return;
    }
    view.redoAfterCrash = view.watched;
    engine.client.Post("Page.crash", json::object(), view.session);
}

void OnPageCrashed(View& view)
{
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view.dialogOpen = false;
    }
    view.loading = false;
    if (view.redoAfterCrash.kind != UserAction::kNone) {
        // Ended on purpose: the user's action goes to the new renderer.
        UserAction action = view.redoAfterCrash;
        view.redoAfterCrash = UserAction();
        SendAction(view, action);
        return;
    }
    view.shown.reset();
    ShowNotice(view, ViewNotice::kPageCrashed);
}

}  // namespace devtools
