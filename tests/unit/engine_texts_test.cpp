// Texts a careless or hostile engine hands the browser: no text at all, an
// empty one, bytes that are no UTF-8, a title of a megabyte, characters the
// code page lacks, an address of 100 KB. Each ends as an empty text or in
// what the code page holds with "?" for the rest, the tab's caption cut by
// the usual rule.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tabs/captions.h"
#include "tabs/tab_set.h"
#include "tests/unit/support/browser_fixture.h"
#include "tests/unit/support/fake_engine.h"
#include "tests/unit/support/tab_invariants.h"
#include "tests/unit/support/trace_capture.h"
#include "ui/controls.h"

#include <vector>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kHundredKilobytes = 100 * 1024;
constexpr std::size_t kLongestTitle = 64 * 1024;
const std::string kZhongUtf8 = "\xE4\xB8\xAD";   // 中
const std::string kZhongGbk = "\xD6\xD0";
const std::string kGrinningFaceUtf8 = "\xF0\x9F\x98\x80";   // U+1F600, a surrogate pair in UTF-16
const std::string kThaiKoKaiUtf8 = "\xE0\xB8\x81";          // U+0E01

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

bool IsAscii(const std::string& text)
{
    for (unsigned char byte : text) {
        if (byte >= 0x80)
            return false;
    }
    return true;
}

// The whole text of a window, however long.
std::string WholeWindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    return std::string(text.data(), static_cast<std::size_t>(copied < 0 ? 0 : copied));
}

struct HostileText {
    const char* name;
    bool isNull;          // the engine hands over no text at all
    std::string utf8;
    std::string local;    // what the browser keeps: GBK, "" or the fallback form
    // Bytes that are no UTF-8: how many replacement characters the decoder
    // makes of a bad sequence is its own affair, so any fallback form with
    // the ASCII kept in order and each bad run replaced by at least one "?"
    // will do.
    bool anyReplacementCount = false;
    // What goes back to the engine when the text is an address to load, for
    // a text that keeps some characters and loses others; otherwise the
    // engine's own bytes where anything but ASCII was kept, and the stored
    // ASCII where not.
    std::string backToEngine = std::string();
};

// The fallback form of a text with bad sequences, "?" for each as the
// decoder counts them.
bool IsFallbackFormOf(const std::string& local, const std::string& utf8)
{
    std::size_t at = 0;
    std::size_t in = 0;
    while (in < utf8.size()) {
        const unsigned char byte = static_cast<unsigned char>(utf8[in]);
        if (byte < 0x80) {
            if (at >= local.size() || local[at] != utf8[in])
                return false;
            ++at;
            ++in;
            continue;
        }
        while (in < utf8.size() && static_cast<unsigned char>(utf8[in]) >= 0x80)
            ++in;
        if (at >= local.size() || local[at] != '?')
            return false;
        while (at < local.size() && local[at] == '?')
            ++at;
    }
    return at == local.size();
}

::testing::AssertionResult BecameWhatItShould(const HostileText& text, const std::string& local)
{
    const bool right = text.anyReplacementCount ? IsFallbackFormOf(local, text.utf8) : local == text.local;
    if (right)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "kept " << local.size() << " bytes";
    if (local.size() <= 64)
        failure << ": \"" << local << "\"";
    return failure;
}

// Shared by titles and addresses: what each hostile text becomes.
std::vector<HostileText> HostileTexts()
{
    const std::string megabyteOfLetters(kMegabyte, 'a');
    const std::size_t zhongCount = kMegabyte / kZhongUtf8.size();
    return {
        {"no text (a null pointer)", true, "", ""},
        {"an empty text", false, "", ""},
        {"a byte that never starts UTF-8", false, "ab\xFF" "cd", "ab?cd", true},
        {"a sequence cut short at the end", false, "abc\xE4\xB8", "abc?", true},
        {"a lone continuation byte", false, "\x80" "abc", "?abc", true},
        {"an overlong slash", false, "a\xC0\xAF" "b", "a??b", true},
        {"an encoded surrogate", false, "a\xED\xA0\x80" "b", "a???b", true},
        {"bad bytes beside Chinese: the Chinese stays", false, kZhongUtf8 + "\xFF", kZhongGbk + "?", false,
         kZhongUtf8 + "?"},
        {"a character of another plane", false, "a" + kGrinningFaceUtf8 + "b", "a?b"},
        {"Chinese beside a character GBK lacks: only that one is lost", false,
         kZhongUtf8 + kZhongUtf8 + kThaiKoKaiUtf8, kZhongGbk + kZhongGbk + "?", false, kZhongUtf8 + kZhongUtf8 + "?"},
        {"nine characters GBK lacks", false, Repeat(kGrinningFaceUtf8, 9), std::string(9, '?')},
        {"a megabyte of letters", false, megabyteOfLetters, megabyteOfLetters},
        {"a megabyte of Chinese", false, Repeat(kZhongUtf8, zhongCount), Repeat(kZhongGbk, zhongCount)},
    };
}

TEST(EngineTexts, HostileTitlesAreStoredEmptyOrInTheFallbackFormAndCaptionsCut)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);   // current
    FakeEngine& engine = browser.engine();
    for (const HostileText& text : HostileTexts()) {
        SCOPED_TRACE(text.name);
        TraceCapture trace;
        const EngineString title = engine.MakeString(text.isNull ? nullptr : text.utf8.c_str());
        // For the current tab: stored, cut in its item, whole in the caption.
        engine.titleHandler(102, 0, title);
        const std::string stored = clsWKE.Titles[1];
        // A title is kept to its first 64 KiB, never cut inside a character.
        if (text.local.size() > kLongestTitle) {
            EXPECT_EQ(stored.size(), kLongestTitle);
            EXPECT_TRUE(stored == text.local.substr(0, kLongestTitle));
        } else {
            EXPECT_TRUE(BecameWhatItShould(text, stored));
        }
        EXPECT_EQ(TabItemText(1), TabCaptionForTitle(stored));
        EXPECT_TRUE(WholeWindowText(browser.window()) == (stored.empty() ? DefaultCaption : stored))
            << "the caption holds " << GetWindowTextLengthA(browser.window()) << " bytes";
        // For the other tab: stored and cut; the caption stays.
        engine.titleHandler(101, 0, title);
        EXPECT_TRUE(clsWKE.Titles[0] == stored);
        EXPECT_EQ(TabItemText(0), TabCaptionForTitle(stored));
        EXPECT_TRUE(WholeWindowText(browser.window()) == (stored.empty() ? DefaultCaption : stored));
        EXPECT_TRUE(TabInvariantsHold());
    }
}

// A title past the display server's largest request (16 MB) would end the
// browser if it went whole into the window caption.
TEST(EngineTexts, ATitleOfSeventeenMegabytesKeepsItsFirst64KiB)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    FakeEngine& engine = browser.engine();
    // An odd number of ASCII letters first, so that a cut at 64 KiB falls
    // inside a Chinese character.
    const std::string utf8 = "a" + Repeat(kZhongUtf8, 17 * kMegabyte / 3);
    engine.titleHandler(101, 0, engine.MakeString(utf8.c_str()));
    const std::string& stored = clsWKE.Titles[0];
    EXPECT_EQ(stored.size(), kLongestTitle - 1);
    EXPECT_TRUE(stored == "a" + Repeat(kZhongGbk, (kLongestTitle - 2) / 2));
    EXPECT_EQ(GetWindowTextLengthA(browser.window()), static_cast<int>(kLongestTitle - 1));
    EXPECT_TRUE(TabInvariantsHold());
}

TEST(EngineTexts, CaptionOfAMegabyteTitleIsItsFirstEightUnitsMarked)
{
    // The rule itself, on the longest titles: what the item shows.
    const std::string mark = ".." + std::string(5, ' ');
    EXPECT_EQ(TabCaptionForTitle(std::string(kMegabyte, 'a')), "aaaaaaaa" + mark);
    EXPECT_EQ(TabCaptionForTitle(Repeat(kZhongGbk, kMegabyte / 2)), Repeat(kZhongGbk, 8) + mark);
    EXPECT_EQ(TabCaptionForTitle(std::string(9, '?')), "????????" + mark);
    EXPECT_EQ(TabCaptionForTitle("???"), "???");
}

std::vector<HostileText> HostileAddresses()
{
    std::vector<HostileText> texts = HostileTexts();
    const std::string longAddress = "http://127.0.0.1/" + std::string(kHundredKilobytes, 'p');
    texts.push_back({"an address of 100 KB", false, longAddress, longAddress});
    const std::string longChinese = "http://127.0.0.1/" + Repeat(kZhongUtf8, kHundredKilobytes / 3);
    texts.push_back({"an address of 100 KB of Chinese", false, longChinese,
                     "http://127.0.0.1/" + Repeat(kZhongGbk, kHundredKilobytes / 3)});
    return texts;
}

TEST(EngineTexts, HostileAddressesAreStoredEmptyOrInTheFallbackForm)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    ASSERT_EQ(browser.AddTab(102), 1);   // current
    FakeEngine& engine = browser.engine();
    for (const HostileText& text : HostileAddresses()) {
        SCOPED_TRACE(text.name);
        engine.urls[101] = text.isNull ? nullptr : text.utf8.c_str();
        engine.urls[102] = engine.urls[101];
        SetWindowTextA(AddressBoxHandle, "typed");
        // Another tab's address is only stored.
        engine.urlHandler(101, 0);
        EXPECT_TRUE(BecameWhatItShould(text, clsWKE.URLs[0]));
        EXPECT_EQ(WholeWindowText(AddressBoxHandle), "typed");
        // The current tab's is shown as well.
        engine.urlHandler(102, 0);
        const std::string stored = clsWKE.URLs[1];
        EXPECT_TRUE(BecameWhatItShould(text, stored));
        EXPECT_TRUE(WholeWindowText(AddressBoxHandle) == stored)
            << "the address box holds " << GetWindowTextLengthA(AddressBoxHandle) << " bytes";
        EXPECT_TRUE(TabInvariantsHold());
    }
    engine.urls.clear();
}

// A page asking for a new window with such an address: one tab, loading
// what the browser made of it (nothing for an empty one).
TEST(EngineTexts, NewWindowRequestsWithHostileAddresses)
{
    Browser browser;
    ASSERT_EQ(browser.AddTab(101), 0);
    FakeEngine& engine = browser.engine();
    WebView next = 201;
    for (const HostileText& text : HostileAddresses()) {
        SCOPED_TRACE(text.name);
        const std::int32_t before = TabCount;
        const WebView view = next++;
        engine.viewsToCreate.push_back(view);
        engine.calls.clear();
        TraceCapture trace;

        EXPECT_EQ(engine.createViewHandler(101, 0, 0, engine.MakeString(text.isNull ? nullptr : text.utf8.c_str())),
                  0u);

        ASSERT_EQ(TabCount, before + 1);
        EXPECT_EQ(clsWKE.Views.back(), view);
        const std::string stored = clsWKE.URLs.back();
        EXPECT_TRUE(BecameWhatItShould(text, stored));
        EXPECT_TRUE(WholeWindowText(AddressBoxHandle) == stored);
        EXPECT_EQ(clsWKE.CurrentIndex(), TabCount - 1);
        std::vector<EngineCall> loads;
        for (const EngineCall& call : engine.calls) {
            if (call.name == "wkeLoadURL")
                loads.push_back(call);
        }
        if (stored.empty()) {
            EXPECT_TRUE(loads.empty());
        } else {
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads[0].arguments, std::vector<std::uint32_t>{view});
            // Back to UTF-8 for the engine: the same bytes for ASCII (the
            // fallback form included), the engine's own for Chinese.
            const std::string& loaded =
                !text.backToEngine.empty() ? text.backToEngine : IsAscii(stored) ? stored : text.utf8;
            EXPECT_TRUE(loads[0].text == loaded) << "loaded " << loads[0].text.size() << " bytes";
        }
        EXPECT_TRUE(TabInvariantsHold());
    }
}

}  // namespace
