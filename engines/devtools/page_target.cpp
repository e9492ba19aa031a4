#include "engines/devtools/page_target.h"

#include "engines/devtools/cdp_events.h"
#include "engines/devtools/engine_start.h"
#include "engines/devtools/page_recovery.h"
#include "engines/devtools/view_notice.h"
#include "engines/devtools/view_window.h"

using nlohmann::json;

namespace devtools {

namespace {

std::string ResultString(const json& answer, const char* name)
{
    auto result = answer.find("result");
    if (result == answer.end() || !result->is_object())
        return std::string();
    auto found = result->find(name);
    return found != result->end() && found->is_string() ? found->get<std::string>() : std::string();
}

void CloseTarget(const std::string& target)
{
    if (!target.empty())
        TheEngine().client.Post("Target.closeTarget", {{"targetId", target}}, std::string());
}

// On the reader thread: the view's window takes the page, unless the view
// has gone meanwhile, when the page goes too.
void PageAttached(WebView handle, const std::string& target, const json& answer)
{
    const std::string session = ResultString(answer, "sessionId");
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> hold(engine.lock);
    View* view = FindViewLocked(handle);
    if (view == nullptr || session.empty()) {
        CloseTarget(target);
        if (view != nullptr)
            PostMessageW(view->window, kPageMade, 0, 0);
        return;
    }
    view->madeTarget = target;
    view->madeSession = session;
    PostMessageW(view->window, kPageMade, 0, 0);
}

void PageCreated(WebView handle, const json& answer)
{
    const std::string target = ResultString(answer, "targetId");
    Engine& engine = TheEngine();
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        View* view = FindViewLocked(handle);
        if (view == nullptr || target.empty()) {
            CloseTarget(target);
            if (view != nullptr)
                PostMessageW(view->window, kPageMade, 0, 0);
            return;
        }
    }
    engine.client.Send("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, std::string(),
                       [handle, target](const json& attached) { PageAttached(handle, target, attached); });
}

void MakePage(View& view)
{
    view.page = PageStep::kMaking;
    const WebView handle = view.handle;
    TheEngine().client.Send("Target.createTarget", {{"url", "about:blank"}}, std::string(),
                            [handle](const json& answer) { PageCreated(handle, answer); });
}

// All of this is in place before the first address the browser loads. A
// navigation is carried out by Chromium itself while these go on to the
// page's renderer, so the loads wait for their answer: the last one's
// comes once the renderer has taken them all.
void PreparePage(View& view)
{
    Engine& engine = TheEngine();
    const std::string& session = view.session;
    engine.client.Post("Page.enable", json::object(), session);
    // Binding calls are reported only with the Runtime domain on.
    engine.client.Post("Runtime.enable", json::object(), session);
    // The script and its bindings live in a world of their own in each
    // document: the page's scripts, and those of its frames, cannot reach
    // them to report a title or a cursor of their choosing.
    for (const char* binding : {kTitleBindingName, kCursorBindingName, kTitleFloodBindingName})
        engine.client.Post("Runtime.addBinding",
                           {{"name", std::string(binding)}, {"executionContextName", std::string(kPageScriptWorld)}},
                           session);
    engine.client.Post("Page.addScriptToEvaluateOnNewDocument",
                       {{"source", std::string(kPageScript)}, {"worldName", std::string(kPageScriptWorld)}}, session);
    engine.client.Post("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, session);
    RECT client = {};
    GetClientRect(view.window, &client);
    const WebView handle = view.handle;
    engine.client.Send("Emulation.setDeviceMetricsOverride", DeviceMetricsFor(view, client.right, client.bottom),
                       session, [handle](const json&) {
                           std::lock_guard<std::mutex> hold(TheEngine().lock);
                           if (View* view = FindViewLocked(handle))
                               PostMessageW(view->window, kPagePrepared, 0, 0);
                       });
}

}  // namespace

void RequestPage(View& view)
{
    view.wantsPage = true;
    if (view.page != PageStep::kNone)
        return;
    bool ready;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        ready = ChromiumReadyLocked();
    }
    if (ready)
        MakePage(view);
    else
        StartChromium();
}

void SendToPage(View& view, const std::string& method, const json& params, DevToolsClient::AnswerHandler onAnswer)
{
    if (view.page != PageStep::kReady) {
        view.queued.push_back({method, params, std::move(onAnswer)});
        return;
    }
    TheEngine().client.Send(method, params, view.session, std::move(onAnswer));
}

void OnPageMade(View& view)
{
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        view.target.swap(view.madeTarget);
        view.session.swap(view.madeSession);
        view.madeTarget.clear();
        view.madeSession.clear();
    }
    if (view.session.empty()) {
        // Chromium refused a page: the view stays empty until asked again.
        view.page = PageStep::kNone;
        view.queued.clear();
        return;
    }
    view.page = PageStep::kPreparing;
    if (view.notice == ViewNotice::kEngineGone || view.notice == ViewNotice::kEngineUnavailable)
        ShowNotice(view, ViewNotice::kNone);
    PreparePage(view);
}

void OnPagePrepared(View& view)
{
    if (view.page != PageStep::kPreparing)
        return;
    view.page = PageStep::kReady;
    if (IsWindowVisible(view.window))
        BecameVisible(view);
    std::vector<PageCommand> queued;
    queued.swap(view.queued);
    for (PageCommand& command : queued)
        TheEngine().client.Send(command.method, command.params, view.session, std::move(command.onAnswer));
}

void OnEngineChanged(View& view)
{
    Engine& engine = TheEngine();
    EngineState state;
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        state = engine.state;
        if (state == EngineState::kGone && view.page != PageStep::kNone) {
            // The page went with Chromium; what it showed is no longer there.
            view.target.clear();
            view.session.clear();
            view.history = NavigationHistory();
            view.dialogOpen = false;
        }
    }
    switch (state) {
    case EngineState::kReady:
        if (view.page == PageStep::kNone && view.wantsPage)
            MakePage(view);
        return;
    case EngineState::kGone:
        ForgetUserAction(view);
        view.page = PageStep::kNone;
        view.wantsPage = false;
        view.queued.clear();
        view.casting = false;
        view.loading = false;
        view.shown.reset();
        ShowNotice(view, ViewNotice::kEngineGone);
        return;
    case EngineState::kUnavailable:
        if (view.page == PageStep::kReady)
            return;
        view.page = PageStep::kNone;
        view.loading = false;
        ShowNotice(view, ViewNotice::kEngineUnavailable);
        return;
    default:
        return;
    }
}

void ClosePage(View& view)
{
    std::string made;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        made = view.madeTarget;
    }
    CloseTarget(view.target);
    CloseTarget(made);
}

}  // namespace devtools
