// How a test process talks to the probe engine inside a running browser.
// Shared by the probe and by the tests' side; the commands themselves and
// the snapshot's lines are described at the top of probe.cpp.
#pragma once

#include <windows.h>

// The probe's control window: a hidden top-level window made on the
// browser's thread, whose text is the probe's own folder (with its final
// backslash), so a test can tell parallel runs apart. Not a message-only
// window: under Wine, with many processes starting and ending at once, a
// process could at times find no message-only window of another at all.
constexpr char kProbeControlClass[] = "PelitravionProbeControl";

// WM_COPYDATA to the control window: dwData is kProbeCommandTag, the data
// the command's UTF-8 text (no terminating zero needed), wParam the
// sender's window, which receives the reply as WM_COPYDATA tagged
// kProbeReplyTag while the command's SendMessage is still waiting. The
// command's own result is TRUE when it was understood.
constexpr ULONG_PTR kProbeCommandTag = 0x50524243;   // "PRBC"
constexpr ULONG_PTR kProbeReplyTag = 0x50524252;     // "PRBR"

// Posted to the control window with a number in wParam: when the browser's
// loop reaches it, every message posted to that thread before it has been
// dispatched. The command "barrier" answers the last number reached.
constexpr UINT kProbeBarrierMessage = WM_APP + 0x50;
