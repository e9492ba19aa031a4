#include "engines/devtools/page_target.h"

#include "engines/devtools/action_script.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/engine_start.h"
#include "engines/devtools/page_recovery.h"
#include "engines/devtools/popups.h"
#include "engines/devtools/view_notice.h"
#include "engines/devtools/view_window.h"

#include <utility>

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

// A session of our own on target, its events in the same pipe.
void AttachToTarget(const std::string& target, DevToolsClient::AnswerHandler onAnswer)
{
    TheEngine().client.Send("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, std::string(),
                            std::move(onAnswer));
}

// On the reader thread: the view's window takes the page, unless the view
// has gone meanwhile, when the page goes too.
void PageAttached(WebView handle, const std::string& target, bool adopted, const json& answer)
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
    view->madeAdopted = adopted;
    // An adopted popup's page may have loaded before its events reached
    // us: until its own first address comes, the browser's word counts.
    view->awaitingAddress = adopted;
    PostMessageW(view->window, kPageMade, 0, 0);
}

void MakeBlankPage(WebView handle);

// Chromium's start page refused (its renderer ended meanwhile, say) is
// closed, and the view gets a page of its own. Taken, it stays the view's
// start target until the window takes the page.
void StartPageAttached(WebView handle, const std::string& target, const json& answer)
{
    if (!ResultString(answer, "sessionId").empty()) {
        PageAttached(handle, target, false, answer);
        return;
    }
    CloseTarget(target);
    bool viewThere;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        View* view = FindViewLocked(handle);
        viewThere = view != nullptr;
        if (view != nullptr)
            view->startTarget.clear();
    }
    if (viewThere)
        MakeBlankPage(handle);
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
    AttachToTarget(target, [handle, target](const json& attached) { PageAttached(handle, target, false, attached); });
}

// A popup gone already (one that turned into a download closes itself)
// leaves its view blank rather than fetch its address again.
void PopupAttached(WebView handle, const std::string& target, const json& answer)
{
    if (!ResultString(answer, "sessionId").empty()) {
        PageAttached(handle, target, true, answer);
        return;
    }
    CloseTarget(target);
    MakeBlankPage(handle);
}

void MakeBlankPage(WebView handle)
{
    TheEngine().client.Send("Target.createTarget", {{"url", "about:blank"}}, std::string(),
                            [handle](const json& answer) { PageCreated(handle, answer); });
}

// A new view made while a page's popup is on offer takes that popup as its
// page: its address is fetched once, by the rules of the page's own
// navigation, and the browser's load of it that comes next is not carried
// out again.
void MakePage(View& view, bool newView)
{
    view.page = PageStep::kMaking;
    const WebView handle = view.handle;
    OfferedPopup popup;
    if (newView && TakeOfferedPopup(popup)) {
        view.adoptedAddress = popup.address;
        TakeOpenersInput(view, popup);
        const std::string target = popup.target;
        AttachToTarget(target, [handle, target](const json& answer) { PopupAttached(handle, target, answer); });
        return;
    }
    std::string start;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        start.swap(TheEngine().startPage);
        view.startTarget = start;
        view.awaitsChromium = false;
    }
    if (!start.empty()) {
        AttachToTarget(start, [handle, start](const json& answer) { StartPageAttached(handle, start, answer); });
        return;
    }
    MakeBlankPage(handle);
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
    for (const char* binding : {kTitleBindingName, kCursorBindingName, kTitleFloodBindingName, kActionBindingName})
        engine.client.Post("Runtime.addBinding",
                           {{"name", std::string(binding)}, {"executionContextName", std::string(kPageScriptWorld)}},
                           session);
    // An adopted popup's page may have its document already: the scripts run in it now.
    for (const char* script : {kPageScript, kActionScript})
        engine.client.Post("Page.addScriptToEvaluateOnNewDocument",
                           {{"source", std::string(script)},
                            {"worldName", std::string(kPageScriptWorld)},
                            {"runImmediately", view.adopted}},
                           session);
    // A file input's chooser is ours to show, as the Windows Open dialog.
    engine.client.Post("Page.setInterceptFileChooserDialog", {{"enabled", true}}, session);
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

void RequestPage(View& view, bool newView)
{
    view.wantsPage = true;
    if (view.page != PageStep::kNone)
        return;
    bool ready;
    {
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        ready = ChromiumReadyLocked();
        view.awaitsChromium = !ready;
    }
    if (ready)
        MakePage(view, newView);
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
        view.adopted = view.madeAdopted;
        view.madeTarget.clear();
        view.madeSession.clear();
        view.startTarget.clear();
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
    if (view.adopted)
        PrepareAdoptedDocument(view);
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
            view.startTarget.clear();
            view.awaitsChromium = false;
            view.history = NavigationHistory();
            view.dialogOpen = false;
        }
    }
    switch (state) {
    case EngineState::kReady:
        if (view.page == PageStep::kNone && view.wantsPage)
            MakePage(view, false);
        return;
    case EngineState::kGone:
        ForgetUserAction(view);
        view.page = PageStep::kNone;
        view.wantsPage = false;
        view.queued.clear();
        view.casting = false;
        view.loading = false;
        view.shown = Frame();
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
        view.awaitsChromium = false;
        if (ChromiumReadyLocked())
            CloseUnwantedStartPageLocked();
    }
    CloseTarget(view.target);
    CloseTarget(made);
}

}  // namespace devtools
