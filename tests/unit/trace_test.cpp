/*
 * Checks the exact bytes of trace lines and how they reach their destination. The layout tests
 * join fields into one line whose columns fall every 14 bytes and compare it with the expected
 * text, CR LF included. The output tests send lines through Trace, either into a capture object or
 * into an anonymous pipe put in place of standard output, and compare what arrived. The standard
 * output handle belongs to the whole process, so each swap has to be undone before the next one
 * begins.
 */
#include <gtest/gtest.h>

#include "tests/unit/support/trace_capture.h"
#include "ui/support/trace.h"

#include <windows.h>

#include <climits>

namespace {

const std::string kNewTab = "\xD0\xC2\xB1\xEA\xC7\xA9";   // 新标签 in GBK: six bytes

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

struct LayoutCase {
    const char* name;
    std::vector<std::string> fields;
    std::string expected;
};

// A braced list has its length fixed in the source, so a vector sized at run time needs one case
// for each field count the table uses. A new row with four fields, for example, needs its own case
// here.
std::string Format(const std::vector<std::string>& fields)
{
    switch (fields.size()) {
    case 1: return FormatTraceLine({fields[0]});
    case 2: return FormatTraceLine({fields[0], fields[1]});
    case 3: return FormatTraceLine({fields[0], fields[1], fields[2]});
    case 5: return FormatTraceLine({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    ADD_FAILURE() << "no case for " << fields.size() << " fields";
    return {};
}

// Padding runs to the next multiple of 14 bytes strictly beyond the text. In the tab position
// line, "Tab 0 Position-->" is 17 bytes and gets 11 spaces to reach 28; " 2" then ends at 30 and
// gets 12 to reach 42.
TEST(TraceLayout, FieldsStartAtTheNextStopBeyondTheText)
{
    const std::string fourteen = "ChangeChildWin";   // ends exactly on the first stop
    const LayoutCase cases[] = {
        {"one field", {"LoadURL-->Wait"}, "LoadURL-->Wait\r\n"},
        {"short field padded to 14", {"ab", "cd"}, "ab" + Spaces(12) + "cd\r\n"},
        {"field ending on a stop gets 14 spaces", {fourteen, "x"}, fourteen + Spaces(14) + "x\r\n"},
        {"13 bytes get one space", {std::string(13, 'a'), "x"}, std::string(13, 'a') + " x\r\n"},
        {"empty last field still pads", {"NewURL", ""}, "NewURL" + Spaces(8) + "\r\n"},
        {"empty first field", {"", "x"}, Spaces(14) + "x\r\n"},
        {"GBK counts two bytes a character", {kNewTab, "x"}, kNewTab + Spaces(8) + "x\r\n"},
        {"third field after a long second",
         {"a", std::string(20, 'b'), "c"},
         "a" + Spaces(13) + std::string(20, 'b') + Spaces(8) + "c\r\n"},
        {"the tab position line",
         {"Tab 0 Position-->", TraceSigned(2), TraceSigned(2), TraceSigned(64), TraceSigned(-1)},
         "Tab 0 Position-->" + Spaces(11) + " 2" + Spaces(12) + " 2" + Spaces(12) + " 64" + Spaces(11) +
             "-1\r\n"},
    };
    for (const LayoutCase& layout : cases)
        EXPECT_EQ(Format(layout.fields), layout.expected) << layout.name;
}

TEST(TraceLayout, NumbersAreSignedWithALeadingSpaceOrPlain)
{
    EXPECT_EQ(TraceSigned(0), " 0");
    EXPECT_EQ(TraceSigned(17), " 17");
    EXPECT_EQ(TraceSigned(-17), "-17");
    // INT_MIN has no positive counterpart in int, so a conversion that negated the value as an int
    // would overflow here.
    EXPECT_EQ(TraceSigned(INT_MIN), "-2147483648");
    EXPECT_EQ(TraceSigned(INT_MAX), " 2147483647");
    EXPECT_EQ(TraceUnsigned(0), "0");
    EXPECT_EQ(TraceUnsigned(4294967295u), "4294967295");
}

TEST(TraceOutput, LinesGoToTheSinkWhole)
{
    TraceCapture capture;
    Trace({"clsWKE.Dispose()", TraceSigned(3)});
    Trace({"NewURL", ""});
    // The first field is 16 bytes, past the stop at 14, so 12 spaces take it to 28. The second
    // line starts counting from zero again.
    EXPECT_EQ(capture.bytes(), "clsWKE.Dispose()" + Spaces(12) + " 3\r\nNewURL" + Spaces(8) + "\r\n");
}

// A pipe standing in for standard output while it lives; Read() takes what
// reached it.
class StandardOutputPipe {
public:
    StandardOutputPipe()
    {
        if (CreatePipe(&readEnd_, &writeEnd_, nullptr, 0)) {
            // Saved before the swap, so that Restore() can put back whatever was there. If
            // CreatePipe fails, standard output is left untouched and Open() answers false.
            saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
            SetStdHandle(STD_OUTPUT_HANDLE, writeEnd_);
        }
    }
    ~StandardOutputPipe()
    {
        // Does nothing when Read() has already restored the handle; otherwise it keeps standard
        // output from pointing at a closed pipe after a test that ends early.
        Restore();
        if (readEnd_ != nullptr)
            CloseHandle(readEnd_);
    }
    // A copy would close the same handles a second time.
    StandardOutputPipe(const StandardOutputPipe&) = delete;
    StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;

    bool Open() const { return readEnd_ != nullptr; }

    std::string Read()
    {
        // The write end must be closed before reading: ReadFile then fails once the pipe is
        // drained, which ends the loop. With it still open, the last ReadFile would wait forever.
        // Output traced after this call goes to the saved handle again.
        Restore();
        std::string received;
        char buffer[256];
        DWORD got = 0;
        while (readEnd_ != nullptr && ReadFile(readEnd_, buffer, sizeof buffer, &got, nullptr) && got > 0)
            received.append(buffer, got);
        return received;
    }

private:
    void Restore()
    {
        // The null write end marks the swap as undone or never made, so a second call cannot close
        // the handle twice.
        if (writeEnd_ == nullptr)
            return;
        SetStdHandle(STD_OUTPUT_HANDLE, saved_);
        CloseHandle(writeEnd_);
        writeEnd_ = nullptr;
    }

    HANDLE readEnd_ = nullptr;
    HANDLE writeEnd_ = nullptr;
    HANDLE saved_ = nullptr;
};

// Standard output gets the bytes exactly: no "\r\r\n" from a text mode.
TEST(TraceOutput, StandardOutputReceivesExactBytes)
{
    StandardOutputPipe pipe;
    ASSERT_TRUE(pipe.Open());
    // Nothing reads until Trace has returned, so the line has to fit in the pipe's buffer.
    Trace({kNewTab, TraceSigned(1)});
    EXPECT_EQ(pipe.Read(), kNewTab + Spaces(8) + " 1\r\n");
}

// A line that finds no standard output is lost for good: nothing of it is
// kept back to come out ahead of the next line once there is one again.
TEST(TraceOutput, NoStandardOutputLosesTheLineQuietly)
{
    HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    // A pipe whose reader is gone: every write to it fails.
    HANDLE goneReader = nullptr;
    HANDLE readerlessPipe = nullptr;
    ASSERT_TRUE(CreatePipe(&goneReader, &readerlessPipe, nullptr, 0));
    CloseHandle(goneReader);
    DWORD written = 0;
    // Confirms the precondition: if the pipe still accepted bytes, the third case would not be
    // testing a lost line.
    ASSERT_FALSE(WriteFile(readerlessPipe, "x", 1, &written, nullptr)) << "the pipe still takes bytes";

    const struct {
        const char* name;
        HANDLE output;
    } missing[] = {
        {"no handle", nullptr},
        {"an invalid handle", INVALID_HANDLE_VALUE},
        {"a pipe whose reader is gone", readerlessPipe},
    };
    for (const auto& output : missing) {
        SetStdHandle(STD_OUTPUT_HANDLE, output.output);
        Trace({"lost while there is", output.name});
        // Put back before the pipe below is built, because the pipe saves the current handle and
        // would otherwise restore the missing one.
        SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);

        StandardOutputPipe pipe;
        ASSERT_TRUE(pipe.Open());
        Trace({"next"});
        EXPECT_EQ(pipe.Read(), "next\r\n") << "after " << output.name;
    }
    CloseHandle(readerlessPipe);
}

}  // namespace
