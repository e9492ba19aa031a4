// What the browser shows and writes that whole-program tests compare with:
// control IDs, fixed texts (GBK) and trace lines.
#pragma once

#include "tests/support/control_ids.h"

#include <string>

const char kDefaultCaption[] = "Pelitravion";
// 新标签 and five spaces: the item of a tab opened by Add.
const std::string kNewTabItem = "\xD0\xC2\xB1\xEA\xC7\xA9     ";
// 正在加载...: the item of a tab loading an address, with the five spaces
// of a newly opened tab or without them.
const std::string kLoadingText = "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8...";
const std::string kLoadingTabItem = kLoadingText + "     ";

// The last trace line of every run: the tab set disposed of with the
// number of tabs then open.
inline std::string DisposeLine(int openTabs)
{
    std::string count = std::to_string(openTabs);
    return "clsWKE.Dispose()" + std::string(12, ' ') + (openTabs < 0 ? count : " " + count) + "\r\n";
}

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
