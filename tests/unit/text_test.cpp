#include <gtest/gtest.h>

#include "engine/wke_text.h"
#include "tests/unit/support/fake_engine.h"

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

TEST_F(GbkText, EngineTextsBecomeLocalBytes)
{
    const ConversionCase cases[] = {
        {"ASCII", "Hello, world", "Hello, world"},
        {"empty", "", ""},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
        {"Chinese and ASCII", "a\xE4\xB8\xAD" "b", "a\xD6\xD0" "b"},
        // A character GBK lacks turns the whole text into the fallback form.
        {"Thai letter", "a\xE4\xB8\xAD\xE0\xB8\x81" "b", "a??b"},
        {"surrogate pair is one character", "x\xF0\x9F\x98\x80y", "x?y"},
        {"Chinese beside an emoji", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "??"},
        {"invalid UTF-8 byte", "a\xFF" "b", "a?b"},
    };
    for (const ConversionCase& conversion : cases)
        EXPECT_EQ(Utf8ToLocal(conversion.utf8), conversion.local) << conversion.name;
}

TEST_F(GbkText, FallbackKeepsAsciiAndReplacesEachCharacter)
{
    EXPECT_EQ(WideToAsciiFallback(L""), "");
    EXPECT_EQ(WideToAsciiFallback(L"abc\x7F"), "abc\x7F");
    EXPECT_EQ(WideToAsciiFallback(L"\x80"), "?");
    EXPECT_EQ(WideToAsciiFallback(L"a\xD83D\xDE00" L"b"), "a?b");
    EXPECT_EQ(WideToAsciiFallback(L"\xD83D"), "?");            // a lone high surrogate
    EXPECT_EQ(WideToAsciiFallback(L"\xDE00\xD83D"), "??");     // the wrong way round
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
