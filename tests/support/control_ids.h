// The control IDs and toolbar commands of the browser's main window, as a
// process outside it finds them: with GetDlgItem, in a WM_COMMAND it posts,
// in a snapshot of the window tree.
#pragma once

constexpr int kToolbarID = 5100;
constexpr int kCloseCommand = 5101;
constexpr int kAddCommand = 5103;
constexpr int kBackCommand = 5105;
constexpr int kForwardCommand = 5106;
constexpr int kStopCommand = 5107;
constexpr int kRefreshCommand = 5108;
constexpr int kCommand1ID = 1000;
constexpr int kAddressBoxID = 1001;
constexpr int kGoButtonID = 1002;
constexpr int kTabControlID = 1003;
