/*
 * Drives and inspects a browser in another process through its window handles. Input is posted, so
 * those calls return before the browser has acted on it, and a test must wait for the effect
 * before reading it. The caption length, tab text and liveness checks send with a timeout instead,
 * so a stuck browser yields a fallback value rather than a hung test.
 */
#include "tests/engine/support/browser_reading.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

HWND Control(const BrowserRun& browser, int id)
{
    return GetDlgItem(browser.MainWindow(), id);
}

}  // namespace

void SendCommand(const BrowserRun& browser, int id)
{
    PostMessageA(browser.MainWindow(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The buttons lie on their items, left to right as the tabs do.
bool PressTabClose(const BrowserRun& browser, int index)
{
    std::vector<std::pair<LONG, HWND>> buttons;
    for (HWND child = GetWindow(Control(browser, kTabControlID), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        RECT place = {};
        GetWindowRect(child, &place);
        if (lstrcmpiA(className, "Button") == 0 && IsWindowVisible(child))
            buttons.push_back({place.left, child});
    }
    // Child order need not match screen order, so pairs sort by left edge first: buttons at 300,
    // 100 and 200 make index 0 the one at 100. Hidden buttons were left out and take up no index.
    std::sort(buttons.begin(), buttons.end());
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return false;
    PostMessageA(buttons[index].second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(buttons[index].second, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    return true;
}

std::string CaptionOf(const BrowserRun& browser)
{
    return TextOf(browser.MainWindow());
}

int CaptionLengthOf(const BrowserRun& browser)
{
    DWORD_PTR length = 0;
    // Zero from the call means failure or timeout; an empty caption succeeds with length 0, so the
    // two stay distinct.
    if (!SendMessageTimeoutA(browser.MainWindow(), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return -1;
    return static_cast<int>(length);
}

std::string AddressBoxTextOf(const BrowserRun& browser)
{
    return TextOf(Control(browser, kAddressBoxID));
}

std::string TabCaptionIn(HANDLE process, HWND tabControl, int index)
{
    // Both processes must agree on this layout, pointer size included, since the bytes are copied
    // across raw.
    struct Remote {
        TCITEMA item;
        char text[256];
    };
    auto* remote = static_cast<Remote*>(
        VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr)
        return "(no memory in the browser)";
    Remote local = {};
    local.item.mask = TCIF_TEXT;
    // Only an address is computed here; remote is valid in the other process and must not be
    // dereferenced in this one.
    local.item.pszText = remote->text;
    local.item.cchTextMax = sizeof local.text;
    std::string caption = "(no caption)";
    DWORD_PTR answer = 0;
    if (WriteProcessMemory(process, remote, &local, sizeof local, nullptr) &&
        SendMessageTimeoutA(tabControl, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&remote->item),
                            SMTO_ABORTIFHUNG, 2000, &answer) &&
        answer && ReadProcessMemory(process, remote, &local, sizeof local, nullptr)) {
        // Guarantees a terminator, capping the caption at 255 characters.
        local.text[sizeof local.text - 1] = '\0';
        caption = local.text;
    }
    // MEM_RELEASE requires size 0 and frees the whole block.
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return caption;
}

std::string TabCaptionOf(const BrowserRun& browser, int index)
{
    return TabCaptionIn(browser.Process(), Control(browser, kTabControlID), index);
}

HWND VisiblePageOf(const BrowserRun& browser)
{
    return VisiblePage(Control(browser, kTabControlID));
}

bool Answers(const BrowserRun& browser, DWORD deadlineMs, DWORD* took)
{
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutA(browser.MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, deadlineMs, &result) != 0;
    // Unsigned subtraction survives the tick counter wrapping: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (took != nullptr)
        *took = GetTickCount() - start;
    return answered;
}
