// The pure rules of local text: one character at a time into a byte code
// page, addresses percent-encoded where the code page lacks a character,
// cuts at character boundaries, the code page a locale name stands for.
#include <gtest/gtest.h>

#include "engine/local_text.h"

#include <string>

namespace {

// The rule itself, with a code page that holds ASCII and, as two bytes,
// the letters of the Greek block.
bool EncodeAsciiAndGreek(const wchar_t* units, int count, std::string& local, void*)
{
    const unsigned unit = static_cast<unsigned>(units[0]);
    // A count other than 1 means a surrogate pair, which this code page does not hold. Lone
    // surrogates come with a count of 1 and fall through to the refusal at the end.
    if (count != 1)
        return false;
    if (unit < 0x80) {
        local += static_cast<char>(unit);
        return true;
    }
    if (unit >= 0x0391 && unit <= 0x03C9) {
        local += '\xA6';
        // U+0391 becomes A6 A1, and U+03C9, the last letter accepted, becomes A6 D9.
        local += static_cast<char>(unit - 0x0391 + 0xA1);
        return true;
    }
    local += "half";   // a failing encoder may have written something: it is dropped
    return false;
}

// A character the encoder refuses becomes one question mark however many units it has, and the
// "half" the encoder left behind must not show up in any result. The no-break space is refused as
// well, yet it comes out as a plain space.
TEST(LocalText, CharacterByCharacterRule)
{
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

// A refused character is written as its UTF-8 bytes in percent form: U+0E01 is E0 B8 81. A lone
// surrogate has no UTF-8 form and is replaced by U+FFFD, hence EF BF BD. Unlike in plain text, a
// no-break space keeps its identity here. Its literal is split in two because the hex escape would
// otherwise take in the "b".
TEST(LocalText, AddressesKeepWhatTheCodePageLacksPercentEncoded)
{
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

// Tells the length of a character from its first byte alone, so it must be asked at the start of a
// character; a second byte such as A1 would be taken for a first one.
std::size_t TwoBytesFromA1(unsigned char firstByte, void*)
{
    return firstByte >= 0xA1 ? 2 : 1;
}

// The limit counts bytes. With limit 4 the characters end at bytes 1, 3 and 5, so the cut falls
// back to 3. If even the first character is too long, the result is empty.
TEST(LocalText, CutNeverInsideACharacter)
{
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
    // The characters take 1, 3 and 4 bytes. A limit of 6 falls inside the last one, so 4 bytes
    // stay; a limit of 8 keeps the whole text.
    EXPECT_EQ(CutAtCharacter("a\xE4\xB8\xAD\xF0\x9F\x98\x80", 6, Utf8CharacterLength, nullptr), "a\xE4\xB8\xAD");
    EXPECT_EQ(CutAtCharacter("a\xE4\xB8\xAD\xF0\x9F\x98\x80", 8, Utf8CharacterLength, nullptr),
              "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

// The code page is the number after the dot, and both spellings of UTF-8 give 65001. Without a
// dot, or with anything but a fitting number after it, the answer is 0. 4294967297 is 2^32 + 1,
// which would wrap round to 1 in 32 bits.
TEST(LocalText, CodePageOfALocaleName)
{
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
    // A null name is allowed too; setlocale returns one when it fails.
    EXPECT_EQ(CodePageOfLocaleName(nullptr), 0u);
}

}  // namespace
