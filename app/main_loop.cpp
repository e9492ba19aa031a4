#include "app/main_loop.h"

#include "engine/wke_binding.h"
#include "tabs/tab_set.h"
#include "ui/control_ids.h"
#include "ui/creation_failure.h"
#include "ui/main_window.h"
#include "ui/support/trace.h"

#include <commctrl.h>
#include <clocale>

std::string DefaultCaption;
HINSTANCE ModuleHandle = nullptr;

namespace {

constexpr DWORD kAllControlClassesButLinks = 0x7FFF;   // ICC_LISTVIEW_CLASSES .. ICC_STANDARD_CLASSES

void InitialiseCommonControls()
{
    INITCOMMONCONTROLSEX classes = {};
    classes.dwSize = sizeof classes;
    classes.dwICC = kAllControlClassesButLinks;
    InitCommonControlsEx(&classes);
}

}  // namespace

std::string MainWindowFailureLine(const CreationFailure& failure)
{
    std::string line = "CreateMainWindow-->the main window could not be created";
    if (!failure.step.empty())
        line += ": " + failure.step + ", error " + std::to_string(failure.error);
    return line;
}

int RunPelitravion()
{
    PrepareProcess();
    MainLoop();
    return 0;
}

void PrepareProcess()
{
    // The engine's texts are converted into this locale's code page.
    std::setlocale(LC_CTYPE, "");
    ModuleHandle = GetModuleHandleA(nullptr);
    InitialiseCommonControls();
    AssignControlIDs();
}

void PrepareBrowserState()
{
    CloseButtons.assign(1, nullptr);
    DefaultCaption = "Pelitravion";
}

HWND OpenMainWindow()
{
    HWND window = CreateMainWindow();
    if (window == nullptr) {
        // The line names the step that failed and the error code.
        Trace({MainWindowFailureLine(MainWindowFailure)});
        UnloadWKE();
    }
    return window;
}

void ProcessLoopMessage(const MSG& message)
{
    // The press, not the release, closes a tab; the press is still
    // dispatched afterwards.
    if (message.message == WM_LBUTTONDOWN) {
        std::int32_t index = FindCloseButton(CloseButtons, TabCount, message.hwnd);
        if (index >= 0)
            clsWKE.CloseTab(index);
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void RunMessageLoop()
{
    // Taken as UTF-16 and handed on so: a character typed into a Unicode
    // window (the address box) arrives whole, and ANSI windows get theirs
    // converted by the system as before.
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        ProcessLoopMessage(message);
}

void MainLoop()
{
    PrepareBrowserState();
    // Before the window: creating it attaches the tab set, which does
    // nothing while the engine is not ready.
    LoadWKE();
    // No window could ever end the loop: end at once instead.
    if (OpenMainWindow() == nullptr)
        return;
    RunMessageLoop();
}
