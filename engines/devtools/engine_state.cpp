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
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> hold(engine.lock);
    auto found = engine.views.find(handle);
    return found == engine.views.end() ? nullptr : found->second;
}

View* FindViewBySessionLocked(const std::string& session)
{
    for (auto& entry : TheEngine().views) {
        if (entry.second->session == session)
            return entry.second;
    }
    return nullptr;
}

View* FindViewByTargetLocked(const std::string& target)
{
    for (auto& entry : TheEngine().views) {
        if (entry.second->target == target)
            return entry.second;
    }
    return nullptr;
}

}  // namespace devtools
