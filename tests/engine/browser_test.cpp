// The real Pelitravion.exe with the built-in engine beside it, on pages the
// test serves itself: what a user sees of titles, addresses, history, new
// windows and the end of the browser. Slow by nature: one run covers the
// whole path.
#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h
#include "tests/engine/support/chromium_process.h"
#include "tests/engine/support/waiting.h"
#include "tests/support/main_window_search.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <thread>

namespace {

constexpr DWORD kPageDeadlineMs = 20000;
constexpr DWORD kSlowAnswerMs = 3000;
constexpr int kStopCommand = 5107;
constexpr int kGoButtonID = 1002;
constexpr int kBackCommand = 5105;
constexpr int kForwardCommand = 5106;
constexpr int kAddressBoxID = 1001;
constexpr int kTabControlID = 1003;

std::string FolderOfThisProgram()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}


// Texts of another process's windows: WM_GETTEXT is carried across.
std::string TextOf(HWND window)
{
    char text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return text;
}

// The page window of the current tab: the visible child of the tab control
// that is not a close button.
HWND VisiblePage(HWND tabControl)
{
    HWND page = nullptr;
    for (HWND child = GetWindow(tabControl, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (IsWindowVisible(child) && lstrcmpiA(className, "Button") != 0)
            page = child;
    }
    return page;
}

class BrowserOnChromium : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Add("/a", "<title>Page A</title><p>a</p>");
        server.Add("/link", "<title>Link</title><style>html,body{margin:0;height:100%}"
                            "a{display:block;position:fixed;inset:0}</style><a href='/opened' target='_blank'>open</a>");
        server.Add("/opened", "<title>Opened</title><p>opened</p>");
        server.AddSlow("/slow", "<title>Slow</title><p>late</p>", kSlowAnswerMs);
        server.Add("/form", "<title>Form</title><style>html,body{margin:0}input{position:fixed;left:0;top:0;"
                            "width:400px;height:60px}</style>"
                            "<input oninput=\"document.title='typed:'+this.value\">");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(StartBrowser());
    }

    void TearDown() override
    {
        if (started.hProcess != nullptr) {
            if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(started.hProcess, 99);
            WaitForSingleObject(started.hProcess, 5000);
            CloseHandle(started.hProcess);
            CloseHandle(started.hThread);
        }
        if (reader.joinable())
            reader.join();
        if (outputRead != nullptr)
            CloseHandle(outputRead);
    }

    bool StartBrowser()
    {
        // bin\devtools\ holds this test and the engine; bin\ the program.
        std::string here = FolderOfThisProgram();
        std::string bin = here.substr(0, here.size() - 1);
        bin = bin.substr(0, bin.find_last_of('\\') + 1);
        std::string folder = here + "browser-run";
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string program = folder + "\\Pelitravion.exe";
        if (!CopyFileA((bin + "Pelitravion.exe").c_str(), program.c_str(), FALSE) ||
            !CopyFileA((here + "node.dll").c_str(), (folder + "\\node.dll").c_str(), FALSE))
            return false;

        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE outputWrite = nullptr;
        CreatePipe(&outputRead, &outputWrite, &inheritable, 0);
        SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outputWrite;
        std::string commandLine = "\"" + program + "\"";
        BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &started);
        CloseHandle(outputWrite);
        if (!created)
            return false;
        reader = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
                output.append(buffer, got);
        });
        return PumpUntil([this] { return (mainWindow = FindMainWindow()) != nullptr; }, kPageDeadlineMs);
    }

    HWND FindMainWindow() const
    {
        return FindVisibleMainWindow(started.dwProcessId);
    }

    // As a user does: the address typed into the box, then GO.
    void Go(const std::string& address)
    {
        HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
        SendMessageA(addressBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
        PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kGoButtonID, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(mainWindow, kGoButtonID)));
    }

    bool CaptionBecomes(const std::string& caption)
    {
        return PumpUntil([&] { return TextOf(mainWindow) == caption; }, kPageDeadlineMs);
    }

    int TabCount() const
    {
        return static_cast<int>(SendMessageA(GetDlgItem(mainWindow, kTabControlID), TCM_GETITEMCOUNT, 0, 0));
    }

    PageServer server;
    PROCESS_INFORMATION started = {};
    HANDLE outputRead = nullptr;
    std::thread reader;
    std::string output;
    HWND mainWindow = nullptr;
};

TEST_F(BrowserOnChromium, TitlesAddressesHistoryNewTabsAndTheEnd)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND addressBox = GetDlgItem(mainWindow, kAddressBoxID);
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);

    // No tab is open: GO opens one and the page's title reaches the caption.
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/a"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    // Into the same tab, then back and forward through its history.
    Go(server.Address("/link"));
    ASSERT_TRUE(CaptionBecomes("Link")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 1);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kBackCommand, 0), 0);
    EXPECT_TRUE(CaptionBecomes("Page A")) << "Back: " << TextOf(mainWindow);
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kForwardCommand, 0), 0);
    ASSERT_TRUE(CaptionBecomes("Link")) << "Forward: " << TextOf(mainWindow);

    // A click on a target=_blank link opens exactly one tab of this window.
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(CaptionBecomes("Opened")) << "caption: " << TextOf(mainWindow);
    EXPECT_EQ(TabCount(), 2);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(addressBox) == server.Address("/opened"); }, kPageDeadlineMs))
        << "address box: " << TextOf(addressBox);

    // Closing the window ends the browser with 0 and takes Chromium along.
    int chromium = ChromiumPidIn(RunFolderOf(started.dwProcessId));
    EXPECT_GT(chromium, 0);
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    reader.join();
    EXPECT_NE(output.find("clsWKE.Dispose()            " " 2\r\n"), std::string::npos) << output;
    EXPECT_TRUE(PumpUntil([&] { return !UnixProcessExists(chromium); }, 10000)) << "Chromium " << chromium;
}

// A browser ended outright runs no code of its own at its end: Chromium
// goes all the same, its helpers and the run's folder with it.
TEST_F(BrowserOnChromium, KilledOutrightLeavesNoChromiumBehind)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);
    std::string folder = RunFolderOf(started.dwProcessId);
    int chromium = ChromiumPidIn(folder);
    ASSERT_TRUE(UnixProcessExists(chromium)) << "pid " << chromium;

    ASSERT_TRUE(TerminateProcess(started.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(PumpUntil([&] { return CommandLinesOfGroup(chromium).empty(); }, 10000))
        << "Chromium " << chromium << " or a helper still runs";
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << folder << " is left behind";
}

TEST_F(BrowserOnChromium, StopHoldsBackASlowPageAndTypedTextReachesAField)
{
    ASSERT_NE(mainWindow, nullptr) << "the main window did not appear";
    HWND tabControl = GetDlgItem(mainWindow, kTabControlID);
    Go(server.Address("/a"));
    ASSERT_TRUE(CaptionBecomes("Page A")) << "caption: " << TextOf(mainWindow);

    // Stop while the server still holds the page back: it never replaces
    // the one shown.
    Go(server.Address("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/slow") > 0; }, kPageDeadlineMs));
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kStopCommand, 0), 0);
    EXPECT_FALSE(PumpUntil([&] { return TextOf(mainWindow) == "Slow"; }, kSlowAnswerMs + 2000))
        << "the stopped page still arrived";
    EXPECT_EQ(TextOf(mainWindow), "Page A");

    // A click into the field, then characters, a Chinese one among them;
    // the page puts what it received into its title.
    Go(server.Address("/form"));
    ASSERT_TRUE(CaptionBecomes("Form")) << "caption: " << TextOf(mainWindow);
    HWND page = VisiblePage(tabControl);
    ASSERT_NE(page, nullptr);
    PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 20));
    PostMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(50, 20));
    for (wchar_t character : std::wstring(L"hi\x4E2D"))
        PostMessageW(page, WM_CHAR, character, 1);
    EXPECT_TRUE(CaptionBecomes("typed:hi\xD6\xD0")) << "caption: " << TextOf(mainWindow);

    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(started.hProcess, kPageDeadlineMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
