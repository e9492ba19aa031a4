// The tab caption of a page title: its width in units, the cut by width,
// and the mark a cut caption carries.
#include <gtest/gtest.h>

#include "tabs/captions.h"

#include <cstdint>
#include <string>

namespace {

const std::string kFiveSpaces(5, ' ');
// Two high bytes of half a unit each, so the character is as wide as one letter.
const std::string kZhong = "\xD6\xD0";   // 中 in GBK
const std::string kTwoDots = "..";

std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Halves go to the even neighbour, not always up: 8 letters and a lone high byte are 8.5 and give
// 8, while 9 letters and one are 9.5 and give 10. The caption test below depends on this.
TEST(TabCaptions, TextWidthCountsHalfUnitsForHighBytesAndRoundsHalvesToEven)
{
    const struct {
        const char* name;
        std::string text;
        std::int32_t width;
    } cases[] = {
        {"empty", "", 0},
        {"8 letters", "abcdefgh", 8},
        {"9 letters", "abcdefghi", 9},
        {"8 GBK characters", Repeat(kZhong, 8), 8},
        {"9 GBK characters", Repeat(kZhong, 9), 9},
        {"8.5 rounds down to 8", "abcdefgh\xD6", 8},
        {"9.5 rounds up to 10", "abcdefghi\xD6", 10},
        {"0.5 rounds to 0", "\xD6", 0},
        {"1.5 rounds to 2", "a\xD6", 2},
    };
    for (const auto& check : cases)
        EXPECT_EQ(TextWidth(check.text), check.width) << check.name;
}

// Widths add up byte by byte. In "abcdefg\xD6hi" the high byte brings the sum to 7.5 and "h" would
// make it 8.5, so the cut comes before "h". With a high byte first the sums are 0.5, 1.5 and so
// on; none equals the starting position 1, and nothing is kept. "abc" stops at 3, short of 8, and
// also gives nothing.
TEST(TabCaptions, MidByWidthKeepsTheBytesBetweenTwoWidthPositions)
{
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"9 letters", "abcdefghi", "abcdefgh"},
        {"exactly 8 letters", "abcdefgh", "abcdefgh"},
        {"9 GBK characters", Repeat(kZhong, 9), Repeat(kZhong, 8)},
        {"a letter then GBK", "a" + Repeat(kZhong, 8), "a" + Repeat(kZhong, 7)},
        {"GBK ending on the limit", "abcdefg" + kZhong + "x", "abcdefg" + kZhong},
        {"a letter would pass the limit", "abcdefg\xD6" "hi", "abcdefg\xD6"},
        {"high byte then low byte first", "\xD6" "abcdefghij", ""},
        {"empty", "", ""},
        {"never reaches the last position", "abc", ""},
    };
    for (const auto& check : cases)
        EXPECT_EQ(MidByWidth(check.text, 1, 8), check.kept) << check.name;
}

// The rounded width decides: 8.5 counts as 8 and the title stays whole, 9 is cut. A high byte
// before ten letters is 10.5 wide, so it is cut, but the cut keeps nothing and the caption is the
// mark alone.
TEST(TabCaptions, TitlesWiderThanEightUnitsAreCutAndMarked)
{
    // Two dots and five spaces, 7 bytes in all.
    const std::string marked = kTwoDots + kFiveSpaces;
    const struct {
        const char* name;
        std::string title;
        std::string caption;
    } cases[] = {
        {"9 letters", "abcdefghi", "abcdefgh" + marked},
        {"8 letters", "abcdefgh", "abcdefgh"},
        {"8 GBK characters", Repeat(kZhong, 8), Repeat(kZhong, 8)},
        {"9 GBK characters", Repeat(kZhong, 9), Repeat(kZhong, 8) + marked},
        {"width 8.5 stays", "abcdefgh\xD6", "abcdefgh\xD6"},
        {"high byte then low byte first", "\xD6" "abcdefghij", marked},
        {"empty", "", ""},
    };
    for (const auto& check : cases)
        EXPECT_EQ(TabCaptionForTitle(check.title), check.caption) << check.name;
    // 8 letters kept, 2 dots and 5 spaces make 15.
    EXPECT_EQ(TabCaptionForTitle("abcdefghi").size(), 15u);
}

}  // namespace
