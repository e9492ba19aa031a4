// The DevTools engine's pure parts: the pipe's messages, base64, the launch
// script, message routing and input conversion.
#include "engines/devtools/address_text.h"
#include "engines/devtools/base64.h"
#include "engines/devtools/cdp_events.h"
#include "engines/devtools/chromium_launch.h"
#include "engines/devtools/click_count.h"
#include "engines/devtools/clipboard_text.h"
#include "engines/devtools/context_menu_items.h"
#include "engines/devtools/css_color.h"
#include "engines/devtools/drop_down_place.h"
#include "engines/devtools/cursor_shape.h"
#include "engines/devtools/download_names.h"
#include "engines/devtools/field_date.h"
#include "engines/devtools/frame_message.h"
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

// Builds a string from byte values given as ints, so that a table row can hold 0x00 or 0xFF. The
// length comes from the list and not from a terminator, so Bytes({0xFF, 0xFE, 0x00}) is three
// bytes long.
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
    // One splitter takes the whole list of pieces because it carries the unfinished message from
    // one Feed to the next. With a new one for each piece, "{\"a\"", ":1" and "}" plus a NUL would
    // never join into a message.
    PipeMessageSplitter splitter;
    std::vector<std::string> messages;
    for (const std::string& piece : pieces)
        splitter.Feed(piece.data(), piece.size(), messages);
    // Read after the last piece, this counts the bytes held back because no NUL has come yet: 4
    // for a trailing {"b", 0 when the input ended on a NUL.
    if (pending != nullptr)
        *pending = splitter.Pending();
    return messages;
}

// Checks the framing rule of the pipe: a NUL ends a message, and where the reads happen to break
// has no influence. A message of no bytes is dropped and not handed on as an empty string, so two
// NULs in a row yield nothing between them.
TEST(PipeMessages, SplitAtEachNulWhateverThePieces)
{
    using Messages = std::vector<std::string>;
    // 3,145,745 bytes, a length that is no round number of kilobytes. Its row cuts it after
    // 1,000,000 bytes, so the splitter has to join two large pieces.
    const std::string big(3 * 1024 * 1024 + 17, 'x');
    // Made from a count and a character, since a string built from the literal "\0" would stop at
    // the NUL and be empty.
    const std::string nul(1, '\0');
    // The last two rows end without a NUL. In "{\"a\":" followed by "1", no message comes out and
    // 5 + 1 = 6 bytes stay pending.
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
        // An ASSERT, because the loop below uses one index for both lists and would read past the
        // end of the shorter one if the counts differed.
        ASSERT_EQ(messages.size(), row.messages.size());
        // The comparison sits inside EXPECT_TRUE so that a failure prints only the index, not two
        // texts of three megabytes.
        for (std::size_t index = 0; index < messages.size(); ++index)
            EXPECT_TRUE(messages[index] == row.messages[index]) << "message " << index;
        EXPECT_EQ(pending, row.pending);
    }
}

// Ties the sending side to the receiving side: PipeMessage adds exactly one NUL and changes
// nothing else, and the splitter takes exactly that NUL off again. The bytes beyond ASCII in the
// address must pass through as they are.
TEST(PipeMessages, WhatGoesDownThePipeComesBackOut)
{
    const std::string json = "{\"id\":7,\"method\":\"Page.navigate\",\"params\":{\"url\":\"http://a/\xE4\xB8\xAD\"}}";
    const std::string message = PipeMessage(json);
    ASSERT_EQ(message.size(), json.size() + 1);
    EXPECT_EQ(message.back(), '\0');
    // Byte by byte, the way a slow pipe could hand it over.
    std::vector<std::string> bytes;
    // Two messages back to back, so the NUL of the first is directly followed by the start of the
    // second. Each piece is built with a length of 1, which keeps the NUL itself as a piece of one
    // byte.
    for (char c : message + message)
        bytes.push_back(std::string(1, c));
    EXPECT_EQ(Split(bytes), (std::vector<std::string>{json, json}));
}


TEST(Base64, RoundTripsAndRefusesWhatCannotBe)
{
    // "f" is 0x66, or 01100110: the first six bits are 25, 'Z', the remaining 10 filled up with
    // zeros is 32, 'g', and two '=' complete the group. FF FE 00 gives the values 63, 63, 56 and
    // 0, "//4A", which covers '/' and a zero byte that must survive decoding.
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
    // In turn: a length that is no multiple of four, a group with only six bits of data, a
    // character after the padding, a character outside the alphabet, and padding at the front.
    for (const char* broken : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zm9"}) {
        SCOPED_TRACE(broken);
        std::string decoded;
        EXPECT_FALSE(Base64Decode(broken, decoded));
    }
}

// The long groups are decoded apart from the last: every length, and a
// character out of place anywhere, in a text of many groups.
TEST(Base64, EveryLengthAndEveryPlaceOfABrokenCharacter)
{
    // Grows by one byte at the end of each round, so round n encodes exactly n bytes. Lengths 0 to
    // 70 run many times through the three remainders of a division by three, and so through texts
    // with no, one and two '='.
    std::string bytes;
    for (int length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        // inPlace first holds the encoded text and is later overwritten with the decoded bytes.
        // The decoding into a separate string has to come first, while the text is still there.
        std::string decoded, inPlace = Base64Encode(bytes);
        EXPECT_TRUE(Base64Decode(inPlace, decoded));
        EXPECT_EQ(decoded, bytes);
        EXPECT_TRUE(Base64DecodeInPlace(inPlace));
        EXPECT_EQ(inPlace, bytes);
        // The multiplier is odd, so the bytes do not repeat within the loop: 13, 110, 207, then
        // 304, which is cut to 48. Values from 128 up are among them, so the sign of char gets
        // tested too.
        bytes.push_back(static_cast<char>(length * 97 + 13));
    }
    // The loop has pushed 71 bytes by now, 23 groups of three and two left over. The text is
    // therefore 96 characters long and ends in a single '='.
    const std::string text = Base64Encode(bytes);
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (char broken : {'!', '=', '\0', '\x80', '\xC0', '\xFF'}) {
            std::string wrong = text;
            wrong[at] = broken;
            std::string decoded;
            // '=' stands only at the end.
            if (broken == '=' && at + 2 >= text.size() && (at + 1 == text.size() || wrong.back() == '='))
                continue;
            SCOPED_TRACE(at);
            EXPECT_FALSE(Base64Decode(wrong, decoded));
            // A refused text leaves nothing in the output, even when the broken character stands
            // in the last group and the groups before it were sound.
            EXPECT_TRUE(decoded.empty());
            // Runs last because it works inside wrong itself. Only the refusal is checked, not
            // what the string holds afterwards.
            EXPECT_FALSE(Base64DecodeInPlace(wrong));
        }
    }
}

// A frame's message is read with its picture set aside, or declined and
// read whole; either way its reader sees what reading it whole gives.
TEST(FrameMessage, ReadAsAWholeReadingGivesOrDeclined)
{
    // Opens with the quote that closes the picture's string, as start ends with the quote that
    // opens it, so start + picture + tail is one whole message. It has two fields named sessionId:
    // a number inside params and a string at the outer level.
    const std::string tail =
        R"(","metadata":{"offsetTop":0,"pageScaleFactor":1,"deviceWidth":1594,"deviceHeight":855,)"
        R"("timestamp":1.5},"sessionId":1},"sessionId":"E19524"})";
    const std::string start = R"({"method":"Page.screencastFrame","params":{"data":")";
    // setAside says whether ReadFrameMessage takes the message or declines it. It takes only the
    // exact opening in start, a picture without escapes or unusual bytes, and a well-formed rest
    // with no second data. With "data":"QUJD","data":"" a whole reading gives the empty string, so
    // setting QUJD aside would change the result.
    struct Case {
        std::string text;
        bool setAside;
    } const cases[] = {
        {start + "/9j/4AAQSkZJRgABAQ==" + tail, true},
        {start + tail, true},
        {start + std::string(100000, 'A') + tail, true},
        // An escape is left to the JSON reader.
        {start + "/9j\\/4AAQ" + tail, false},
        {start + "\\u0041BCD" + tail, false},
        // So is what that reader refuses or mends: a byte beyond ASCII, a
        // raw control character.
        {start + std::string(40, 'A') + "\x9f" + "QUJD" + tail, false},
        {start + "QU\tJD" + tail, false},
        // Another field first, another method, another form.
        {R"({"method":"Page.screencastFrame","params":{"sessionId":1,"data":"QUJD"},"sessionId":"S"})", false},
        {R"({"method":"Page.frameNavigated","params":{"data":"QUJD"}})", false},
        {R"({ "method":"Page.screencastFrame","params":{"data":"QUJD"}})", false},
        // Cut off, not JSON after the picture, or a second picture.
        {start + "QUJD", false},
        {start + "QUJD\",\"metadata\":{", false},
        {start + "QUJD\",\"data\":\"RUZH\"},\"sessionId\":\"S\"}", false},
        {start + "QUJD\"}}trailing", false},
        // The JSON reader keeps the last of a name given twice.
        {start + "QUJD\",\"data\":\"\"}}", false},
        {start + "QUJD\"},\"params\":{\"data\":\"\"}}", false},
        {"", false},
    };
    for (const Case& row : cases) {
        // Only the first 120 characters go into the trace, since one row holds a picture of
        // 100,000.
        SCOPED_TRACE(row.text.substr(0, 120));
        // The arguments turn exceptions off, so a broken text gives a discarded value and does not
        // throw. That value is never compared: the rows with broken JSON expect to be declined.
        const nlohmann::json whole = nlohmann::json::parse(row.text, nullptr, false);
        // A copy, because ReadFrameMessage changes the text it is given when it accepts it, while
        // the row must stay as it was for the comparison below.
        std::string text = row.text;
        nlohmann::json message;
        const bool setAside = ReadFrameMessage(text, message);
        EXPECT_EQ(setAside, row.setAside);
        if (setAside) {
            EXPECT_EQ(message, whole);
            // Accepting a message uses up its text, so a caller must not read the string
            // afterwards.
            EXPECT_TRUE(text.empty());
        } else {
            // Declining must leave the text untouched down to the last byte, because the caller
            // still has to hand that same string to the JSON reader.
            EXPECT_EQ(text, row.text);
        }
    }
}

// The picture is scanned sixteen bytes a step: whatever stops the scan is
// seen wherever it stands against a step, up to the picture's last byte.
TEST(FrameMessage, WhatEndsThePlainTextIsSeenAtEveryPlace)
{
    const std::string start = R"({"method":"Page.screencastFrame","params":{"data":")";
    // Lengths 0 to 40 cover two full steps of sixteen and half of a third, so the stopping byte
    // lands at each of the sixteen places of a step at least twice.
    for (int length = 0; length <= 40; ++length) {
        // A backslash, a control character, and the lowest and highest bytes beyond ASCII. The
        // last two are negative where char is signed, which a comparison made for the wrong sign
        // would let through.
        for (char stop : {'\\', '\x01', '\x80', '\xFF'}) {
            SCOPED_TRACE(length);
            std::string text = start + std::string(length, 'A') + stop + "A\"}}";
            nlohmann::json message;
            EXPECT_FALSE(ReadFrameMessage(text, message));
        }
        // The same length without the stopping byte has to be accepted, which shows that the
        // refusals above come from that byte and not from the length. Length 0 is an empty
        // picture.
        std::string text = start + std::string(length, 'A') + "\"}}";
        nlohmann::json message;
        ASSERT_TRUE(ReadFrameMessage(text, message));
        EXPECT_EQ(message["params"]["data"], std::string(length, 'A'));
    }
}

// The script is not run here; it is checked as text, first for the parts it must contain, then for
// what must not be in it, and then for the order of its steps.
TEST(ChromiumLaunch, DrivenThroughPipesWithAFreshProfileAndSandboxOffOnlyForRoot)
{
    std::string script = ChromiumLaunchScript("/tmp/run-1", "/usr/bin/chromium", 1200, 700);
    // With --remote-debugging-pipe Chromium reads commands from descriptor 3 and writes answers to
    // descriptor 4, so the script opens exactly these two on the FIFOs. Mode 600 and the folder's
    // 700 keep other users out of them. Chromium refuses to run as root with its sandbox on, hence
    // the check for uid 0. The sizes 1200 and 700 come back as --window-size=1200,700.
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
    // With the line above, this makes sure the pipe is the only way to drive the browser; a
    // debugging port could be reached by other programs on the machine.
    EXPECT_EQ(script.find("--remote-debugging-address"), std::string::npos);
    // The browser is told the pipes are there only once they are, and
    // Chromium starts only once it holds both.
    EXPECT_LT(script.find("mkfifo"), script.find(": > \"$run/pipes\""));
    // The positions of first occurrences stand for the order in which the shell runs the lines.
    // Writing the connected file before the FIFOs are open would announce a link that is not there
    // yet.
    EXPECT_LT(script.find("exec 3<"), script.find(": > \"$run/connected\""));
    EXPECT_LT(script.find(": > \"$run/connected\""), script.find("exec setsid"));
    // The variables must be exported before exec: Chromium inherits the environment of that
    // moment, and a successful exec replaces the shell, so nothing after it would run.
    EXPECT_LT(script.find("export HOME"), script.find("exec setsid"));
    // The sandbox goes only through the uid check.
    EXPECT_EQ(script.find("--no-sandbox"), script.rfind("--no-sandbox"));
    // A negative number makes kill signal a whole process group, here that of the leader 4321, and
    // the plain number signals the one process. The space after 4321 in the searched text keeps a
    // longer number such as 43210 from matching.
    std::string stop = ChromiumStopCommand(4321, "/tmp/run-1");
    for (const char* part : {"kill -TERM -4321", "kill -KILL -4321", "kill -KILL 4321 ", "rm -rf '/tmp/run-1'"})
        EXPECT_NE(stop.find(part), std::string::npos) << part;
    // No pid, no group to end: a start that failed early leaves its folder only.
    EXPECT_EQ(ChromiumStopCommand(0, "/tmp/run-1"), "rm -rf '/tmp/run-1'");
    // Without a double quote inside, the command can stand within a double-quoted argument and not
    // end it early.
    EXPECT_EQ(stop.find('"'), std::string::npos);
    // A quote in the folder's name stays inside its word.
    EXPECT_EQ(ChromiumStopCommand(0, "/tmp/a'b; rm -rf ~"), "rm -rf '/tmp/a'\\''b; rm -rf ~'");
    // Inside single quotes the shell has no escape, so a quote is written as '\'': close the word,
    // add an escaped quote, open it again. The line end in the searched text shows that nothing
    // follows the assignment on its line.
    EXPECT_NE(ChromiumLaunchScript("/tmp/a'b", "/usr/bin/chromium", 1200, 700).find("run='/tmp/a'\\''b'\n"),
              std::string::npos);
    EXPECT_NE(ChromiumLaunchScript("/tmp/run-1", "/opt/it's", 1200, 700).find("chromium='/opt/it'\\''s'\n"),
              std::string::npos);
}

// Single quotes switch off all expansion in a POSIX shell, so only the quote itself needs care.
// That is why $(id), backticks and the semicolon come through unchanged within the outer quotes.
TEST(ChromiumLaunch, ShellQuotedKeepsEveryTextOneWord)
{
    // "it's" becomes 'it' then \' then 's', three parts with no space between them and so one
    // word. The empty text must give '', as it would otherwise vanish from the command line
    // instead of staying an empty argument.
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

// The stack below the caller filled with handle: what the next call finds
// in the locals it leaves unset.
__attribute__((noinline)) void FillStackBelow(HANDLE handle)
{
    // 16384 handles are 128 KB in a 64-bit build. volatile keeps the compiler from dropping stores
    // that nothing reads, and the noinline above gives the array a frame of its own, in the region
    // the next call will use.
    volatile HANDLE area[16384];
    for (volatile HANDLE& slot : area)
        slot = handle;
}

// Wine fills the process information of a Unix program's start from stale
// stack: here, with a handle of this process, which must stay open.
TEST(ChromiumLaunch, AUnixProgramsStartClosesNoHandleOfOurs)
{
    // Manual reset and signalled from the start, so a wait of 0 ms succeeds for as long as the
    // handle is open, and waiting does not change its state.
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    // Has to stand right before the start: a call in between would write its own values over the
    // stack just filled, and the test would no longer show anything.
    FillStackBelow(event);
    // Wine shows the Unix root as drive Z:, so this is /bin/sh, told to run a command that ends at
    // once.
    ASSERT_TRUE(StartUnixProgram("Z:\\bin\\sh -c true"));
    // If the start had closed the stale handle, the wait would fail with WAIT_FAILED instead of
    // reporting the event as signalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the start closed a handle of this process";
    CloseHandle(event);
    // A program that does not exist is reported as false, so a caller can tell a failed start from
    // one that went through.
    EXPECT_FALSE(StartUnixProgram("Z:\\no\\such\\program"));
}

// Runs whole protocol messages through ClassifyMessage, which sorts them by method and params into
// one kind of event. Anything it does not know, or that lacks a part the event needs, becomes
// kIgnored and raises no error.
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
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionAction","payload":"{}","executionContextId":4}})",
         CdpEvent::kAction, "S", "{}", "", ""},
        {R"({"method":"Runtime.bindingCalled","sessionId":"S","params":{"name":"__pelitravionAction","payload":"{}"}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.fileChooserOpened","sessionId":"S","params":{"frameId":"F","mode":"selectMultiple","backendNodeId":9}})",
         CdpEvent::kFileChooser, "S", "selectMultiple", "", ""},
        {R"({"method":"Page.fileChooserOpened","sessionId":"S","params":{"frameId":"F","mode":"selectSingle"}})",
         CdpEvent::kIgnored, "S", "", "", ""},
        {R"({"method":"Page.frameNavigated","sessionId":"S","params":{"frame":{"id":"F","url":"chrome-error://chromewebdata/","unreachableUrl":"http://hello%20world/"}}})",
         CdpEvent::kAddress, "S", "http://hello%20world/", "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        nlohmann::json message = nlohmann::json::parse(row.message, nullptr, false);
        // Checks the row itself: with a typing error in its JSON the message would be classified
        // as ignored, and the rows that expect kIgnored would pass for the wrong reason.
        ASSERT_FALSE(message.is_discarded());
        // A message is classified alike whether it is kept or its parts
        // may be moved out.
        nlohmann::json moved = message;
        for (const CdpEvent& event : {ClassifyMessage(message), ClassifyMessage(std::move(moved))}) {
            EXPECT_EQ(event.kind, row.kind);
            // An ignored message has only its kind checked. Its other columns in the table are not
            // compared, so nothing may be concluded from them.
            if (row.kind == CdpEvent::kIgnored)
                continue;
            EXPECT_EQ(event.session, row.session);
            EXPECT_EQ(event.text, row.text);
            EXPECT_EQ(event.target, row.target);
            EXPECT_EQ(event.opener, row.opener);
        }
    }
    // id, errorPage and number have no column in the table and are checked one by one from here
    // on. The id is what links a response to the command that asked for it.
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(R"({"id":7,"result":{}})")).id, 7);
    EXPECT_TRUE(ClassifyMessage(nlohmann::json::parse(
                    R"({"method":"Page.frameNavigated","params":{"frame":{"id":"F","url":"chrome-error://x/","unreachableUrl":"http://u/"}}})"))
                    .errorPage);
    // Counterpart to the check above: an ordinary address without unreachableUrl must not be
    // marked as an error page.
    EXPECT_FALSE(ClassifyMessage(nlohmann::json::parse(
                     R"({"method":"Page.frameNavigated","params":{"frame":{"id":"F","url":"http://u/"}}})"))
                     .errorPage);
    // For an action, number carries the executionContextId, the script context in which the
    // binding was called.
    EXPECT_EQ(ClassifyMessage(nlohmann::json::parse(
                  R"({"method":"Runtime.bindingCalled","params":{"name":"__pelitravionAction","payload":"","executionContextId":4}})"))
                  .number,
              4);
    // For a screencast frame, number is the sessionId inside params, 12, and not the outer "S".
    // The protocol wants this number back in Page.screencastFrameAck.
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
    // Proves the premise: read directly, the whole message is refused, not just the payload. The
    // raw string literal hands the escape to the parser as six characters.
    EXPECT_TRUE(nlohmann::json::parse(sent, nullptr, false).is_discarded());
    nlohmann::json mended = nlohmann::json::parse(WellFormedJson(sent), nullptr, false);
    ASSERT_FALSE(mended.is_discarded());
    EXPECT_EQ(mended["params"]["payload"].get<std::string>(), "A" + fffd + "B");
}

TEST(TitleLimit, AtMostTheLimitInUtf16UnitsNeverHalfACharacter)
{
    const std::string han = "\xE4\xB8\xAD";            // one unit
    const std::string smiley = "\xF0\x9F\x98\x80";    // two units
    // Repeats a whole character, so a length can be given in characters even when each takes three
    // or four bytes.
    auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t index = 0; index < times; ++index)
            text += piece;
        return text;
    };
    // A character of four UTF-8 bytes counts as two units. With kTitleLimit - 1 letters before it,
    // a pair would end one unit over the limit, so it is dropped whole and the title stays one
    // unit short. A title of Chinese text keeps kTitleLimit characters and is therefore three
    // times as long in bytes.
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
        // Compared inside EXPECT_TRUE and explained with the two sizes, so that the row of 16 MB
        // does not print its title when it fails.
        EXPECT_TRUE(TitleWithinLimit(row.title) == row.kept)
            << TitleWithinLimit(row.title).size() << " bytes kept, " << row.kept.size() << " expected";
    }
}

TEST(NotePacing, TheFirstGoesAtOnceTheNextWaitsForItsTurn)
{
    // The delay is the period less the time since the last note, and 0 once the period is over.
    // Across the wrap the unsigned difference 0x10 - 0xFFFFFFF0 is 0x20, so 32 ms have passed and
    // kNotePeriodMs - 0x20 remain. Before the first note lastAt has no meaning and must not be
    // used.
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
    // Bytes beyond ASCII, control characters and spaces are percent-encoded one by one, so E4 B8
    // AD becomes %E4%B8%AD. A '%' already there is left alone, otherwise %E4 would turn into %25E4
    // and name another address. The explicit length of 5 brings the NUL into the row.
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
    // Only what follows the last slash of either kind is kept. Characters Windows forbids in names
    // become '_', dots and spaces at the end are cut off, and a name with nothing left becomes
    // "download". At most 200 units remain: after 199 letters a surrogate pair would reach 201,
    // and a cut at 200 would leave half of it, so it goes whole.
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
        // PrintToString shows the NUL and the control character of such a name as escapes, so the
        // trace stays readable.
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
    // Modifiers, Escape and the Windows key are pressed without meaning the page, so they do not
    // activate it.
    for (WPARAM key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_ESCAPE, VK_LWIN})
        EXPECT_FALSE(IsActivatingInput(WM_KEYDOWN, key)) << key;
    // 'A' counts with WM_KEYDOWN, as checked above, so it is the message that is refused here and
    // not the key.
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYUP, WM_CHAR})
        EXPECT_FALSE(IsActivatingInput(message, 'A')) << message;

    // With no input so far the answer is no, even though the two times are equal and would
    // otherwise count as just now.
    EXPECT_FALSE(StillActivated(false, 1000, 1000));
    EXPECT_TRUE(StillActivated(true, 1000, 1000));
    // The limit belongs to the span: after exactly 5000 ms the page still counts as activated,
    // after 5001 ms it does not.
    EXPECT_TRUE(StillActivated(true, 1000, 6000));
    EXPECT_FALSE(StillActivated(true, 1000, 6001));
    // Across the wrap of the tick count.
    EXPECT_TRUE(StillActivated(true, 0xFFFFF000u, 0x00000100u));
    // The same two times in the other order: the unsigned difference is 0xFFFFEF00 ms, far over
    // the limit. In the line above it is 0x1100, or 4352 ms, and within it.
    EXPECT_FALSE(StillActivated(true, 0x00000100u, 0xFFFFF000u));
}

// The part after the last comma decides, with blanks around it removed and case ignored, and it
// must match a keyword as a whole. What does not match gives the arrow, so a page cannot cause an
// error with its cursor value.
TEST(CursorShape, CssCursorsToSystemCursors)
{
    using C = SystemCursor;
    // In url("a,b.png"), url(c.png), move the comma inside the quotes does no harm, since only the
    // text after the last comma is looked at. "pointer," has nothing after its comma and gives the
    // arrow. A NUL does not end the word either: "pointer\0x" is nine characters and no keyword.
    // The two long rows put 100,000 characters in front of the word.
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
        // Compared as ints, so a failure prints the cursor numbers.
        EXPECT_EQ(static_cast<int>(CursorForCss(row.css)), static_cast<int>(row.cursor));
    }
}

// The values of SystemCursor are the resource numbers of the Windows cursors, so a cast is enough
// to load one. Renumbering the enum would load the wrong cursors. kHidden is not in the table, as
// no system cursor stands for it.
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
    // The IDC_ names are small numbers dressed as string pointers. MAKEINTRESOURCEA dresses the
    // enum's value the same way, so comparing the pointers compares the numbers and no string is
    // read.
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
        // No address at all: Chromium's error page says so.
        {"hello world", "http://hello world"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NavigableAddress(row.typed), row.navigated) << row.typed;
}

TEST(PageInput, WindowsPathsAndFileAddresses)
{
    // A drive path is a letter, a colon and a slash of either kind, with leading blanks allowed.
    // "C:docs", relative to the drive's current folder, and a \\server path are not.
    struct DriveCase {
        const char* text;
        bool drivePath;
    } const drives[] = {
        {"C:\\docs\\a.html", true}, {"z:/tmp/x", true}, {"  D:\\", true}, {"C:", false}, {"C:docs", false},
        {"http://a/", false},       {"1:\\x", false},   {"", false},       {"\\\\server\\share", false},
    };
    for (const DriveCase& row : drives)
        EXPECT_EQ(IsDrivePath(row.text), row.drivePath) << row.text;

    // '%', '#' and '?' must be encoded, since in an address they would begin an escape, a fragment
    // or a query: "100%#?.html" becomes "100%25%23%3F.html". A '%' is always part of the name
    // here, whereas AsciiAddress takes it as already encoded and leaves it.
    struct FileCase {
        const char* path;
        const char* address;
    } const files[] = {
        {"/tmp/a.html", "file:///tmp/a.html"},
        {"/home/u/My Docs/a b.html", "file:///home/u/My%20Docs/a%20b.html"},
        {"/x/\xE4\xB8\xAD.html", "file:///x/%E4%B8%AD.html"},
        {"/x/100%#?.html", "file:///x/100%25%23%3F.html"},
    };
    for (const FileCase& row : files)
        EXPECT_EQ(FileAddressOfUnixPath(row.path), row.address) << row.path;
}

TEST(PageInput, KeysTheViewActsOnItself)
{
    // Windows virtual-key codes, with the number pad's keys apart from those of the main block, so
    // that both sets are seen to zoom.
    constexpr unsigned kInsert = 0x2D, kDelete = 0x2E, kPlus = 0xBB, kMinus = 0xBD, kNumPlus = 0x6B, kNumMinus = 0x6D,
                       kNumZero = 0x60;
    // Shift is allowed with V and with plus, but Ctrl+Shift+C and Ctrl+Shift+Delete stay with the
    // page. Windows reports AltGr as Ctrl and Alt together, so any row with alt gives kNone;
    // otherwise typing a character with AltGr+C would copy instead.
    struct Case {
        const char* name;
        unsigned key;
        bool control, shift, alt;
        KeyCommand command;
    } const cases[] = {
        {"Ctrl+C", 'C', true, false, false, KeyCommand::kCopy},
        {"Ctrl+Insert", kInsert, true, false, false, KeyCommand::kCopy},
        {"Ctrl+X", 'X', true, false, false, KeyCommand::kCut},
        {"Shift+Delete", kDelete, false, true, false, KeyCommand::kCut},
        {"Ctrl+V", 'V', true, false, false, KeyCommand::kPaste},
        {"Ctrl+Shift+V", 'V', true, true, false, KeyCommand::kPaste},
        {"Shift+Insert", kInsert, false, true, false, KeyCommand::kPaste},
        {"Ctrl+=", kPlus, true, false, false, KeyCommand::kZoomIn},
        {"Ctrl+Shift+= (Ctrl++)", kPlus, true, true, false, KeyCommand::kZoomIn},
        {"Ctrl+Num+", kNumPlus, true, false, false, KeyCommand::kZoomIn},
        {"Ctrl+-", kMinus, true, false, false, KeyCommand::kZoomOut},
        {"Ctrl+Num-", kNumMinus, true, false, false, KeyCommand::kZoomOut},
        {"Ctrl+0", '0', true, false, false, KeyCommand::kZoomReset},
        {"Ctrl+Num0", kNumZero, true, false, false, KeyCommand::kZoomReset},
        {"C alone", 'C', false, false, false, KeyCommand::kNone},
        {"V alone", 'V', false, false, false, KeyCommand::kNone},
        {"Delete alone", kDelete, false, false, false, KeyCommand::kNone},
        {"Ctrl+A is the page's", 'A', true, false, false, KeyCommand::kNone},
        {"Ctrl+F is the page's", 'F', true, false, false, KeyCommand::kNone},
        {"AltGr+C types a character", 'C', true, false, true, KeyCommand::kNone},
        {"AltGr+V", 'V', true, false, true, KeyCommand::kNone},
        {"Ctrl+Shift+C", 'C', true, true, false, KeyCommand::kNone},
        {"Ctrl+Shift+Delete", kDelete, true, true, false, KeyCommand::kNone},
        {"0 alone", '0', false, false, false, KeyCommand::kNone},
    };
    for (const Case& row : cases)
        EXPECT_EQ(KeyCommandFor(row.key, row.control, row.shift, row.alt), row.command) << row.name;
}

TEST(PageInput, LetterAndDigitKeysByName)
{
    // Shift changes the key's name from "f" to "F" but not its code, which names the physical key.
    // A key that is neither letter nor digit gets two empty strings, which tells the caller to
    // look elsewhere.
    struct Case {
        unsigned key;
        bool shift;
        const char* name;
        const char* code;
    } const cases[] = {
        {'F', false, "f", "KeyF"}, {'F', true, "F", "KeyF"}, {'A', false, "a", "KeyA"}, {'Z', false, "z", "KeyZ"},
        {'0', false, "0", "Digit0"}, {'9', false, "9", "Digit9"}, {0x70, false, "", ""}, {0xBB, false, "", ""},
    };
    for (const Case& row : cases) {
        const CharacterKey key = CharacterKeyName(row.key, row.shift);
        EXPECT_EQ(key.key, row.name) << row.key;
        EXPECT_EQ(key.code, row.code) << row.key;
    }
}

TEST(PageInput, ZoomStepsAndTheirLayout)
{
    // Level 0 is 100 %, and the levels run from -7 for 25 % up to 9 for 500 %. Both functions hold
    // at these ends: ZoomFactor for a level beyond the table, NextZoomLevel for a step that would
    // leave it.
    EXPECT_DOUBLE_EQ(ZoomFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(ZoomFactor(1), 1.1);
    EXPECT_DOUBLE_EQ(ZoomFactor(-1), 0.9);
    EXPECT_DOUBLE_EQ(ZoomFactor(9), 5.0);
    EXPECT_DOUBLE_EQ(ZoomFactor(-7), 0.25);
    EXPECT_DOUBLE_EQ(ZoomFactor(100), 5.0) << "past the table: its end";
    EXPECT_DOUBLE_EQ(ZoomFactor(-100), 0.25);
    EXPECT_EQ(NextZoomLevel(0, +1), 1);
    EXPECT_EQ(NextZoomLevel(0, -1), -1);
    EXPECT_EQ(NextZoomLevel(9, +1), 9) << "held at the largest";
    EXPECT_EQ(NextZoomLevel(-7, -1), -7) << "held at the smallest";
    // At 96 DPI the display's own scale is 1, so the zoom is the whole scale: 1100 / 1.1 = 1000
    // and 550 / 1.1 = 500 CSS pixels.
    PageMetrics zoomed = MetricsForWindow(1100, 550, 96, 1.1);
    EXPECT_EQ(zoomed.cssWidth, 1000);
    EXPECT_EQ(zoomed.cssHeight, 500);
    EXPECT_DOUBLE_EQ(zoomed.scale, 1.1);
    // Display scale and zoom multiply: 144 / 96 = 1.5, times 2.0 is 3.0, and 1500 / 3 = 500.
    PageMetrics both = MetricsForWindow(1500, 900, 144, 2.0);
    EXPECT_EQ(both.cssWidth, 500);
    EXPECT_DOUBLE_EQ(both.scale, 3.0);
    // A zoom of 0 is read as 1, which also keeps the width from being divided by zero.
    EXPECT_DOUBLE_EQ(MetricsForWindow(800, 600, 96, 0.0).scale, 1.0) << "no zoom is 100 %";
}

TEST(ClipboardText, BetweenThePageAndTheWindowsClipboard)
{
    // page is UTF-8 with LF line ends, clipboard is UTF-16 with CR LF; the table below and toPage
    // test the two directions. An ill-formed sequence becomes one U+FFFD as a whole, so C0 AF
    // gives one, where WellFormedJson puts one for each byte.
    struct Case {
        const char* name;
        std::string page;
        std::u16string clipboard;
    } const toClipboard[] = {
        {"plain", "abc", u"abc"},
        {"lines end in CR LF", "a\nb\n", u"a\r\nb\r\n"},
        {"CR LF stays one line end", "a\r\nb", u"a\r\nb"},
        {"a lone CR", "a\rb", u"a\r\nb"},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
        {"beyond the BMP", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a cut-off sequence", "a\xE4\xB8", u"a\uFFFD"},
        {"a stray continuation byte", "\x80z", u"\uFFFDz"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"empty", "", u""},
    };
    for (const Case& row : toClipboard)
        EXPECT_EQ(ClipboardTextFromPage(row.page), row.clipboard) << row.name;

    // Not simply the reverse of the first table: CR LF and a lone CR both turn into LF. Clipboard
    // text ends at its first NUL even when the block is longer, so of the five units in "ab\0cd"
    // only "ab" is taken.
    const Case toPage[] = {
        {"CR LF to LF", "a\nb", u"a\r\nb"},
        {"a lone CR", "a\nb", u"a\rb"},
        {"ends at the NUL", "ab", std::u16string(u"ab\0cd", 5)},
        {"Chinese", "\xE4\xB8\xAD", u"\u4E2D"},
        {"a lone surrogate", "\xEF\xBF\xBD", std::u16string(1, char16_t(0xD800))},
    };
    for (const Case& row : toPage)
        EXPECT_EQ(PageTextFromClipboard(row.clipboard), row.page) << row.name;
}

TEST(ContextMenu, ItemsForWhatIsUnderTheMouse)
{
    using Items = std::vector<std::pair<MenuCommand, bool>>;   // command, enabled
    // A separator is an item like the others with its own command, and it is reported as not
    // enabled.
    const MenuCommand kSeparator = MenuCommand::kSeparator;
    // Sets canGoBack and clipboardHasText for all rows and leaves the way forward at its default.
    // That is why Back and Paste are enabled in the table and Forward is not.
    auto context = [](const char* link, const char* image, bool editable, bool password, bool selected) {
        PageContext made;
        made.link = link;
        made.image = image;
        made.editable = editable;
        made.password = password;
        made.selected = selected;
        made.canGoBack = true;
        made.clipboardHasText = true;
        return made;
    };
    // Groups appear only for what is under the mouse, with a separator between two groups and none
    // at the ends. The page's own commands come only when there is no link, image, selection or
    // field. A field's commands are always listed and merely disabled, and a password field keeps
    // Cut and Copy disabled even with a selection. A javascript: link is recognised despite a
    // leading space and mixed case.
    struct Case {
        const char* name;
        PageContext context;
        Items items;
    } const cases[] = {
        {"the page", context("", "", false, false, false),
         {{MenuCommand::kBack, true}, {MenuCommand::kForward, false}, {MenuCommand::kReload, true}, {kSeparator, false},
          {MenuCommand::kSelectAll, true}}},
        {"a link", context("http://a/", "", false, false, false),
         {{MenuCommand::kOpenLinkInNewTab, true}, {MenuCommand::kCopyLinkAddress, true}}},
        {"a javascript: link opens nowhere else", context(" JavaScript:go()", "", false, false, false),
         {{MenuCommand::kCopyLinkAddress, true}}},
        {"an image", context("", "http://a/i.png", false, false, false), {{MenuCommand::kCopyImageAddress, true}}},
        {"an image in a link", context("http://a/", "http://a/i.png", false, false, false),
         {{MenuCommand::kOpenLinkInNewTab, true}, {MenuCommand::kCopyLinkAddress, true}, {kSeparator, false},
          {MenuCommand::kCopyImageAddress, true}}},
        {"a selection", context("", "", false, false, true), {{MenuCommand::kCopy, true}}},
        {"a selection in a link", context("http://a/", "", false, false, true),
         {{MenuCommand::kOpenLinkInNewTab, true}, {MenuCommand::kCopyLinkAddress, true}, {kSeparator, false},
          {MenuCommand::kCopy, true}}},
        {"a field", context("", "", true, false, false),
         {{MenuCommand::kCut, false}, {MenuCommand::kCopy, false}, {MenuCommand::kPaste, true},
          {MenuCommand::kSelectAll, true}}},
        {"a field with a selection", context("", "", true, false, true),
         {{MenuCommand::kCut, true}, {MenuCommand::kCopy, true}, {MenuCommand::kPaste, true},
          {MenuCommand::kSelectAll, true}}},
        {"a password field copies nothing", context("", "", true, true, true),
         {{MenuCommand::kCut, false}, {MenuCommand::kCopy, false}, {MenuCommand::kPaste, true},
          {MenuCommand::kSelectAll, true}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Items items;
        // Only command and state are taken over; the labels are checked in the next test.
        for (const MenuItem& item : ContextMenuItems(row.context))
            items.push_back({item.command, item.enabled});
        EXPECT_EQ(items, row.items);
    }
    // Built without the helper, so clipboardHasText keeps its default. Index 2 is Paste in a
    // field's fixed order of Cut, Copy, Paste and Select all.
    PageContext field;
    field.editable = true;
    EXPECT_FALSE(ContextMenuItems(field)[2].enabled) << "Paste with nothing on the clipboard";
}

// The wording of Windows browsers in Chinese, each with its access key.
TEST(ContextMenu, ChineseLabels)
{
    PageContext page;
    PageContext everything;
    everything.link = "http://a/";
    everything.image = "http://a/i.png";
    everything.editable = true;
    std::vector<std::u16string> labels;
    // Two menus are joined into one list: five entries for the bare page, then nine for a link
    // with an image inside a field. A separator contributes an empty label, and '&' marks the
    // access key.
    for (const PageContext& context : {page, everything}) {
        for (const MenuItem& item : ContextMenuItems(context))
            labels.push_back(item.label);
    }
    const std::vector<std::u16string> expected = {
        u"后退(&B)", u"前进(&F)", u"重新加载(&R)", u"", u"全选(&A)",
        u"在新标签页中打开链接(&T)", u"复制链接地址(&E)", u"", u"复制图片地址(&O)", u"",
        u"剪切(&T)", u"复制(&C)", u"粘贴(&P)", u"全选(&A)",
    };
    EXPECT_EQ(labels, expected);
}

TEST(ColourField, ValuesAndWindowsColours)
{
    // Windows keeps red in the lowest byte and blue in the third, the reverse of the written
    // order, so "#102030" becomes 0x302010. The value needs the '#' and exactly six hex digits in
    // either case; colour names are refused.
    struct Case {
        const char* value;
        bool read;
        std::uint32_t rgb;
    } const cases[] = {
        {"#102030", true, 0x302010}, {"#FFffFF", true, 0xFFFFFF}, {"#000000", true, 0},
        {"#ff0000", true, 0x0000FF}, {"102030", false, 0},          {"#10203", false, 0},
        {"#1020304", false, 0},      {"#10203g", false, 0},         {"", false, 0},
        {"red", false, 0},
    };
    for (const Case& row : cases) {
        // A start value that no row expects, so a reader that returned true without writing would
        // be noticed, even for "#000000", whose result is 0.
        std::uint32_t rgb = 0xDEADBEEF;
        EXPECT_EQ(ColorFromFieldValue(row.value, rgb), row.read) << row.value;
        if (row.read) {
            EXPECT_EQ(rgb, row.rgb) << row.value;
        }
    }
    EXPECT_EQ(FieldValueOfColor(0x302010), "#102030");
    EXPECT_EQ(FieldValueOfColor(0x0000FF), "#ff0000");
    EXPECT_EQ(FieldValueOfColor(0xFF302010), "#102030") << "the high byte is no colour";
}

TEST(DropDown, PlacedUnderItsElementOrAboveIt)
{
    // The four numbers of a box are left, top, right and bottom, in screen pixels.
    const ScreenBox screen = {0, 0, 1600, 1000};
    // The height is rows times 20 plus 2, for one row at least and twenty at most: 3 items give
    // 62, from 130 to 192, and 500 items give 402. Ten items need 202, but only 70 are left below
    // 930, so the list opens upwards from 900 to 698. At the right edge 1500 + 300 would reach
    // 1800, so the list moves left to 1300.
    struct Case {
        const char* name;
        ScreenBox anchor;
        int items;
        int contentWidth;
        ScreenBox place;
    } const cases[] = {
        {"below, as wide as the element", {100, 100, 300, 130}, 3, 150, {100, 130, 300, 130 + 3 * 20 + 2}},
        {"wider for a long item", {100, 100, 300, 130}, 3, 400, {100, 130, 500, 192}},
        {"twenty rows at most", {100, 100, 300, 130}, 500, 100, {100, 130, 300, 130 + 20 * 20 + 2}},
        {"above when there is no room below", {100, 900, 300, 930}, 10, 100, {100, 900 - 202, 300, 900}},
        {"above, the larger side, when neither has room", {100, 620, 300, 650}, 500, 100, {100, 218, 300, 620}},
        {"kept on the screen at its right edge", {1500, 100, 1590, 130}, 2, 300, {1300, 130, 1600, 172}},
        {"one row for an empty list", {100, 100, 300, 130}, 0, 100, {100, 130, 300, 152}},
        {"never wider than the screen", {0, 100, 10, 130}, 1, 5000, {0, 130, 1600, 152}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // 20 is the height of a row and 2 what the border adds to the whole list, as the sums in
        // the table show.
        const ScreenBox place = DropDownPlace(row.anchor, screen, row.items, 20, row.contentWidth, 2);
        EXPECT_EQ(place.left, row.place.left);
        EXPECT_EQ(place.top, row.place.top);
        EXPECT_EQ(place.right, row.place.right);
        EXPECT_EQ(place.bottom, row.place.bottom);
    }
    // A short screen: the list is cut to the side it opens to.
    const ScreenBox cut = DropDownPlace({100, 100, 300, 130}, {0, 0, 800, 400}, 50, 20, 100, 2);
    // Fifty items would need 402 pixels, but 270 are free below and 100 above. The list opens to
    // the larger side and ends at the screen's edge, 400, rather than running past it.
    EXPECT_EQ(cut.top, 130);
    EXPECT_EQ(cut.bottom, 400);
}

TEST(DatePicker, PlacedAtItsFieldOnTheScreen)
{
    const ScreenBox screen = {0, 0, 1600, 1000};
    // The picker has a fixed size, 220 by 200 here, and unlike the drop-down list it does not take
    // its field's width: it spans 100 to 320 under a field that reaches 400. Below 930 it would
    // end at 1130, so it goes above, from 700 to 900. At the sides it is moved just far enough to
    // be on the screen.
    struct Case {
        const char* name;
        ScreenBox anchor;
        ScreenBox place;
    } const cases[] = {
        {"below, from the field's start", {100, 100, 400, 130}, {100, 130, 320, 330}},
        {"above when only there it fits", {100, 900, 400, 930}, {100, 700, 320, 900}},
        {"kept on the screen at its right edge", {1500, 100, 1590, 130}, {1380, 130, 1600, 330}},
        {"kept on the screen at its left edge", {-50, 100, 100, 130}, {0, 130, 220, 330}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScreenBox place = PickerPlace(row.anchor, screen, 220, 200);
        EXPECT_EQ(place.left, row.place.left);
        EXPECT_EQ(place.top, row.place.top);
        EXPECT_EQ(place.right, row.place.right);
        EXPECT_EQ(place.bottom, row.place.bottom);
    }
    // Below, it would end at 380 on a screen of 300; above, it would start at -50. So it is set
    // against the bottom edge, 300 - 200 = 100, where it covers its field, since a picker cannot
    // be cut shorter as a list can.
    const ScreenBox short_screen = PickerPlace({100, 150, 400, 180}, {0, 0, 800, 300}, 220, 200);
    EXPECT_EQ(short_screen.top, 100) << "neither side: as low as the screen lets it";
}

TEST(DateField, ValuesReadAndWritten)
{
    // Years have at least four digits and run from 1 to 275760, whose 13 September is the last day
    // a script's Date can hold. Month and day take exactly two digits, and nothing may follow. The
    // day is checked against its month: 1900 is divisible by 100 but not by 400 and has no 29
    // February, while 2000 has one.
    struct Case {
        const char* text;
        bool read;
        FieldDate date;
    } const cases[] = {
        {"2024-12-25", true, {2024, 12, 25}},
        {"2024-02-29", true, {2024, 2, 29}},
        {"2023-02-29", false, {}},
        {"1900-02-29", false, {}},
        {"2000-02-29", true, {2000, 2, 29}},
        {"0001-01-01", true, {1, 1, 1}},
        {"275760-09-13", true, {275760, 9, 13}},
        {"275761-01-01", false, {}},
        {"0000-01-01", false, {}},
        {"", false, {}},
        {"2024-1-05", false, {}},
        {"2024-13-01", false, {}},
        {"2024-00-10", false, {}},
        {"2024-04-31", false, {}},
        {"24-04-01", false, {}},
        {"2024-04-01T10:00", false, {}},
        {"2024-04-0x", false, {}},
        {"+2024-04-01", false, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // Values that no row expects, so each part has to be written by the reader. What a refused
        // text leaves in them is not checked.
        FieldDate date = {7, 7, 7};
        EXPECT_EQ(ParseFieldDate(row.text, date), row.read);
        if (!row.read)
            continue;
        EXPECT_EQ(date.year, row.date.year);
        EXPECT_EQ(date.month, row.date.month);
        EXPECT_EQ(date.day, row.date.day);
        // Writing the date must give back the very text that was read, which includes the padding:
        // year 1 is written as "0001".
        EXPECT_EQ(FieldDateText(date), row.text);
    }
}

TEST(DateField, StepsOfTheCalendarKeys)
{
    // A row moves by days or by months, not both. Month steps keep the day where they can and
    // otherwise take the month's last: 31 January plus one month is 29 February in 2024 and 28
    // February in 2023. Nothing goes below 0001-01-01, so a month back from 0001-01-15 stops
    // there. 3650 days are two short of ten years with two leap days, hence 2034-12-23.
    struct Case {
        const char* from;
        int days;
        int months;
        const char* to;
    } const cases[] = {
        {"2024-12-25", 1, 0, "2024-12-26"},
        {"2024-12-31", 1, 0, "2025-01-01"},
        {"2025-01-01", -1, 0, "2024-12-31"},
        {"2024-02-28", 1, 0, "2024-02-29"},
        {"2023-02-28", 1, 0, "2023-03-01"},
        {"2024-03-01", -7, 0, "2024-02-23"},
        {"2000-02-28", 7, 0, "2000-03-06"},
        {"1900-02-28", 1, 0, "1900-03-01"},
        {"2024-12-25", 3650, 0, "2034-12-23"},
        {"0001-01-01", -1, 0, "0001-01-01"},
        {"2024-01-31", 0, 1, "2024-02-29"},
        {"2023-01-31", 0, 1, "2023-02-28"},
        {"2024-03-31", 0, -1, "2024-02-29"},
        {"2024-12-15", 0, 1, "2025-01-15"},
        {"2024-01-15", 0, -1, "2023-12-15"},
        {"2024-02-29", 0, 12, "2025-02-28"},
        {"2024-05-10", 0, -12, "2023-05-10"},
        {"0001-01-15", 0, -1, "0001-01-01"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.from) + " " + std::to_string(row.days) + " days " +
                     std::to_string(row.months) + " months");
        FieldDate date;
        ASSERT_TRUE(ParseFieldDate(row.from, date));
        // A months value other than 0 selects the month step, and the days column is then not
        // used.
        const FieldDate moved = row.months != 0 ? MonthsLater(date, row.months) : DaysLater(date, row.days);
        EXPECT_EQ(FieldDateText(moved), row.to);
    }
    FieldDate early, late;
    ASSERT_TRUE(ParseFieldDate("2024-12-25", early));
    ASSERT_TRUE(ParseFieldDate("2024-12-26", late));
    EXPECT_TRUE(IsEarlier(early, late));
    EXPECT_FALSE(IsEarlier(late, early));
    // The comparison is strict: a date is not earlier than itself, so a date equal to a lower
    // limit is not taken as lying before it.
    EXPECT_FALSE(IsEarlier(early, early));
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
        // Holds a high half from one call until the next and has to start at 0 for each text. For
        // D83D, DE00 the first call returns nothing and stores the half, and the second returns
        // the four bytes of the character.
        std::uint16_t pending = 0;
        std::string text;
        for (std::uint16_t unit : row.units)
            text += Utf8FromUnit(unit, pending);
        // Typed halves without a partner vanish and leave no replacement character, as "b" and "c"
        // alone show.
        EXPECT_EQ(text, row.utf8);
    }
}

TEST(ImeComposition, TextAndCaretAsThePageTakesThem)
{
    // A caret that is negative or past the end is put at the end, so -1 and 9 both give 2 for
    // "ni". A lone half is replaced by U+FFFD, which is one UTF-16 unit as well, so the caret
    // behind it keeps its number.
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
        // Start and end are the same, which marks a caret and selects nothing.
        EXPECT_EQ(params["selectionStart"], row.caret);
        EXPECT_EQ(params["selectionEnd"], row.caret);
    }
    // A low half before a high one is no pair, so each is replaced on its own. Utf8FromUnit, by
    // contrast, drops such halves.
    EXPECT_EQ(Utf8FromUtf16(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PageInput, KeysButtonsAndModifiers)
{
    EXPECT_STREQ(KeyNameFor(0x08).key, "Backspace");
    EXPECT_STREQ(KeyNameFor(0x25).code, "ArrowLeft");
    EXPECT_STREQ(KeyNameFor(0x7B).key, "F12");
    // Letters are not in this table and yield a null pointer, so a caller has to test for it
    // before using the name; CharacterKeyName is what names them.
    EXPECT_EQ(KeyNameFor('A').key, nullptr);
    // The protocol's bits are 1 for Alt, 2 for Ctrl and 8 for Shift, together 11. The 4 between
    // them is the Meta key, which has no argument here.
    EXPECT_EQ(ModifierBits(true, true, true), 11);
    EXPECT_EQ(ModifierBits(false, true, false), 2);
    // The mouse message's flags are not the protocol's bits: the middle button is 0x0010 in the
    // one and 4 in the other, so left and middle give 1 + 4 = 5.
    EXPECT_EQ(ButtonBits(0x0001 | 0x0010), 5);
    // MK_SHIFT has the value 4, the protocol's bit for the middle button. Passed on unchanged it
    // would report a button that is not down.
    EXPECT_EQ(ButtonBits(0x0002 | 0x0004), 2);   // MK_SHIFT is no button
}

TEST(PageInput, PagesLaidOutAtTheDisplaysScale)
{
    // The scale is the DPI over 96, and the CSS size is the window's size divided by it and
    // rounded: 1200 / 1.5 = 800 and 700 / 1.5 gives 467. Sizes of zero or less give one CSS pixel,
    // so the page never gets an empty area.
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
        // Called without a zoom, which must mean 100 %: the scale expected is then the display's
        // alone.
        PageMetrics metrics = MetricsForWindow(row.width, row.height, row.dpi);
        EXPECT_EQ(metrics.cssWidth, row.cssWidth) << row.width << " at " << row.dpi;
        EXPECT_EQ(metrics.cssHeight, row.cssHeight) << row.height << " at " << row.dpi;
        EXPECT_DOUBLE_EQ(metrics.scale, row.scale) << row.dpi;
    }
    // Turns a window pixel into a page coordinate by dividing by the scale: 150 / 1.5 = 100.
    // Negative points stay negative, as a drag can leave the window, and a scale of 0 is treated
    // as 1 so that nothing is divided by zero.
    EXPECT_DOUBLE_EQ(PageCoordinate(150, 1.5), 100.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(-3, 1.5), -2.0);
    EXPECT_DOUBLE_EQ(PageCoordinate(7, 0.0), 7.0);
}

// Presses in a row, each counted against the one before, with Windows'
// defaults: 500 ms and a 4 x 4 rectangle around the previous press.
TEST(ClickCount, SeriesOfPressesAsWindowsCountsThem)
{
    const DoubleClickLimits limits = {500, 4, 4};
    // One press with the count expected after it; time is a tick count in milliseconds that may
    // wrap.
    struct Press {
        int button;
        std::uint32_t time;
        int x, y;
        int count;
    };
    // The rectangle is centred on the previous press, so a width of 4 allows 2 pixels each way:
    // from 10 to 12 counts on, to 13 starts again. 500 ms is still in time, 501 is not. Across the
    // wrap the unsigned difference is 0x110, or 272 ms, while a clock going back from 5000 to 4000
    // gives a huge one and starts over. After three the count returns to 1.
    struct Case {
        const char* name;
        std::vector<Press> presses;
    } const cases[] = {
        {"one press", {{0, 1000, 10, 10, 1}}},
        {"double then triple", {{0, 1000, 10, 10, 1}, {0, 1200, 10, 10, 2}, {0, 1400, 11, 9, 3}}},
        {"a fourth starts over", {{0, 0, 5, 5, 1}, {0, 100, 5, 5, 2}, {0, 200, 5, 5, 3}, {0, 300, 5, 5, 1}, {0, 400, 5, 5, 2}}},
        {"just within the time", {{0, 1000, 10, 10, 1}, {0, 1500, 10, 10, 2}}},
        {"too late", {{0, 1000, 10, 10, 1}, {0, 1501, 10, 10, 1}}},
        {"just within the rectangle", {{0, 1000, 10, 10, 1}, {0, 1100, 12, 8, 2}}},
        {"moved too far across", {{0, 1000, 10, 10, 1}, {0, 1100, 13, 10, 1}}},
        {"moved too far down", {{0, 1000, 10, 10, 1}, {0, 1100, 10, 13, 1}}},
        {"another button", {{0, 1000, 10, 10, 1}, {1, 1100, 10, 10, 1}, {1, 1200, 10, 10, 2}}},
        {"across the tick count's wrap", {{0, 0xFFFFFF00u, 10, 10, 1}, {0, 0x00000010u, 10, 10, 2}}},
        {"a clock going back is not a double-click", {{0, 5000, 10, 10, 1}, {0, 4000, 10, 10, 1}}},
        {"negative points, outside the window", {{0, 1000, -20, -30, 1}, {0, 1100, -21, -31, 2}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Remembers the previous press and its count from one CountPress to the next. Each row
        // needs its own, or its first press could count as a continuation of the row before.
        ClickSeries series;
        for (std::size_t index = 0; index < row.presses.size(); ++index) {
            const Press& press = row.presses[index];
            EXPECT_EQ(CountPress(series, press.button, press.time, press.x, press.y, limits), press.count)
                << "press " << index + 1;
        }
    }
}

}  // namespace
}  // namespace devtools
