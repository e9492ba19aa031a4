// The command line a Windows browser is started with: every argument
// arrives whole, as the system's own parser reads it back.
#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/windows_launch.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace devtools {
namespace {

struct QuotingCase {
    const wchar_t* text;
    const wchar_t* quoted;
};

// Each row a rule of CommandLineToArgvW, or a path a browser really has.
const QuotingCase kQuotingCases[] = {
    {L"plain", L"plain"},
    {L"--window-size=1200,700", L"--window-size=1200,700"},
    {L"", L"\"\""},
    {L"two words", L"\"two words\""},
    {L"tab\there", L"\"tab\there\""},
    {L"line\nbreak", L"\"line\nbreak\""},
    {L"vertical\vtab", L"\"vertical\vtab\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"no\"space", L"\"no\\\"space\""},
    {L"\"", L"\"\\\"\""},
    // Backslashes are escapes only before a quote.
    {L"C:\\Users\\a\\b", L"C:\\Users\\a\\b"},
    {L"\\", L"\\"},
    {L"\\\\server\\share", L"\\\\server\\share"},
    {L"a\\\"b", L"\"a\\\\\\\"b\""},
    {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
    // ...and before the closing quote.
    {L"C:\\Program Files\\", L"\"C:\\Program Files\\\\\""},
    {L"C:\\Program Files\\\\", L"\"C:\\Program Files\\\\\\\\\""},
    {L"middle \\ alone", L"\"middle \\ alone\""},
    // Beyond ASCII: as it is.
    {L"C:\\用户\\李雷", L"C:\\用户\\李雷"},
    {L"--user-data-dir=C:\\Users\\Jörg Müller\\AppData\\Local\\Temp\\浏览器 ก", 
     L"\"--user-data-dir=C:\\Users\\Jörg Müller\\AppData\\Local\\Temp\\浏览器 ก\""},
    {L"\U0001F600 face", L"\"\U0001F600 face\""},
};

TEST(WindowsCommandLine, EachArgumentQuotedByTheSystemsRules)
{
    for (const QuotingCase& row : kQuotingCases) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - kQuotingCases));
        EXPECT_EQ(QuotedArgument(row.text), std::wstring(row.quoted));
    }
}

std::vector<std::wstring> ReadBack(const std::wstring& commandLine)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> read;
    for (int index = 0; words != nullptr && index < count; ++index)
        read.push_back(words[index]);
    LocalFree(words);
    return read;
}

// What the browser reads is what we meant, beside arguments on either side,
// whatever spaces, quotes and letters the program's own path holds.
TEST(WindowsCommandLine, ReadBackWholeByTheSystemsParser)
{
    for (const wchar_t* program : {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                                   L"C:\\浏览器 测试\\ก\\stand-in browser.exe", L"C:\\plain\\chrome.exe"}) {
        for (const QuotingCase& row : kQuotingCases) {
            SCOPED_TRACE(testing::Message() << "row " << (&row - kQuotingCases));
            const std::wstring line = CommandLineOf(program, {L"before", row.text, L"after \\"});
            EXPECT_EQ(ReadBack(line), (std::vector<std::wstring>{program, L"before", row.text, L"after \\"}));
        }
    }
}

TEST(WindowsCommandLine, NoCommandLineForAProgramNoFileCanBeNamed)
{
    EXPECT_EQ(CommandLineOf(L"", {L"a"}), L"");
    EXPECT_EQ(CommandLineOf(L"C:\\a\"b.exe", {L"a"}), L"");
    EXPECT_EQ(CommandLineOf(L"C:\\b.exe", {}), L"\"C:\\b.exe\"");
}

// The browser gets every switch the Unix start gives, its pipes' handles
// and the profile folder; nothing that only Linux has.
TEST(WindowsCommandLine, BrowserArgumentsAreTheEnginesSwitchesThePipesAndTheProfile)
{
    const std::wstring profile = L"C:\\Users\\李雷\\AppData\\Local\\Temp\\pelitravion-browser-8-9";
    const std::vector<std::wstring> arguments = WindowsChromiumArguments(profile, 1234, 5678, 1200, 700);
    const std::vector<std::string> switches = ChromiumSwitches(1200, 700);
    ASSERT_EQ(arguments.size(), switches.size() + 3);
    for (std::size_t index = 0; index < switches.size(); ++index)
        EXPECT_EQ(arguments[index], std::wstring(switches[index].begin(), switches[index].end()));
    EXPECT_EQ(arguments[switches.size()], L"--remote-debugging-io-pipes=1234,5678");
    EXPECT_EQ(arguments[switches.size() + 1], L"--user-data-dir=" + profile);
    EXPECT_EQ(arguments.back(), L"about:blank");

    for (const char* word : {"--headless=new", "--remote-debugging-pipe", "--window-size=1200,700", "--disable-gpu",
                             "--no-first-run", "--disable-extensions", "--disable-breakpad",
                             "--disable-features=BackForwardCache"})
        EXPECT_NE(std::find(switches.begin(), switches.end(), word), switches.end()) << word;
    const std::wstring line = CommandLineOf(L"C:\\b.exe", arguments);
    for (const wchar_t* linuxOnly : {L"--password-store", L"--no-sandbox", L"setsid", L"Z:", L"/tmp", L"/bin",
                                     L"--remote-debugging-port"})
        EXPECT_EQ(line.find(linuxOnly), std::wstring::npos) << linuxOnly;
    // The Unix start still gives every switch, with its own on top.
    const std::string script = ChromiumLaunchScript("/tmp/run-1", "/usr/bin/chromium", 1200, 700);
    for (const std::string& word : switches)
        EXPECT_NE(script.find(" " + word + " "), std::string::npos) << word;
    EXPECT_NE(script.find("--password-store=basic"), std::string::npos);
}

}  // namespace
}  // namespace devtools
