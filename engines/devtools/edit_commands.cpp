/*
 * Joins the page's editing to the Windows clipboard and sends key and zoom commands to the page's
 * session. A copy takes two steps: ExpectCopy marks the view and notes the tick, and
 * TakeCopiedText writes the page's text only while that mark is fresh, using the mark up. Paste
 * goes the other way, from the clipboard into the page as inserted text.
 */
#include "engines/devtools/edit_commands.h"

#include "engines/devtools/clipboard.h"
#include "engines/devtools/clipboard_text.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/view_window.h"

using nlohmann::json;

namespace devtools {

bool WithinLast(DWORD tick, DWORD ms)
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 0x20, so 32 ms.
    return GetTickCount() - tick < ms;
}

void ExpectCopy(View& view)
{
    view.copyAsked = true;
    view.copyAskedTick = GetTickCount();
}

void TakeCopiedText(View& view, const std::string& utf8)
{
    if (!view.copyAsked || !WithinLast(view.copyAskedTick, kUserActionMs))
        return;
    view.copyAsked = false;
    // Nothing selected copies nothing: the clipboard keeps what it had.
    if (!utf8.empty())
        WriteClipboardText(view.window, ClipboardTextFromPage(utf8));
}

void CopyText(View& view, const std::string& utf8)
{
    WriteClipboardText(view.window, ClipboardTextFromPage(utf8));
}

void PasteFromClipboard(View& view)
{
    std::u16string text;
    if (!ReadClipboardText(view.window, text) || text.empty())
        return;
    TheEngine().client.Post("Input.insertText", {{"text", PageTextFromClipboard(text)}}, view.session);
}

void PressControlChord(View& view, char letter)
{
    // The letter must be a capital: 'C' gives key "c", code "KeyC" and virtual key 67, which is
    // the character's own code.
    const std::string key(1, static_cast<char>(letter - 'A' + 'a'));
    const std::string code = std::string("Key") + letter;
    const int control = ModifierBits(false, true, false);
    for (const char* type : {"rawKeyDown", "keyUp"}) {
        TheEngine().client.Post("Input.dispatchKeyEvent",
                                {{"type", type}, {"windowsVirtualKeyCode", static_cast<int>(letter)},
                                 {"nativeVirtualKeyCode", static_cast<int>(letter)}, {"key", key}, {"code", code},
                                 {"modifiers", control}},
                                view.session);
    }
}

void ZoomView(View& view, int step)
{
    view.zoomLevel = step == 0 ? 0 : NextZoomLevel(view.zoomLevel, step);
    RECT client = {};
    GetClientRect(view.window, &client);
    if (client.right > 0 && client.bottom > 0)
        TheEngine().client.Post("Emulation.setDeviceMetricsOverride",
                                DeviceMetricsFor(view, client.right, client.bottom), view.session);
}

}  // namespace devtools
