/*
 * Answers from a kept list of entry ids whether a view can step through its history, and starts
 * the step. A refresh asks Chromium for the list, and the answer replaces the view's copy when it
 * arrives. That copy is read and replaced under Engine::lock.
 */
#include "engines/devtools/history.h"

#include "engines/devtools/page_recovery.h"
#include "engines/devtools/page_target.h"

using nlohmann::json;

namespace devtools {

namespace {

// The id of the entry step places away from the current one, or 0.
int HistoryEntryId(View& view, int step)
{
    // The lock is taken here and is not recursive, so callers must not hold it already.
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    const NavigationHistory& history = view.history;
    // With three entries and current at 2, step -1 finds index 1, while +1 gives 3, past the end,
    // and so 0.
    const long long index = static_cast<long long>(history.current) + step;
    if (history.current < 0 || index < 0 || index >= static_cast<long long>(history.entries.size()))
        return 0;
    return history.entries[static_cast<std::size_t>(index)];
}

}  // namespace

NavigationHistory HistoryFromAnswer(const json& answer)
{
    NavigationHistory history;
    auto result = answer.find("result");
    if (result == answer.end() || !result->is_object())
        return history;
    auto current = result->find("currentIndex");
    auto entries = result->find("entries");
    if (current == result->end() || !current->is_number_integer() || entries == result->end() ||
        !entries->is_array())
        return history;
    for (const json& entry : *entries) {
        auto id = entry.is_object() ? entry.find("id") : entry.end();
        // One bad id discards the whole list: skipping it would shift the places currentIndex
        // counts by. Zero is refused because HistoryEntryId uses it for no entry.
        if (!entry.is_object() || id == entry.end() || !id->is_number_integer() || id->get<long long>() <= 0 ||
            id->get<long long>() > 0x7FFFFFFF)
            return NavigationHistory();
        history.entries.push_back(static_cast<int>(id->get<long long>()));
    }
    const long long index = current->get<long long>();
    if (index < 0 || index >= static_cast<long long>(history.entries.size()))
        return NavigationHistory();
    history.current = static_cast<int>(index);
    return history;
}

void RefreshHistoryLocked(View& view)
{
    // The answer comes later, when the view may be gone, so the callback keeps the handle and
    // looks the view up again under the lock.
    const WebView handle = view.handle;
    TheEngine().client.Send("Page.getNavigationHistory", json::object(), view.session, [handle](const json& answer) {
        NavigationHistory history = HistoryFromAnswer(answer);
        std::lock_guard<std::mutex> hold(TheEngine().lock);
        if (View* view = FindViewLocked(handle))
            view->history = std::move(history);
    });
}

bool HasHistoryEntry(View& view, int step)
{
    return HistoryEntryId(view, step) != 0;
}

void GoToHistoryEntry(View& view, int step)
{
    const int entry = HistoryEntryId(view, step);
    if (entry == 0)
        return;
    // The lock has been released since the lookup, so the action carries the entry's id, which
    // still names the same entry if positions have shifted.
    UserAction action;
    action.kind = UserAction::kHistory;
    action.entry = entry;
    StartUserAction(view, action);
}

}  // namespace devtools
