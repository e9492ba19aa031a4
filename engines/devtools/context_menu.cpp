#include "engines/devtools/context_menu.h"

#include "engines/devtools/clipboard.h"
#include "engines/devtools/edit_commands.h"
#include "engines/devtools/history.h"
#include "engines/devtools/modal_dialogs.h"
#include "engines/devtools/page_actions.h"
#include "engines/devtools/page_dialogs.h"
#include "engines/devtools/page_recovery.h"

using nlohmann::json;

namespace devtools {

namespace {

HMENU BuildMenu(const std::vector<MenuItem>& items)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    for (const MenuItem& item : items) {
        if (item.command == MenuCommand::kSeparator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.command),
                    reinterpret_cast<const wchar_t*>(item.label.c_str()));
    }
    return menu;
}

void Carry(View& view, MenuCommand command, const PageContext& context)
{
    switch (command) {
    // As the toolbar's buttons do: a page that never yields is ended
    // rather than left to hold the tab.
    case MenuCommand::kBack:
        UserNavigates(view);
        GoToHistoryEntry(view, -1);
        break;
    case MenuCommand::kForward:
        UserNavigates(view);
        GoToHistoryEntry(view, +1);
        break;
    case MenuCommand::kReload: {
        UserAction reload;
        reload.kind = UserAction::kReload;
        UserNavigates(view);
        StartUserAction(view, reload);
        break;
    }
    case MenuCommand::kSelectAll:
        PressControlChord(view, 'A');
        break;
    case MenuCommand::kCut:
    case MenuCommand::kCopy:
        // The page does it as for the keys, and reports what it took.
        ExpectCopy(view);
        PressControlChord(view, command == MenuCommand::kCut ? 'X' : 'C');
        break;
    case MenuCommand::kPaste:
        PasteFromClipboard(view);
        break;
    case MenuCommand::kOpenLinkInNewTab:
        AskForNewView(view, context.link);
        break;
    case MenuCommand::kCopyLinkAddress:
        CopyText(view, context.link);
        break;
    case MenuCommand::kCopyImageAddress:
        CopyText(view, context.image);
        break;
    case MenuCommand::kSeparator:
        break;
    }
}

}  // namespace

void ShowContextMenu(View& view, const PageContext& context)
{
    HMENU menu = BuildMenu(ContextMenuItems(context));
    if (menu == nullptr)
        return;
    POINT mouse = {};
    GetCursorPos(&mouse);
    const WebView handle = view.handle;
    int chosen;
    {
        // A page's dialog that comes meanwhile waits for the menu to go.
        ModalScope modal(view);
        chosen = static_cast<int>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, mouse.x,
                                                   mouse.y, view.window, nullptr));
    }
    DestroyMenu(menu);
    // The menu's loop delivered the engine's notes: the view may be gone.
    if (chosen != 0 && FindView(handle) == &view)
        Carry(view, static_cast<MenuCommand>(chosen), context);
}

}  // namespace devtools
