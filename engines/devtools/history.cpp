#include "engines/devtools/history.h"

using nlohmann::json;

namespace devtools {

namespace {

json HistoryOf(const View& view)
{
    return TheEngine().client.Call("Page.getNavigationHistory", json::object(), view.session, kCommandDeadlineMs);
}

// The history entry step places away from the current one, or null.
json HistoryEntry(const View& view, int step)
{
    json history = HistoryOf(view);
    if (!history.is_object() || !history["currentIndex"].is_number_integer() || !history["entries"].is_array())
        return json();
    const int index = history["currentIndex"].get<int>() + step;
    if (index < 0 || index >= static_cast<int>(history["entries"].size()))
        return json();
    return history["entries"][index];
}

}  // namespace

bool HasHistoryEntry(const View& view, int step)
{
    return HistoryEntry(view, step).is_object();
}

void GoToHistoryEntry(View& view, int step)
{
    json entry = HistoryEntry(view, step);
    if (entry.is_object() && entry["id"].is_number_integer()) {
        view.loading = true;
        TheEngine().client.Post("Page.navigateToHistoryEntry", {{"entryId", entry["id"]}}, view.session);
    }
}

// Chromium opens a blank page of its own at start; no view shows it, and its
// renderer would hold some 40 MB for the browser's whole run.
void CloseStartPage(Engine& engine)
{
    json targets = engine.client.Call("Target.getTargets", json::object(), std::string(), kCommandDeadlineMs);
    if (!targets.is_object() || !targets["targetInfos"].is_array())
        return;
    for (const json& target : targets["targetInfos"]) {
        if (target.is_object() && target.contains("type") && target["type"] == "page" &&
            target.contains("targetId") && target["targetId"].is_string())
            engine.client.Post("Target.closeTarget", {{"targetId", target["targetId"]}}, std::string());
    }
}

}  // namespace devtools
