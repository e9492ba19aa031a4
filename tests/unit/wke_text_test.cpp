// The engine's texts in the local code page: GBK under the bench, and
// another locale's code page where one is selected; the accessors read the
// engine only while it is ready.
#include <gtest/gtest.h>

#include "engine/wke_text.h"
#include "tests/unit/support/fake_engine.h"

#include <clocale>
#include <string>

namespace {

class GbkText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 936u) << "the bench runs the tests under the GBK code page"; }
};

struct ConversionCase {
    const char* name;
    const char* utf8;
    std::string local;
};

TEST_F(GbkText, EveryCharacterGbkHoldsKeepsItsBytes)
{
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

// Both ways in the locale's code page, also where it is not the system's:
// an address read from the engine and sent back is the same address.
TEST_F(GbkText, AddressesRoundTripInTheLocalesCodePage)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, ".932"), nullptr) << "no Japanese locale in this runtime";
    ASSERT_EQ(LocalCodePage(), 932u);
    const char* address = "http://127.0.0.1/\xE6\x97\xA5\xE6\x9C\xAC/\xE4\xB8\xAD";   // 日本/中
    const std::string local = Utf8ToLocal(address);
    EXPECT_EQ(local, "http://127.0.0.1/\x93\xFA\x96\x7B/\x92\x86");
    EXPECT_EQ(LocalToUtf8(local), address);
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
    engine.urls[view] = nullptr;
    EXPECT_EQ(GetWKEString(0), "");
    EXPECT_EQ(GetWKEURL(view), "");
}

}  // namespace
