/*
 * Checks how text passes between the engine's UTF-8 and the local code page. The LocalText tests
 * try the rules by themselves, handing the conversions a small made-up encoder and the cut a
 * character-length function, so they need no particular system code page. The GbkText tests run
 * the real conversions and require code page 936 first. The last two read through GetWKEString and
 * GetWKEURL from a fake engine, also when it is not ready or has only null to give.
 */
#include <gtest/gtest.h>

#include "engine/local_text.h"
#include "engine/wke_text.h"
#include "tests/unit/support/fake_engine.h"

#include <clocale>
#include <string>

namespace {

class GbkText : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so under another code page the
    // GBK bytes expected below are not compared at all.
    void SetUp() override { ASSERT_EQ(GetACP(), 936u) << "the bench runs the tests under the GBK code page"; }
};

struct ConversionCase {
    const char* name;
    const char* utf8;
    std::string local;
};

TEST_F(GbkText, EveryCharacterGbkHoldsKeepsItsBytes)
{
    // A hex escape swallows every hex digit that follows it, so a literal is split where a letter
    // such as b comes next: "\xAD" "b" is the byte AD and then b.
    const ConversionCase cases[] = {
        {"ASCII", "Hello, world", "Hello, world"},
        {"empty", "", ""},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
        {"Chinese and ASCII", "a\xE4\xB8\xAD" "b", "a\xD6\xD0" "b"},
        // Hi中ก: only the Thai letter, which GBK lacks, becomes "?".
        {"Thai letter beside Chinese", "Hi\xE4\xB8\xAD\xE0\xB8\x81", "Hi\xD6\xD0?"},
        {"surrogate pair is one character", "x\xF0\x9F\x98\x80y", "x?y"},
        {"Chinese beside an emoji", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xD6\xD0?"},
        {"invalid UTF-8 byte", "a\xFF" "b", "a?b"},
        {"invalid byte beside Chinese", "\xE4\xB8\xAD\xFF", "\xD6\xD0?"},
        // 第 1章 with a no-break space, as Chinese manuals title their pages.
        {"no-break space", "\xE7\xAC\xAC" "\xC2\xA0" "1\xE7\xAB\xA0", "\xB5\xDA 1\xD5\xC2"},
        {"no-break space alone", "\xC2\xA0", " "},
        // Latin letters GBK has (pinyin) keep theirs; one it only resembles
        // is not swapped for a look-alike.
        {"pinyin letter", "\xC3\xA9", "\xA8\xA6"},
        {"letter GBK lacks", "\xC3\xA5", "?"},
    };
    for (const ConversionCase& conversion : cases)
        EXPECT_EQ(Utf8ToLocal(conversion.utf8), conversion.local) << conversion.name;
}

// The rule itself, with a code page that holds ASCII and, as two bytes,
// the letters of the Greek block.
bool EncodeAsciiAndGreek(const wchar_t* units, int count, std::string& local, void*)
{
    // The first unit is read before count is checked, so a call must bring at least one. A
    // character of two units is refused, as this code page holds none.
    const unsigned unit = static_cast<unsigned>(units[0]);
    if (count != 1)
        return false;
    if (unit < 0x80) {
        local += static_cast<char>(unit);
        return true;
    }
    // The range fits one second byte: 0x0391 gives A1 and 0x03C9, 0x38 further on, gives D9.
    if (unit >= 0x0391 && unit <= 0x03C9) {
        local += '\xA6';
        local += static_cast<char>(unit - 0x0391 + 0xA1);
        return true;
    }
    local += "half";   // a failing encoder may have written something: it is dropped
    return false;
}

TEST(LocalText, CharacterByCharacterRule)
{
    // The encoder refuses U+00A0 too, yet a plain space is expected for it instead of a question
    // mark. The letter z follows the escapes because it is no hex digit and so ends them.
    const struct {
        const char* name;
        std::wstring wide;
        std::string local;
    } cases[] = {
        {"empty", L"", ""},
        {"held characters", L"a\x0391z", "a\xA6\xA1z"},
        {"each character lacked is one question mark", L"a\x4E2D\x0E01z", "a??z"},
        {"a surrogate pair is one", L"a\xD83D\xDE00z", "a?z"},
        {"a lone high surrogate", L"a\xD83D", "a?"},
        {"a lone low surrogate", L"\xDE00z", "?z"},
        {"surrogates the wrong way round", L"\xDE00\xD83D", "??"},
        {"no-break space", L"1\x00A0\x0391", "1 \xA6\xA1"},
    };
    for (const auto& conversion : cases)
        EXPECT_EQ(WideToLocalByCharacter(conversion.wide, EncodeAsciiAndGreek, nullptr), conversion.local)
            << conversion.name;
}

TEST(LocalText, AddressesKeepWhatTheCodePageLacksPercentEncoded)
{
    // What the encoder refuses is written as the percent-encoded bytes of its UTF-8 form: U+00E9
    // is C3 A9, hence %C3%A9. A surrogate pair counts as one character of four bytes, and a lone
    // surrogate becomes U+FFFD, EF BF BD. Unlike in plain text, a no-break space is not turned
    // into a space, which would change the address.
    const struct {
        const char* name;
        std::wstring wide;
        std::string local;
    } cases[] = {
        {"held characters", L"http://h/\x0391", "http://h/\xA6\xA1"},
        {"a character lacked", L"http://h/\x0E01", "http://h/%E0%B8%81"},
        {"two bytes of UTF-8", L"a\x00E9", "a%C3%A9"},
        {"a surrogate pair", L"q=\xD83D\xDE00", "q=%F0%9F%98%80"},
        {"a lone surrogate", L"q=\xD83D&", "q=%EF%BF%BD&"},
        {"a no-break space", L"a\x00A0" L"b", "a%C2%A0b"},
    };
    for (const auto& conversion : cases)
        EXPECT_EQ(WideToLocalAddress(conversion.wide, EncodeAsciiAndGreek, nullptr), conversion.local)
            << conversion.name;
}

// Meant for the first byte of a character only: the second bytes used below are A1 or higher as
// well and would pass for first bytes, so a cut has to step from the start of the text.
std::size_t TwoBytesFromA1(unsigned char firstByte, void*)
{
    return firstByte >= 0xA1 ? 2 : 1;
}

TEST(LocalText, CutNeverInsideACharacter)
{
    // The limit counts bytes. With limit 4, the characters of "a\xA6\xA1\xA6\xA2" end at 1, 3 and
    // 5, so the cut falls at 3.
    const struct {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string cut;
    } cases[] = {
        {"short enough", "abc", 3, "abc"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"at a boundary", "a\xA6\xA1\xA6\xA2", 3, "a\xA6\xA1"},
        {"inside a character", "a\xA6\xA1\xA6\xA2", 4, "a\xA6\xA1"},
        {"nothing fits", "\xA6\xA1", 1, ""},
    };
    for (const auto& check : cases)
        EXPECT_EQ(CutAtCharacter(check.text, check.limit, TwoBytesFromA1, nullptr), check.cut) << check.name;
    // The same rule with UTF-8 lengths of 1, 3 and 4 bytes: the characters end at 1, 4 and 8, so
    // limit 6 cuts at 4 and limit 8 keeps the whole text.
    EXPECT_EQ(CutAtCharacter("a\xE4\xB8\xAD\xF0\x9F\x98\x80", 6, Utf8CharacterLength, nullptr), "a\xE4\xB8\xAD");
    EXPECT_EQ(CutAtCharacter("a\xE4\xB8\xAD\xF0\x9F\x98\x80", 8, Utf8CharacterLength, nullptr),
              "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(LocalText, CodePageOfALocaleName)
{
    // 0 stands for no usable code page. Digits followed by a letter are refused as a whole, and
    // 4294967297 is 2 to the 32nd plus 1, which would wrap round to 1 in 32 bits if overflow went
    // unnoticed.
    const struct {
        const char* name;
        unsigned codePage;
    } cases[] = {
        {"Chinese (Simplified)_China.936", 936},
        {"Chinese (Simplified)_People's Republic of China.936", 936},
        {"English_United States.1252", 1252},
        {"English_United States.utf8", 65001},
        {"en_US.UTF-8", 65001},
        {"C", 0},
        {"", 0},
        {"Japanese_Japan.", 0},
        {"odd.93x", 0},
        {"huge.4294967297", 0},
    };
    for (const auto& locale : cases)
        EXPECT_EQ(CodePageOfLocaleName(locale.name), locale.codePage) << locale.name;
    EXPECT_EQ(CodePageOfLocaleName(nullptr), 0u);
}

// Both ways in the locale's code page, also where it is not the system's:
// an address read from the engine and sent back is the same address.
TEST_F(GbkText, AddressesRoundTripInTheLocalesCodePage)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, ".932"), nullptr) << "no Japanese locale in this runtime";
    // The conversions follow the C locale: the system's code page is still 936 here.
    ASSERT_EQ(LocalCodePage(), 932u);
    const char* address = "http://127.0.0.1/\xE6\x97\xA5\xE6\x9C\xAC/\xE4\xB8\xAD";   // 日本/中
    const std::string local = Utf8ToLocal(address);
    EXPECT_EQ(local, "http://127.0.0.1/\x93\xFA\x96\x7B/\x92\x86");
    EXPECT_EQ(LocalToUtf8(local), address);
    // The locale belongs to the whole process, so it is put back for later tests; the same address
    // then makes the round trip through GBK.
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(LocalCodePage(), 936u);
    EXPECT_EQ(LocalToUtf8(Utf8ToLocal(address)), address);
}

TEST_F(GbkText, AccessorsReadTheEngineOnlyWhenReady)
{
    FakeEngine engine;
    const WebView view = 7;
    engine.urls[view] = "http://\xE4\xB8\xAD.example/";
    EngineString title = engine.MakeString("\xE4\xB8\xAD\xE6\x96\x87");

    EXPECT_EQ(GetWKEString(title), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(GetWKEURL(view), "http://\xD6\xD0.example/");
    EXPECT_CALLS(engine, {{"wkeGetString", {title}}, {"wkeGetURL", {view}}});

    // Emptied so that the last check sees only the calls made from here on: an engine that is not
    // ready must not be called at all, even though the title and address are still there.
    engine.calls.clear();
    WKEReady = 0;
    EXPECT_EQ(GetWKEString(title), "");
    EXPECT_EQ(GetWKEURL(view), "");
    EXPECT_CALLS(engine, {});
}

TEST_F(GbkText, NullEngineTextsAreEmpty)
{
    FakeEngine engine;
    const WebView view = 3;
    // Null can come by two ways, a view whose address is null and the string handle 0. Both must
    // be caught before a std::string is built, which a null pointer does not allow.
    engine.urls[view] = nullptr;
    EXPECT_EQ(GetWKEString(0), "");
    EXPECT_EQ(GetWKEURL(view), "");
}

}  // namespace
