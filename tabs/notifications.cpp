#include "tabs/notifications.h"

#include "engine/wke_binding.h"
#include "engine/wke_text.h"
#include "tabs/captions.h"
#include "tabs/tab_set.h"
#include "ui/support/shared_windows.h"
#include "ui/support/trace.h"
#include "ui/support/window_ops.h"

namespace {

constexpr std::size_t kLongestTitleBytes = 64 * 1024;

// The open tab holding view, or -1 for a view no tab holds, a tab being
// closed, or lists caught between two steps of a close.
std::int32_t OpenTabOf(WebView view)
{
    std::int32_t index = clsWKE.FindWKE(view);
    if (index < 0 || !clsWKE.HoldsTab(index) || clsWKE.Views[index] == 0)
        return -1;
    return index;
}

}  // namespace

void __cdecl HandleWKETitleChange(WebView view, std::uint32_t param, EngineString title)
{
    if (WKEReady == 0)
        return;
    Trace({"HandleWKETitleChange-->", TraceSigned(static_cast<std::int32_t>(view)), TraceUnsigned(param),
           TraceSigned(static_cast<std::int32_t>(title))});
    if (OpenTabOf(view) < 0)
        return;
    // However long a page makes its title, the tab keeps a bounded part:
    // the window caption goes to the display server whole.
    std::string text = CutLocalText(GetWKEString(title), kLongestTitleBytes);
    // Reading the title runs engine code, which may have closed or opened
    // tabs: the tab and the current one are looked for afterwards.
    std::int32_t index = OpenTabOf(view);
    if (index < 0)
        return;
    std::int32_t current = clsWKE.CurrentIndex();
    clsWKE.Titles[index] = text;
    clsWKE.SetTabCaption(index, TabCaptionForTitle(text));
    // The later items moved with this one's new width, and the row may have
    // scrolled; the buttons follow, or each would sit over a neighbour's
    // item and close the wrong tab.
    clsWKE.PlaceCloseButtons();
    if (index == current)
        SetControlText(MainWindowHandle, text.empty() ? DefaultCaption : text);
}

void __cdecl HandleWKEURLChange(WebView view, std::uint32_t)
{
    if (WKEReady == 0)
        return;
    if (OpenTabOf(view) < 0)
        return;
    std::string address = GetWKEURL(view);
    // As for titles: found again once the engine has had its say.
    std::int32_t index = OpenTabOf(view);
    if (index < 0)
        return;
    std::int32_t current = clsWKE.CurrentIndex();
    clsWKE.URLs[index] = address;
    // What the user is typing is theirs until they load it, leave the box
    // or pick a tab: a page changing its address must not overwrite it.
    if (index == current && !EditChangedByUser(AddressBoxHandle))
        SetControlText(AddressBoxHandle, address);
}

WebView __cdecl HandleWKECreateView(WebView view, std::uint32_t, std::uint32_t, EngineString url)
{
    if (WKEReady == 0 || OpenTabOf(view) < 0)
        return 0;
    std::string address = GetWKEString(url);
    // Opening a tab now, from inside the engine calls of another tab being
    // opened, would store this one first and lose track of both.
    if (clsWKE.IsOpeningTab()) {
        clsWKE.DeferNewWindow(view, address);
        return 0;
    }
    clsWKE.AddWKE(kLoadingCaption, address);
    clsWKE.ChangeChildWindow();
    return 0;
}
