#include "tabs/tab_set.h"

#include "engine/wke_binding.h"

TabSet clsWKE;
std::int32_t TabCount = 0;
std::vector<HWND> CloseButtons;

std::int32_t FindCloseButton(const std::vector<HWND>& closeButtons, std::int32_t tabCount, HWND target)
{
    if (tabCount <= 0 || target == nullptr)
        return -1;
    for (std::size_t index = 0; index < closeButtons.size(); ++index) {
        if (closeButtons[index] == target)
            return static_cast<std::int32_t>(index);
    }
    return -1;
}

void TabSet::LoadURL(const std::string&)
{
    if (WKEReady == 0)
        return;
}

void TabSet::CloseTab(std::int32_t index)
{
    if (WKEReady == 0 || index < 0 || index >= TabCount)
        return;
}

void TabSet::Dispose()
{
    WKEReady = 0;
}
