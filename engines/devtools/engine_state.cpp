/*
 * Holds the process's one engine object and finds its views by handle, session or target. The
 * functions ending in Locked take no lock themselves; their callers hold Engine::lock across the
 * lookup and their use of what it found.
 */
#include "engines/devtools/engine_state.h"

namespace devtools {

// Never destroyed: the library's static destructors run after its detach,
// when the reader thread may still have been parked on the engine.
Engine& TheEngine()
{
    static Engine* engine = new Engine;
    return *engine;
}

View* FindView(WebView handle)
{
    // The mutex is not recursive, so a caller already holding it must use FindViewLocked; the lock
    // is released before the pointer is returned.
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> hold(engine.lock);
    return FindViewLocked(handle);
}

View* FindViewLocked(WebView handle)
{
    auto& views = TheEngine().views;
    auto found = views.find(handle);
    return found == views.end() ? nullptr : found->second;
}

void PostToViewsLocked(UINT message)
{
    for (auto& entry : TheEngine().views)
        PostMessageW(entry.second->window, message, 0, 0);
}

View* FindViewBySessionLocked(const std::string& session)
{
    for (auto& entry : TheEngine().views) {
        if (entry.second->session == session)
            return entry.second;
    }
    return nullptr;
}

bool IsOurTargetLocked(const std::string& target)
{
    // A view without a page has empty target fields, which an empty target would match.
    if (target.empty())
        return false;
    for (auto& entry : TheEngine().views) {
        const View& view = *entry.second;
        if (view.target == target || view.madeTarget == target || view.startTarget == target)
            return true;
    }
    return false;
}

void CloseUnwantedStartPageLocked()
{
    Engine& engine = TheEngine();
    if (engine.startPage.empty())
        return;
    for (auto& entry : engine.views) {
        // One view still waiting is enough to keep the page.
        if (entry.second->awaitsChromium)
            return;
    }
    engine.client.Post("Target.closeTarget", {{"targetId", engine.startPage}}, std::string());
    // Once cleared, a later call returns early, so the close is sent once.
    engine.startPage.clear();
}

View* FindViewByTargetLocked(const std::string& target)
{
    for (auto& entry : TheEngine().views) {
        if (!target.empty() && entry.second->target == target)
            return entry.second;
    }
    return nullptr;
}

}  // namespace devtools
