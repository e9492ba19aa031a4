// The DevTools engine's pure parts: the pipe's messages, base64, the launch
// script, message routing and input conversion.
#include "engines/devtools/address_text.h"
#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/cursor_shape.h"
#include "engines/devtools/download_names.h"
#include "engines/devtools/ime_composition.h"
#include "engines/devtools/json_repair.h"
#include "engines/devtools/note_pacing.h"
#include "engines/devtools/page_input.h"
#include "engines/devtools/pipe_messages.h"
#include "engines/devtools/title_limit.h"
#include "engines/devtools/user_activation.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace devtools {
namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Every message the pipe completes, in order, whatever the pieces it came in.
std::vector<std::string> Split(const std::vector<std::string>& pieces, std::size_t* pending = nullptr)
{
    PipeMessageSplitter splitter;
    std::vector<std::string> messages;
    for (const std::string& piece : pieces)
        splitter.Feed(piece.data(), piece.size(), messages);
    if (pending != nullptr)
        *pending = splitter.Pending();
    return messages;
}

TEST(PipeMessages, SplitAtEachNulWhateverThePieces)
{
    using Messages = std::vector<std::string>;
    const std::string big(3 * 1024 * 1024 + 17, 'x');
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        Messages messages;
        std::size_t pending;
    } const cases[] = {
        {"one in one read", {"{\"id\":1}" + nul}, {"{\"id\":1}"}, 0},
        {"several in one read", {"{\"a\":1}" + nul + "{\"b\":2}" + nul + "{\"c\":3}" + nul},
         {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}, 0},
        {"split across reads", {"{\"a\"", ":1", "}" + nul}, {"{\"a\":1}"}, 0},
        {"the NUL alone in a read", {"{\"a\":1}", nul, "{}" + nul}, {"{\"a\":1}", "{}"}, 0},
        {"a read ending one and starting the next", {"{\"a\"", ":1}" + nul + "{\"b\"", ":2}" + nul},
         {"{\"a\":1}", "{\"b\":2}"}, 0},
        {"empty messages carry nothing", {nul + nul + "{}" + nul + nul}, {"{}"}, 0},
        {"empty reads", {"", "{}", "", nul, ""}, {"{}"}, 0},
        {"a huge one in pieces", {big.substr(0, 1000000), big.substr(1000000) + nul}, {big}, 0},
        {"no final NUL at the end", {"{\"a\":1}" + nul + "{\"b\""}, {"{\"a\":1}"}, 4},
        {"only bytes of a cut-off message", {"{\"a\":", "1"}, {}, 6},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::size_t pending = 0;
        const Messages messages = Split(row.pieces, &pending);
        ASSERT_EQ(messages.size(), row.messages.size());
        for (std::size_t index = 0; index < messages.size(); ++index)
            EXPECT_TRUE(messages[index] == row.messages[index]) << "message " << index;
        EXPECT_EQ(pending, row.pending);
    }
}

TEST(PipeMessages, WhatGoesDownThePipeComesBackOut)
{
    const std::string json = "{\"id\":7,\"method\":\"Page.navigate\",\"params\":{\"url\":\"http://a/\xE4\xB8\xAD\"}}";
    const std::string message = PipeMessage(json);
    ASSERT_EQ(message.size(), json.size() + 1);
    EXPECT_EQ(message.back(), '\0');
    // Byte by byte, the way a slow pipe could hand it over.
    std::vector<std::string> bytes;
    for (char c : message + message)
        bytes.push_back(std::string(1, c));
    EXPECT_EQ(Split(bytes), (std::vector<std::string>{json, json}));
}


TEST(Base64, RoundTripsAndRefusesWhatCannotBe)
{
    struct Case {
        std::string bytes;
        std::string text;
    } const cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {Bytes({0xFF, 0xFE, 0x00}), "//4A"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Base64Encode(row.bytes), row.text);
        std::string decoded;
        EXPECT_TRUE(Base64Decode(row.text, decoded));
        EXPECT_EQ(decoded, row.bytes);
    }
    for (const char* broken : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zm9"}) {
        SCOPED_TRACE(broken);
        std::string decoded;
        EXPECT_FALSE(Base64Decode(broken, decoded));
    }
}

TEST(ChromiumLaunch, DrivenThroughPipesWithAFreshProfileAndSandboxOffOnlyForRoot)
{
    std::string script = ChromiumLaunchScript("/tmp/run-1", "/usr/bin/chromium", 1200, 700);
    for (const char* part : {"--remote-debugging-pipe", "mkfifo -m 600 \"$run/in\" \"$run/out\"",
                             "exec 3<\"$run/in\" 4>\"$run/out\"", "--user-data-dir=\"$run/profile\"",
                             "run='/tmp/run-1'", "chmod 700 \"$run\"", "--headless=new", "--disable-gpu",
                             "--disable-quic", "--no-first-run", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--window-size=1200,700",
                             "[ \"$(id -u)\" = 0 ] && sandbox=--no-sandbox", "echo 'no chromium' > \"$run/failed\"",
                             "exec > /dev/null 2>&1 < /dev/null",
                             "exec setsid \"$chromium\"", "chromium='/usr/bin/chromium'",
                             "export HOME=\"$run/home\" TMPDIR=\"$run/tmp\"", "--disable-breakpad",
                             "--crash-dumps-dir=\"$run/crash\""}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
    // No port, on any address.
    EXPECT_EQ(script.find("--remote-debugging-port"), std::string::npos);
    EXPECT_EQ(script.find("--remote-debugging-address"), std::string::npos);
    // The browser is told the pipes are there only once they are, and
    // Chromium starts only once it holds both.
    EXPECT_LT(script.find("mkfifo"), script.find(": > \"$run/pipes\""));
    EXPECT_LT(script.find("exec 3<"), script.find(": > \"$run/connected\""));
    EXPECT_LT(script.find(": > \"$run/connected\""), script.find("exec setsid"));
    EXPECT_LT(script.find("export HOME"), script.find("exec setsid"));
    // The sandbox goes only through the uid check.
    EXPECT_EQ(script.find("--no-sandbox"), script.rfind("--no-sandbox"));
    std::string stop = ChromiumStopCommand(4321, "/tmp/run-1");
    for (const char* part : {"kill -TERM -4321", "kill -KILL -4321", "kill -KILL 4321 ", "rm -rf '/tmp/run-1'"})
        EXPECT_NE(stop.find(part), std::string::npos) << part;
    // No pid, no group to end: a start that failed early leaves its folder only.
    EXPECT_EQ(ChromiumStopCommand(0, "/tmp/run-1"), "rm -rf '/tmp/run-1'");
    EXPECT_EQ(stop.find('"'), std::string::npos);
    // A quote in the folder's name stays inside its word.
    EXPECT_EQ(ChromiumStopCommand(0, "/tmp/a'b; rm -rf ~"), "rm -rf '/tmp/a'\\''b; rm -rf ~'");
    EXPECT_NE(ChromiumLaunchScript("/tmp/a'b", "/usr/bin/chromium", 1200, 700).find("run='/tmp/a'\\''b'\n"),
              std::string::npos);
    EXPECT_NE(ChromiumLaunchScript("/tmp/run-1", "/opt/it's", 1200, 700).find("chromium='/opt/it'\\''s'\n"),
              std::string::npos);
}

TEST(ChromiumLaunch, ShellQuotedKeepsEveryTextOneWord)
{
    struct Case {
        const char* text;
        const char* quoted;
    } const cases[] = {
        {"", "''"},
        {"/tmp/run-1", "'/tmp/run-1'"},
        {"it's", "'it'\\''s'"},
        {"'", "''\\'''"},
        {"$(id) `id` \"x\" ; &", "'$(id) `id` \"x\" ; &'"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ShellQuoted(row.text), row.quoted) << row.text;
}

TEST(MessageRouting, EachEventOfInterestAndNothingElse)
{
    struct Case {
        const char* message;
        CdpEvent::Kind kind;
        const char* session;
        const char* text;
        const char* target;
        const char* opener;
    } const cases[] = {
        {R"({"id":7,"result":{}})", CdpEvent::kResponse, "", "", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionTitle","payload":"T"}})",
         CdpEvent::kTitle, "S", "T", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionCursor","payload":"text"}})",
         CdpEvent::kCursor, "S", "text", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"other","payload":"T"}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"F","url":"http://a/b","urlFragment":"#c"}}})",
         CdpEvent::kAddress, "S", "http://a/b#c", "", ""},
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"G","parentId":"F","url":"http://ad/"}}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.navigatedWithinDocument","sessionId":"S","params":{"frameId":"F","url":"http://a/#x"}})",
         CdpEvent::kAddress, "S", "http://a/#x", "F", ""},
        {R"({"method":"Page.frameStartedLoading","sessionId":"S","params":{"frameId":"F"}})", CdpEvent::kLoadStarted,
         "S", "", "F", ""},
        {R"({"method":"Page.frameStoppedLoading","sessionId":"S","params":{"frameId":"F"}})", CdpEvent::kLoadStopped,
         "S", "", "F", ""},
        {R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"QUJD","sessionId":12,"metadata":{}}})",
         CdpEvent::kScreencastFrame, "S", "QUJD", "", ""},
        {R"({"method":"Page.windowOpen","sessionId":"S","params":{"url":"http://n/","windowName":"_blank"}})",
         CdpEvent::kWindowRequested, "S", "http://n/", "", ""},
        {R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"P","type":"page","openerId":"O"}}})",
         CdpEvent::kPageCreated, "", "", "P", "O"},
        {R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"W","type":"service_worker"}}})",
         CdpEvent::kIgnored, "", "", "", ""},
        {R"({"method":"Target.targetInfoChanged","params":{"targetInfo":{"targetId":"P","type":"page","url":"http://p/"}}})",
         CdpEvent::kTargetChanged, "", "http://p/", "P", ""},
        {R"({"method":"Target.targetInfoChanged","params":{"targetInfo":{"targetId":"W","type":"worker","url":"http://w/"}}})",
         CdpEvent::kIgnored, "", "", "", ""},
        {R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"QUJD"}})", CdpEvent::kIgnored, "S", "",
         "", ""},
        // An error page stands for the address that could not be shown.
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"F",)"
         R"("url":"chrome-error://chromewebdata/","unreachableUrl":"http://127.0.0.1:1/x"}}})",
         CdpEvent::kAddress, "S", "http://127.0.0.1:1/x", "", ""},
        {R"({"method":"Inspector.targetCrashed","sessionId":"S","params":{}})", CdpEvent::kPageCrashed, "S", "", "",
         ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionTitleFlood","payload":"1"}})",
         CdpEvent::kTitleFlood, "S", "1", "", ""},
        {R"({"method":"Page.javascriptDialogOpening","sessionId":"S","params":{"type":"alert","message":"m"}})",
         CdpEvent::kDialogOpening, "S", "", "", ""},
        {R"({"method":"Page.javascriptDialogClosed","sessionId":"S","params":{"result":true}})",
         CdpEvent::kDialogClosed, "S", "", "", ""},
        {R"({"method":"Page.downloadWillBegin","sessionId":"S","params":{"guid":"g","frameId":"F","url":"http://f/"}})",
         CdpEvent::kDownloadBegins, "S", "", "F", ""},
        {R"({"method":"Page.downloadWillBegin","sessionId":"S","params":{"url":"http://f/"}})", CdpEvent::kIgnored,
         "S", "", "", ""},
        {R"({"method":"Browser.downloadWillBegin","params":{"guid":"g","frameId":"P","url":"http://f/"}})",
         CdpEvent::kDownloadBegins, "", "", "P", ""},
        {R"({"method":"Browser.downloadProgress","params":{"guid":"g","state":"completed"}})",
         CdpEvent::kDownloadEnded, "", "", "", ""},
        {R"({"method":"Browser.downloadProgress","params":{"guid":"g","state":"canceled"}})",
         CdpEvent::kDownloadEnded, "", "", "", ""},
        {R"({"method":"Browser.downloadProgress","params":{"guid":"g","state":"inProgress"}})",
         CdpEvent::kIgnored, "", "", "", ""},
        {R"({"method":"Page.downloadProgress","sessionId":"S","params":{"guid":"g","state":"completed"}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.frameNavigated","params":"not an object"})", CdpEvent::kIgnored, "", "", "", ""},
        {R"([1,2])", CdpEvent::kIgnored, "", "", "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        nlohmann::json message = nlohmann::json::parse(row.message, nullptr, false);
        ASSERT_FALSE(message.is_discarded());
        CdpEvent event = ClassifyMessage(message);
        EXPECT_EQ(event.kind, row.kind);
        if (row.kind == CdpEvent::kIgnored)
            continue;
        EXPECT_EQ(event.session, row.session);
        EXPECT_EQ(event.text, row.text);
        EXPECT_EQ(event.target, row.target);
        EXPECT_EQ(event.opener, row.opener);
    }
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(R"({"id":7,"result":{}})")).id, 7);
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(
                  R"({"method":"Page.screencastFrame","sessionId":"S","params":{"data":"","sessionId":12}})"))
                  .number,
              12);
}

// Chromium sends a page's lone surrogate as an escape, which a strict reader
// refuses with the whole message; mended, the message reads with U+FFFD.
TEST(JsonRepair, IllFormedTextBecomesReplacementCharactersAndNothingElseChanges)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        std::string mended;
    } const cases[] = {
        {"well formed stays as it is", R"({"a":"x\u00e9\ud83d\ude00\n\"\\","b":[1,2.5,null]})",
         R"({"a":"x\u00e9\ud83d\ude00\n\"\\","b":[1,2.5,null]})"},
        {"lone high surrogate", R"({"t":"A\ud800B"})", R"({"t":"A\ufffdB"})"},
        {"lone low surrogate", R"({"t":"A\uDC00B"})", R"({"t":"A\ufffdB"})"},
        {"high surrogate at the end", R"({"t":"A\ud800"})", R"({"t":"A\ufffd"})"},
        {"two highs, then a pair", R"({"t":"\ud800\ud83d\ude00"})", R"({"t":"\ufffd\ud83d\ude00"})"},
        {"an escaped backslash before u is no escape", R"({"t":"\\ud800"})", R"({"t":"\\ud800"})"},
        {"outside strings nothing changes", "{\"a\":1}\xFF", "{\"a\":1}\xFF"},
        {"a stray byte", "{\"t\":\"a\xFF" "b\"}", "{\"t\":\"a" + fffd + "b\"}"},
        {"a surrogate in UTF-8", "{\"t\":\"\xED\xA0\x80\"}", "{\"t\":\"" + fffd + fffd + fffd + "\"}"},
        {"an overlong form", "{\"t\":\"\xC0\xAF\"}", "{\"t\":\"" + fffd + fffd + "\"}"},
        {"a cut sequence", "{\"t\":\"\xE4\xB8\"}", "{\"t\":\"" + fffd + fffd + "\"}"},
        {"past U+10FFFF", "{\"t\":\"\xF4\x90\x80\x80\"}",
         "{\"t\":\"" + fffd + fffd + fffd + fffd + "\"}"},
        {"well-formed UTF-8 kept", "{\"t\":\"\xE4\xB8\xAD\xF0\x9F\x98\x80\"}",
         "{\"t\":\"\xE4\xB8\xAD\xF0\x9F\x98\x80\"}"},
        {"a raw control character", std::string("{\"t\":\"a\x01" "b\"}"), R"({"t":"a\ufffdb"})"},
        {"a backslash at the very end", "{\"t\":\"\\", "{\"t\":\"\\"},
        {"a short escape at the end", R"({"t":"\ud8)", R"({"t":"\ud8)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WellFormedJson(row.text), row.mended);
    }
    // What Chromium sends for document.title = "A\uD800B": readable once mended.
    const std::string sent = R"({"method":"Runtime.bindingCalled","params":{"name":"n","payload":"A\ud800B"}})";
    EXPECT_TRUE(nlohmann::json::parse(sent, nullptr, false).is_discarded());
    nlohmann::json mended = nlohmann::json::parse(WellFormedJson(sent), nullptr, false);
    ASSERT_FALSE(mended.is_discarded());
    EXPECT_EQ(mended["params"]["payload"].get<std::string>(), "A" + fffd + "B");
}

TEST(TitleLimit, AtMostTheLimitInUtf16UnitsNeverHalfACharacter)
{
    const std::string han = "\xE4\xB8\xAD";            // one unit
    const std::string smiley = "\xF0\x9F\x98\x80";    // two units
    auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t index = 0; index < times; ++index)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string title;
        std::string kept;
    } const cases[] = {
        {"empty", "", ""},
        {"short", "Page A", "Page A"},
        {"exactly the limit", std::string(kTitleLimit, 'a'), std::string(kTitleLimit, 'a')},
        {"one over", std::string(kTitleLimit + 1, 'a'), std::string(kTitleLimit, 'a')},
        {"16 MB", std::string(16 * 1024 * 1024 + 1, 't'), std::string(kTitleLimit, 't')},
        {"Chinese counts one unit a character", repeated(han, kTitleLimit + 5), repeated(han, kTitleLimit)},
        {"a pair that fits whole", std::string(kTitleLimit - 2, 'a') + smiley + "b",
         std::string(kTitleLimit - 2, 'a') + smiley},
        {"a pair across the limit is left out", std::string(kTitleLimit - 1, 'a') + smiley,
         std::string(kTitleLimit - 1, 'a')},
        {"pairs only", repeated(smiley, kTitleLimit), repeated(smiley, kTitleLimit / 2)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(TitleWithinLimit(row.title) == row.kept)
            << TitleWithinLimit(row.title).size() << " bytes kept, " << row.kept.size() << " expected";
    }
}

TEST(NotePacing, TheFirstGoesAtOnceTheNextWaitsForItsTurn)
{
    struct Case {
        const char* name;
        bool handedOn;
        DWORD lastAt, now, delay;
    } const cases[] = {
        {"never handed on", false, 0, 12345, 0},
        {"just handed on", true, 1000, 1000, kNotePeriodMs},
        {"within the period", true, 1000, 1100, kNotePeriodMs - 100},
        {"at the period's end", true, 1000, 1000 + kNotePeriodMs, 0},
        {"long after", true, 1000, 90000, 0},
        {"across the tick count's wrap", true, 0xFFFFFFF0u, 0x10u, kNotePeriodMs - 0x20},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteDelay(row.handedOn, row.lastAt, row.now), row.delay);
    }
}

// A popup's address goes to the browser and back as ASCII alone.
TEST(Popups, AddressesHandedOutAsAscii)
{
    struct Case {
        std::string address;
        std::string ascii;
    } const cases[] = {
        {"http://a.example/b?c=d#e", "http://a.example/b?c=d#e"},
        {"http://a/%E4%B8%AD", "http://a/%E4%B8%AD"},
        {"http://a/\xE4\xB8\xAD", "http://a/%E4%B8%AD"},
        {"data:text/html,<p>\xF0\x9F\x98\x80 x", "data:text/html,<p>%F0%9F%98%80%20x"},
        {std::string("a\0b\x7F\n", 5), "a%00b%7F%0A"},
        {"", ""},
    };
    for (const Case& row : cases)
        EXPECT_EQ(AsciiAddress(row.address), row.ascii) << row.address;
}

// What a page suggests as a download's name is offered as a name only.
TEST(Downloads, SuggestedNamesMadeSafe)
{
    struct Case {
        std::wstring suggested;
        std::wstring offered;
    } const cases[] = {
        {L"report.txt", L"report.txt"},
        {L"\x62A5\x544A.txt", L"\x62A5\x544A.txt"},
        {L"..\\..\\Windows\\system.ini", L"system.ini"},
        {L"../../.bashrc", L".bashrc"},
        {L"C:\\boot.ini", L"boot.ini"},
        {L"a:b*c?d\"e<f>g|h", L"a_b_c_d_e_f_g_h"},
        {std::wstring(L"nul\0byte\x01", 9), L"nul_byte_"},
        {L"trailing. . ", L"trailing"},
        {L"...", L"download"},
        {L"", L"download"},
        {L"folder/", L"download"},
        {std::wstring(300, L'x'), std::wstring(200, L'x')},
        // A pair of surrogates is not cut in two.
        {std::wstring(199, L'x') + L"\xD83D\xDE00", std::wstring(199, L'x')},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.suggested));
        EXPECT_EQ(SafeFileName(row.suggested), row.offered);
    }
}

TEST(UserActivation, ButtonsAndKeysForFiveSeconds)
{
    EXPECT_TRUE(IsActivatingInput(WM_LBUTTONDOWN, MK_LBUTTON));
    EXPECT_TRUE(IsActivatingInput(WM_RBUTTONDOWN, MK_RBUTTON));
    EXPECT_TRUE(IsActivatingInput(WM_MBUTTONDOWN, MK_MBUTTON));
    EXPECT_TRUE(IsActivatingInput(WM_KEYDOWN, 'A'));
    EXPECT_TRUE(IsActivatingInput(WM_KEYDOWN, VK_RETURN));
    for (WPARAM key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_ESCAPE, VK_LWIN})
        EXPECT_FALSE(IsActivatingInput(WM_KEYDOWN, key)) << key;
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYUP, WM_CHAR})
        EXPECT_FALSE(IsActivatingInput(message, 'A')) << message;

    EXPECT_FALSE(StillActivated(false, 1000, 1000));
    EXPECT_TRUE(StillActivated(true, 1000, 1000));
    EXPECT_TRUE(StillActivated(true, 1000, 6000));
    EXPECT_FALSE(StillActivated(true, 1000, 6001));
    // Across the wrap of the tick count.
    EXPECT_TRUE(StillActivated(true, 0xFFFFF000u, 0x00000100u));
    EXPECT_FALSE(StillActivated(true, 0x00000100u, 0xFFFFF000u));
}

TEST(CursorShape, CssCursorsToSystemCursors)
{
    using C = SystemCursor;
    struct Case {
        std::string css;
        SystemCursor cursor;
    } const cases[] = {
        {"pointer", C::kHand},           {"text", C::kIBeam},              {"vertical-text", C::kIBeam},
        {"wait", C::kWait},              {"progress", C::kAppStarting},    {"crosshair", C::kCross},
        {"move", C::kSizeAll},           {"all-scroll", C::kSizeAll},      {"ew-resize", C::kSizeWE},
        {"col-resize", C::kSizeWE},      {"e-resize", C::kSizeWE},         {"w-resize", C::kSizeWE},
        {"ns-resize", C::kSizeNS},       {"row-resize", C::kSizeNS},       {"n-resize", C::kSizeNS},
        {"s-resize", C::kSizeNS},        {"nwse-resize", C::kSizeNWSE},    {"se-resize", C::kSizeNWSE},
        {"nesw-resize", C::kSizeNESW},   {"sw-resize", C::kSizeNESW},      {"not-allowed", C::kNo},
        {"no-drop", C::kNo},             {"help", C::kHelp},               {"default", C::kArrow},
        {"auto", C::kArrow},             {"none", C::kHidden},             {"url(x.png), none", C::kHidden},
        // Images go first with a keyword last to fall back on: the keyword counts.
        {"url(\"http://a/b.cur\") 4 4, pointer", C::kHand},
        {"url(\"a,b.png\"), url(c.png), move", C::kSizeAll},
        {"  Pointer \t", C::kHand},
        // Whatever else a page can send is the arrow.
        {"", C::kArrow},                 {"grab", C::kArrow},              {"pointerx", C::kArrow},
        {"point", C::kArrow},            {"pointer,", C::kArrow},          {std::string("pointer\0x", 9), C::kArrow},
        {std::string(100000, 'p') + "pointer", C::kArrow},                 {std::string(100000, ',') + "wait", C::kWait},
        {"\xE6\x89\x8B", C::kArrow},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.css.substr(0, 60));
        EXPECT_EQ(static_cast<int>(CursorForCss(row.css)), static_cast<int>(row.cursor));
    }
}

TEST(CursorShape, NumbersAreTheSystemCursors)
{
    struct Case {
        SystemCursor cursor;
        LPSTR system;
    } const cases[] = {
        {SystemCursor::kArrow, IDC_ARROW},       {SystemCursor::kIBeam, IDC_IBEAM},
        {SystemCursor::kWait, IDC_WAIT},         {SystemCursor::kCross, IDC_CROSS},
        {SystemCursor::kSizeNWSE, IDC_SIZENWSE}, {SystemCursor::kSizeNESW, IDC_SIZENESW},
        {SystemCursor::kSizeWE, IDC_SIZEWE},     {SystemCursor::kSizeNS, IDC_SIZENS},
        {SystemCursor::kSizeAll, IDC_SIZEALL},   {SystemCursor::kNo, IDC_NO},
        {SystemCursor::kHand, IDC_HAND},         {SystemCursor::kAppStarting, IDC_APPSTARTING},
        {SystemCursor::kHelp, IDC_HELP},
    };
    for (const Case& row : cases)
        EXPECT_EQ(MAKEINTRESOURCEA(static_cast<WORD>(row.cursor)), row.system) << static_cast<int>(row.cursor);
}

TEST(PageInput, AddressesAsTyped)
{
    struct Case {
        const char* typed;
        const char* navigated;
    } const cases[] = {
        {"http://example.com/", "http://example.com/"},
        {"https://a.b/c?d", "https://a.b/c?d"},
        {"example.com/a", "http://example.com/a"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"127.0.0.1:5000", "http://127.0.0.1:5000"},
        {"about:blank", "about:blank"},
        {"data:text/html,<p>x", "data:text/html,<p>x"},
        {"  example.com  ", "http://example.com"},
        {"", "about:blank"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NavigableAddress(row.typed), row.navigated) << row.typed;
}

TEST(PageInput, CharactersAsUtf8)
{
    struct Case {
        std::vector<std::uint16_t> units;
        std::string utf8;
    } const cases[] = {
        {{'a'}, "a"},
        {{0x4E2D, 0x6587}, "\xE4\xB8\xAD\xE6\x96\x87"},          // 中文
        {{0x00E9}, "\xC3\xA9"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},                  // a surrogate pair
        {{0xDE00, 'b'}, "b"},                                    // a lone low half is dropped
        {{0xD83D, 'c'}, "c"},                                    // a high half without its low half too
    };
    for (const Case& row : cases) {
        std::uint16_t pending = 0;
        std::string text;
        for (std::uint16_t unit : row.units)
            text += Utf8FromUnit(unit, pending);
        EXPECT_EQ(text, row.utf8);
    }
}

TEST(ImeComposition, TextAndCaretAsThePageTakesThem)
{
    struct Case {
        const char* name;
        std::u16string units;
        long cursor;
        std::string text;
        long caret;
    } const cases[] = {
        {"caret inside", u"\u4E2D\u6587", 1, "\xE4\xB8\xAD\xE6\x96\x87", 1},
        {"caret at the start", u"ni", 0, "ni", 0},
        {"caret at the end", u"ni", 2, "ni", 2},
        {"no caret given", u"ni", -1, "ni", 2},
        {"caret past the end", u"ni", 9, "ni", 2},
        {"empty: the composition ends", u"", -1, "", 0},
        // Offsets count UTF-16 units, as the input method's caret does.
        {"a surrogate pair", u"\U0001F600a", 2, "\xF0\x9F\x98\x80" "a", 2},
        {"a lone half keeps its place", u"\xD83Dx", 1, "\xEF\xBF\xBDx", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        nlohmann::json params = ImeCompositionParams(row.units, row.cursor);
        EXPECT_EQ(params["text"], row.text);
        EXPECT_EQ(params["selectionStart"], row.caret);
        EXPECT_EQ(params["selectionEnd"], row.caret);
    }
    EXPECT_EQ(Utf8FromUtf16(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PageInput, KeysButtonsAndModifiers)
{
    EXPECT_STREQ(KeyNameFor(0x08).key, "Backspace");
    EXPECT_STREQ(KeyNameFor(0x25).code, "ArrowLeft");
    EXPECT_STREQ(KeyNameFor(0x7B).key, "F12");
    EXPECT_EQ(KeyNameFor('A').key, nullptr);
    EXPECT_EQ(ModifierBits(true, true, true), 11);
    EXPECT_EQ(ModifierBits(false, true, false), 2);
    EXPECT_EQ(ButtonBits(0x0001 | 0x0010), 5);
    EXPECT_EQ(ButtonBits(0x0002 | 0x0004), 2);   // MK_SHIFT is no button
}

TEST(PageInput, PagesLaidOutAtTheDisplaysScale)
{
    struct Case {
        int width, height, dpi;
        int cssWidth, cssHeight;
        double scale;
    } const cases[] = {
        {1200, 700, 96, 1200, 700, 1.0},
        {1200, 700, 144, 800, 467, 1.5},     // 466.67 rounds up
        {1000, 600, 120, 800, 480, 1.25},
        {1920, 1080, 192, 960, 540, 2.0},
        {1, 1, 144, 1, 1, 1.5},              // never below one CSS pixel
        {0, 0, 96, 1, 1, 1.0},
        {-5, 300, 96, 1, 300, 1.0},
        {800, 600, 0, 800, 600, 1.0},        // no DPI known: 96
        {800, 600, -1, 800, 600, 1.0},
        {800, 800, 100000, 100, 100, 8.0},   // an absurd DPI is held at 8 times
    };
    for (const Case& row : cases) {
        PageMetrics metrics = MetricsForWindow(row.width, row.height, row.dpi);
        EXPECT_EQ(metrics.cssWidth, row.cssWidth) << row.width << " at " << row.dpi;
        EXPECT_EQ(metrics.cssHeight, row.cssHeight) << row.height << " at " << row.dpi;
        EXPECT_DOUBLE_EQ(metrics.scale, row.scale) << row.dpi;
    }
    EXPECT_DOUBLE_EQ(PageCoordinate(150, 1.5), 100.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(-3, 1.5), -2.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(7, 0.0), 7.0);
}

}  // namespace
}  // namespace devtools
