/*
 * Builds the menu as a plain list from the fields of a PageContext, without touching any window.
 * The link, image and editing groups add up in that order, so a linked image gets both address
 * items. The navigation items come in only when none of those groups applied.
 */
#include "engines/devtools/context_menu_items.h"

#include <cctype>

namespace devtools {

namespace {

// Called just before a group's first item. An empty list gets no separator, so the menu never
// starts with one.
void StartGroup(std::vector<MenuItem>& items)
{
    if (!items.empty())
        items.push_back({MenuCommand::kSeparator, u"", false});
}

}  // namespace

// Leading white space and letter case don't hide the scheme: " JavaScript:void(0)" gives false.
bool OpensInNewTab(const std::string& address)
{
    std::size_t start = 0;
    while (start < address.size() && std::isspace(static_cast<unsigned char>(address[start])))
        ++start;
    const std::string scheme = "javascript:";
    if (address.size() - start < scheme.size())
        return !address.empty();
    for (std::size_t index = 0; index < scheme.size(); ++index) {
        if (std::tolower(static_cast<unsigned char>(address[start + index])) != scheme[index])
            return true;
    }
    return false;
}

std::vector<MenuItem> ContextMenuItems(const PageContext& context)
{
    std::vector<MenuItem> items;
    if (!context.link.empty()) {
        if (OpensInNewTab(context.link))
            items.push_back({MenuCommand::kOpenLinkInNewTab, u"在新标签页中打开链接(&T)", true});
        items.push_back({MenuCommand::kCopyLinkAddress, u"复制链接地址(&E)", true});
    }
    if (!context.image.empty()) {
        StartGroup(items);
        items.push_back({MenuCommand::kCopyImageAddress, u"复制图片地址(&O)", true});
    }
    // In an editable password field Cut and Copy stay listed but greyed; outside a field the same
    // value decides whether Copy appears at all.
    const bool copyable = context.selected && !context.password;
    if (context.editable) {
        StartGroup(items);
        items.push_back({MenuCommand::kCut, u"剪切(&T)", copyable});
        items.push_back({MenuCommand::kCopy, u"复制(&C)", copyable});
        items.push_back({MenuCommand::kPaste, u"粘贴(&P)", context.clipboardHasText});
        items.push_back({MenuCommand::kSelectAll, u"全选(&A)", true});
    } else if (copyable) {
        StartGroup(items);
        items.push_back({MenuCommand::kCopy, u"复制(&C)", true});
    }
    // Must stay after the groups above: an empty list is the only sign that none of them applied.
    if (items.empty()) {
        items.push_back({MenuCommand::kBack, u"后退(&B)", context.canGoBack});
        items.push_back({MenuCommand::kForward, u"前进(&F)", context.canGoForward});
        items.push_back({MenuCommand::kReload, u"重新加载(&R)", true});
        StartGroup(items);
        items.push_back({MenuCommand::kSelectAll, u"全选(&A)", true});
    }
    return items;
}

}  // namespace devtools
