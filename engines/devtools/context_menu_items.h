// The items of the view's context menu, from what the page reported under
// the right-click: the wording and order of Windows browsers in Chinese.
#pragma once

#include <string>
#include <vector>

namespace devtools {

struct PageContext {
    std::string link;    // the address of the link under the mouse, "" for none
    std::string image;   // the address of the image under the mouse, "" for none
    bool editable = false;
    bool password = false;   // a password field: nothing of it is copied
    bool selected = false;   // text is selected
    bool canGoBack = false;
    bool canGoForward = false;
    bool clipboardHasText = false;
};

enum class MenuCommand {
    kSeparator = 0,
    kBack,
    kForward,
    kReload,
    kSelectAll,
    kCut,
    kCopy,
    kPaste,
    kOpenLinkInNewTab,
    kCopyLinkAddress,
    kCopyImageAddress,
};

struct MenuItem {
    MenuCommand command;
    std::u16string label;
    bool enabled;
};

// Each label carries its access key as Chinese Windows menus do, "复制(&C)".
// A link's and an image's items first, then editing (in a field) or Copy
// (on a selection); on the page itself Back, Forward, Reload, Select all.
// Groups are parted by separators.
std::vector<MenuItem> ContextMenuItems(const PageContext& context);

// Whether a link's address can be opened in a tab of its own: a
// javascript: link runs in its page and nowhere else.
bool OpensInNewTab(const std::string& address);

}  // namespace devtools
