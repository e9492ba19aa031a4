/*
 * Takes JSON reports of user actions from the page, checks those that open something against
 * recent input, and shows the menu, list, calendar or dialog asked for. TakePageAction sorts
 * reports by kind; what needs a window is stored in the View with a waiting flag, and Ask posts
 * kAskWaiting. ShowWhatWaits then shows what is flagged, one after another. The view can go while
 * a window is up, so its handle is looked up again before the view is used or the answer is posted
 * to the page.
 */
#include "engines/devtools/page_actions.h"

#include "engines/devtools/action_script.h"
#include "engines/devtools/clipboard.h"
#include "engines/devtools/clipboard_text.h"
#include "engines/devtools/color_chooser.h"
#include "engines/devtools/context_menu.h"
#include "engines/devtools/css_color.h"
#include "engines/devtools/date_chooser.h"
#include "engines/devtools/edit_commands.h"
#include "engines/devtools/event_routing.h"
#include "engines/devtools/file_chooser.h"
#include "engines/devtools/history.h"
#include "engines/devtools/modal_dialogs.h"
#include "engines/devtools/page_tooltip.h"
#include "engines/devtools/select_popup.h"
#include "engines/devtools/user_activation.h"
#include "engines/devtools/view_input.h"

#include <cmath>

using nlohmann::json;

namespace devtools {

namespace {

// A missing field or one of another type reads as empty here, and as false or zero in the two
// readers below, so an odd report raises no type error.
std::string TextField(const json& object, const char* name)
{
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool TruthField(const json& object, const char* name)
{
    auto found = object.find(name);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

double NumberField(const json& object, const char* name)
{
    auto found = object.find(name);
    return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

// The user's last press was of button (and with Ctrl, when asked) just now;
// a press is taken for one report only.
bool TakePress(View& view, int button, bool needsControl = false)
{
    UserPress& press = view.lastPress;
    if (press.button != button || (needsControl && !press.control) || !WithinLast(press.tick, kUserActionMs))
        return false;
    // No caller asks for button -1, so a second report of the same press fails the test above even
    // while the press is still recent.
    press.button = -1;
    return true;
}

void Ask(View& view)
{
    // Posted, not called, so the handling of the report returns before a menu or dialog starts its
    // own loop.
    PostMessageW(view.window, kAskWaiting, 0, 0);
}

void TakeMenu(View& view, const json& action)
{
    if (!TakePress(view, 1))
        return;
    PageContext& menu = view.menu;
    // Starts from an empty context so that nothing of an earlier menu remains; history and
    // clipboard state are filled in by ShowMenu.
    menu = PageContext();
    menu.link = TextField(action, "link");
    menu.image = TextField(action, "image");
    menu.editable = TruthField(action, "editable");
    menu.password = TruthField(action, "password");
    menu.selected = TruthField(action, "selected");
    view.menuWaiting = true;
    Ask(view);
}

void TakeNewTab(View& view, const json& action)
{
    const std::string address = TextField(action, "url");
    if (address.empty() || !OpensInNewTab(address))
        return;
    // Button 2, or button 0 with Ctrl. The address has been checked by now, so a refused one
    // leaves the press for another report.
    if (TakePress(view, 2) || TakePress(view, 0, true))
        AskForNewView(view, address);
}

void TakeList(View& view, const json& action, long long context)
{
    auto options = action.find("options");
    if (options == action.end() || !options->is_array() || options->empty())
        return;
    // A press of the left button, or a key (Alt+Down, F4, Space), opened it.
    if (!TakePress(view, 0) && !WithinLast(view.lastInputTick, kUserActionMs))
        return;
    // Moves the input's tick back by the whole span it was tested with, so the same key is not
    // counted again. This also runs when the press matched, so a click uses up both records.
    view.lastInputTick -= kUserActionMs;
    view.list = action;
    // Script contexts are distinct, and the choice must be sent to the one that reported the list.
    view.listContext = context;
    view.listWaiting = true;
    Ask(view);
}

// Where the input method's windows go from now on, in the window's pixels.
void TakeCaret(View& view, const json& caret)
{
    // A scale that is not positive counts as 1. At a scale of 1.5, a left of 10.4 becomes 15.6 and
    // rounds to 16.
    const double scale = view.scale > 0 ? view.scale : 1.0;
    auto pixels = [&](const char* name) { return static_cast<LONG>(std::lround(NumberField(caret, name) * scale)); };
    const LONG left = pixels("left");
    // One pixel wide: the report's left edge gives both sides.
    view.caret = {left, pixels("top"), left + 1, pixels("bottom")};
    view.caretKnown = true;
    PlaceInputMethodWindows(view);
}

void TakeColor(View& view, const json& action, long long context)
{
    if (!TakePress(view, 0) && !WithinLast(view.lastInputTick, kUserActionMs))
        return;
    view.lastInputTick -= kUserActionMs;
    // Kept as the page's text; ShowColorDialog parses it when the dialog is about to open.
    view.colorValue = TextField(action, "value");
    view.colorContext = context;
    view.colorWaiting = true;
    Ask(view);
}

void TakeDate(View& view, const json& action, long long context)
{
    if (!TakePress(view, 0) && !WithinLast(view.lastInputTick, kUserActionMs))
        return;
    view.lastInputTick -= kUserActionMs;
    view.date = action;
    view.dateContext = context;
    view.dateWaiting = true;
    Ask(view);
}

void ShowMenu(View& view)
{
    view.menuWaiting = false;
    // A copy, so a report that arrives while the menu is up can replace view.menu without changing
    // the menu shown.
    PageContext context = view.menu;
    // Asked now and not when the report came, so the menu matches the history and clipboard at the
    // moment it opens.
    context.canGoBack = HasHistoryEntry(view, -1);
    context.canGoForward = HasHistoryEntry(view, +1);
    context.clipboardHasText = ClipboardHasText();
    ShowContextMenu(view, context);
}

// The element's box in the page's CSS pixels, on the screen.
RECT ScreenBoxOf(View& view, const json& list)
{
    const double scale = view.scale > 0 ? view.scale : 1.0;
    auto pixels = [&](const char* name) { return static_cast<LONG>(std::lround(NumberField(list, name) * scale)); };
    POINT topLeft = {pixels("left"), pixels("top")};
    POINT bottomRight = {pixels("right"), pixels("bottom")};
    // The corners are scaled to client pixels first; ClientToScreen then moves each by the
    // window's place on the screen.
    ClientToScreen(view.window, &topLeft);
    ClientToScreen(view.window, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void ShowList(View& view)
{
    view.listWaiting = false;
    // Moved out before the list's loop runs, so a new report can fill view.list without touching
    // the options in use here.
    const json list = std::move(view.list);
    view.list = json();
    const long long context = view.listContext;
    std::vector<ListOption> options;
    // Each entry gets a row, a non-object an empty disabled one, because the row's position is the
    // index sent back. Leaving out entry 1 would turn a choice of entry 2 into 1.
    for (const json& option : list["options"]) {
        if (option.is_object())
            options.push_back({Utf16FromUtf8(TextField(option, "label")), TruthField(option, "disabled")});
        else
            options.push_back({std::u16string(), true});
    }
    const auto selected = static_cast<int>(NumberField(list, "selected"));
    const WebView handle = view.handle;
    int chosen;
    {
        // The block ends the scope before the checks below, so focus is returned and held notes
        // are posted even when nothing was chosen.
        ModalScope modal(view);
        chosen = ChooseFromDropDown(view.window, ScreenBoxOf(view, list), options, selected);
    }
    // A negative index means no choice. The view is only compared by address here, which does not
    // read it, since it may have been destroyed during the loop.
    if (chosen < 0 || FindView(handle) != &view)
        return;
    TheEngine().client.Post("Runtime.evaluate",
                            {{"expression", std::string(kChooseOptionCall) + "(" + std::to_string(chosen) + ")"},
                             {"contextId", context}},
                            view.session);
}

void ShowColorDialog(View& view)
{
    view.colorWaiting = false;
    // Stays the starting colour if ColorFromFieldValue sets none.
    std::uint32_t initial = 0;
    ColorFromFieldValue(view.colorValue, initial);
    const long long context = view.colorContext;
    const WebView handle = view.handle;
    COLORREF chosen = 0;
    bool taken;
    {
        ModalScope modal(view);
        taken = ChooseFieldColor(DialogOwner(view), initial, chosen);
    }
    if (!taken || FindView(handle) != &view)
        return;
    const std::string value = FieldValueOfColor(chosen);
    TheEngine().client.Post("Runtime.evaluate",
                            {{"expression", std::string(kChooseColorCall) + "('" + value + "')"}, {"contextId", context}},
                            view.session);
}

void ShowDateCalendar(View& view)
{
    view.dateWaiting = false;
    // Taken out with its context before the calendar's loop, as in ShowList, so a later report
    // cannot change the field being answered.
    const json field = std::move(view.date);
    view.date = json();
    const long long context = view.dateContext;
    DateChoice choice;
    // The flags record which of the three texts parsed as dates, so an absent limit can be told
    // from a real one.
    choice.hasValue = ParseFieldDate(TextField(field, "value"), choice.value);
    choice.hasFirst = ParseFieldDate(TextField(field, "min"), choice.first);
    choice.hasLast = ParseFieldDate(TextField(field, "max"), choice.last);
    const WebView handle = view.handle;
    FieldDate chosen;
    bool taken;
    {
        ModalScope modal(view);
        taken = ChooseFieldDate(view.window, ScreenBoxOf(view, field), choice, chosen);
    }
    if (!taken || FindView(handle) != &view)
        return;
    TheEngine().client.Post("Runtime.evaluate",
                            {{"expression", std::string(kChooseDateCall) + "('" + FieldDateText(chosen) + "')"},
                             {"contextId", context}},
                            view.session);
}

void ShowFileDialog(View& view)
{
    // Cleared first, so TakeFileChooser accepts a new request while this dialog is open; if the
    // dialog is still up when that request's message arrives, ShowWhatWaits drops it.
    view.filesWaiting = false;
    const long long node = view.filesNode;
    const WebView handle = view.handle;
    const bool multiple = view.filesMultiple;
    std::vector<std::string> files;
    {
        // Owned by the browser's window, which it disables while it is open.
        ModalScope modal(view);
        files = ChooseFilesToUpload(DialogOwner(view), multiple);
    }
    // An empty list is a cancelled dialog, and the input's files are left as they are.
    if (files.empty() || FindView(handle) != &view)
        return;
    TheEngine().client.Post("DOM.setFileInputFiles", {{"files", files}, {"backendNodeId", node}}, view.session);
}

}  // namespace

void TakePageAction(View& view, const std::string& payload, long long context)
{
    // The false turns off exceptions: a payload that is not JSON gives a discarded value, which
    // the object test then refuses.
    const json action = json::parse(payload, nullptr, false);
    if (!action.is_object())
        return;
    const std::string kind = TextField(action, "kind");
    // Copy, tooltip, caret and new tab are handed on from here at once; the other kinds only raise
    // a flag for ShowWhatWaits. An unknown kind does nothing.
    if (kind == "copy")
        TakeCopiedText(view, TextField(action, "text"));
    else if (kind == "menu")
        TakeMenu(view, action);
    else if (kind == "newTab")
        TakeNewTab(view, action);
    else if (kind == "select")
        TakeList(view, action, context);
    else if (kind == "tooltip")
        ShowPageTooltip(view, TextField(action, "text"));
    else if (kind == "caret")
        TakeCaret(view, action);
    else if (kind == "color")
        TakeColor(view, action, context);
    else if (kind == "date")
        TakeDate(view, action, context);
}

void TakeFileChooser(View& view, const std::string& mode, long long node)
{
    // One dialog at a time, and only for the user's own click or key.
    if (view.filesWaiting || !WithinLast(view.lastInputTick, kUserActivationMs))
        return;
    view.lastInputTick -= kUserActivationMs;
    view.filesWaiting = true;
    // Any other mode gives a dialog for a single file.
    view.filesMultiple = mode == "selectMultiple";
    view.filesNode = node;
    Ask(view);
}

void AskForNewView(View& view, const std::string& address)
{
    // PostNoteLocked is called with the engine's lock already held, here as in ModalScope's
    // destructor.
    std::lock_guard<std::mutex> hold(TheEngine().lock);
    PostNoteLocked(view, Note{Note::kLinkInNewTab, address, std::string(), json()});
}

LRESULT ShowWhatWaits(View& view)
{
    const WebView handle = view.handle;
    // Asked for while a dialog of ours shows: the user was not answering
    // this page, and one loop of ours runs at a time.
    if (TheEngine().modalDepth > 0) {
        // Dropped, not postponed: nothing asks again when the open dialog ends.
        view.menuWaiting = view.listWaiting = view.colorWaiting = view.dateWaiting = view.filesWaiting = false;
        return 0;
    }
    if (view.menuWaiting) {
        // Windows shows a context menu on the release of the button.
        if (GetKeyState(VK_RBUTTON) < 0 && GetCapture() == view.window)
            return 0;
        ShowMenu(view);
        // ShowMenu may have run a loop in which the view was destroyed; reading another flag
        // through the reference would then touch freed memory. The same holds after each step
        // below.
        if (FindView(handle) != &view)
            return 0;
    }
    if (view.listWaiting) {
        ShowList(view);
        if (FindView(handle) != &view)
            return 0;
    }
    if (view.colorWaiting) {
        ShowColorDialog(view);
        if (FindView(handle) != &view)
            return 0;
    }
    if (view.dateWaiting) {
        ShowDateCalendar(view);
        if (FindView(handle) != &view)
            return 0;
    }
    // Last, so the view is not used after it and needs no further lookup.
    if (view.filesWaiting)
        ShowFileDialog(view);
    return 0;
}

void RightButtonReleased(View& view)
{
    // Only repeats the request; ShowWhatWaits now finds the button up and shows the menu.
    if (view.menuWaiting)
        Ask(view);
}

}  // namespace devtools
