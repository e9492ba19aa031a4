#include "engines/devtools/page_tooltip.h"

#include "engines/devtools/clipboard_text.h"

#include <commctrl.h>

namespace devtools {

namespace {

// Wide enough for a sentence a line; a title's own line ends are kept.
constexpr int kTipWidth = 480;

TOOLINFOW WholeView(View& view, wchar_t* text)
{
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = view.window;
    tool.uId = reinterpret_cast<UINT_PTR>(view.window);
    tool.lpszText = text;
    return tool;
}

HWND MakeTooltip(View& view)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(view.window, GWLP_HINSTANCE));
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, view.window, nullptr,
                                   module, nullptr);
    if (tooltip == nullptr)
        return nullptr;
    wchar_t none[] = L"";
    TOOLINFOW tool = WholeView(view, none);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    return tooltip;
}

}  // namespace

void ShowPageTooltip(View& view, const std::string& utf8)
{
    if (view.tooltip == nullptr && utf8.empty())
        return;
    if (view.tooltip == nullptr)
        view.tooltip = MakeTooltip(view);
    if (view.tooltip == nullptr)
        return;
    // The clipboard's form keeps a title's line ends as the tooltip shows them.
    std::u16string text = ClipboardTextFromPage(utf8);
    std::wstring wide(text.begin(), text.end());
    // A tip of the element left behind goes at once; the new one shows
    // after the hover delay.
    SendMessageW(view.tooltip, TTM_POP, 0, 0);
    TOOLINFOW tool = WholeView(view, &wide[0]);
    SendMessageW(view.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The page reports after the mouse has moved, and the mouse may rest
    // there from then on: the hover delay starts now.
    POINT mouse = {};
    if (!utf8.empty() && GetCursorPos(&mouse) && WindowFromPoint(mouse) == view.window) {
        MSG move = {};
        move.hwnd = view.window;
        move.message = WM_MOUSEMOVE;
        ScreenToClient(view.window, &mouse);
        move.lParam = MAKELPARAM(mouse.x, mouse.y);
        move.time = GetTickCount();
        SendMessageW(view.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    }
}

void DestroyPageTooltip(View& view)
{
    if (view.tooltip != nullptr && IsWindow(view.tooltip))
        DestroyWindow(view.tooltip);
    view.tooltip = nullptr;
}

}  // namespace devtools
