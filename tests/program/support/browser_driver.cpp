/*
 * Turns test steps into window messages and probe commands for one running program. The
 * constructor finds the main window and the probe's control window, and everything later relies on
 * those two handles. Input is posted and then settled, while Ask gets its reply within the call.
 * Problems are recorded as non-fatal gtest failures, so a test carries on unless it checks Ready
 * itself.
 */
#include "tests/program/support/browser_driver.h"

#include "tests/program/support/probe_link.h"

#include <gtest/gtest.h>

BrowserDriver::BrowserDriver(RunningProgram& program, DWORD timeoutMs)
{
    mainWindow_ = program.WaitForMainWindow(timeoutMs);
    if (mainWindow_ == nullptr) {
        ADD_FAILURE() << "the main window did not appear";
        return;
    }
    // The probe's window is made in wkeInit, before the main window.
    control_ = FindProbeControl(program.processId);
    if (control_ == nullptr)
        ADD_FAILURE() << "the probe engine's control window is missing";
}

std::string BrowserDriver::Ask(const std::string& command)
{
    std::string reply;
    if (control_ == nullptr || !AskProbe(control_, command, &reply)) {
        ADD_FAILURE() << "the probe did not answer \"" << command << "\"";
        return std::string();
    }
    return reply;
}

BrowserSnapshot BrowserDriver::Snapshot()
{
    BrowserSnapshot snapshot;
    std::string reply = Ask("snapshot");
    std::string error;
    // An empty reply has already been recorded as a failure by Ask, so it is not parsed and
    // reported a second time.
    if (!reply.empty() && !ParseSnapshot(reply, &snapshot, &error))
        ADD_FAILURE() << error;
    return snapshot;
}

// A probe gone meanwhile is no failure here: the program ended or released
// its engine, and what the test checks next tells whether it should have.
void BrowserDriver::Settle()
{
    // The order matters: without a control window there is nothing to wait for, and IsWindow is
    // asked only after the barrier failed, to tell a vanished probe from a slow loop.
    if (control_ == nullptr || SettleProbe(control_) || !IsWindow(control_))
        return;
    ADD_FAILURE() << "the browser's loop did not reach the probe's barrier in time";
}

void BrowserDriver::Command(int id)
{
    PostMessageA(mainWindow_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Settle();
}

void BrowserDriver::Click(HWND window, POINT client)
{
    LPARAM place = MAKELPARAM(client.x, client.y);
    // MK_LBUTTON is the button state during the press; the release carries 0 because the button is
    // up by then.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, place);
    PostMessageA(window, WM_LBUTTONUP, 0, place);
    Settle();
}

void BrowserDriver::FireTitle(WebView view, const std::string& utf8Title)
{
    EXPECT_EQ(Ask("title " + std::to_string(view) + " " + utf8Title), "ok");
}

void BrowserDriver::FireURL(WebView view, const std::string& utf8Address)
{
    EXPECT_EQ(Ask("url " + std::to_string(view) + " " + utf8Address), "ok");
}

void BrowserDriver::FireNewWindow(WebView view, const std::string& utf8Address)
{
    EXPECT_EQ(Ask("newwindow " + std::to_string(view) + " " + utf8Address), "ok answer=0");
}
