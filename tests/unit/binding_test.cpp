#include <gtest/gtest.h>

#include "engine/wke_binding.h"
#include "tests/unit/support/trace_capture.h"

#include <set>
#include <string>
#include <vector>

namespace {

// A library that exports exactly the given names, and notes each name asked.
struct FakeExports {
    std::set<std::string> exported;
    std::vector<std::string> asked;
};

FakeExports* currentExports = nullptr;

void AnyExport() {}

FARPROC LookUpFake(void*, const char* name)
{
    currentExports->asked.push_back(name);
    return currentExports->exported.count(name) ? reinterpret_cast<FARPROC>(AnyExport) : nullptr;
}

struct LookupCase {
    const char* name;
    std::string entryPoint;
    std::set<std::string> exported;
    bool found;
    std::size_t lookups;        // names asked, the plain one included
    std::string lastAsked;
};

TEST(EntryPointLookup, PlainNameThenDecoratedNamesInSteps)
{
    const std::string longName(1021, 'w');   // "@0" still fits in 1023 bytes, "@4" too, "@12" not
    const LookupCase cases[] = {
        {"plain name", "wkeInit", {"wkeInit", "wkeInit@0"}, true, 1, "wkeInit"},
        {"first decoration", "wkeInit", {"wkeInit@0"}, true, 2, "wkeInit@0"},
        {"decoration by argument bytes", "wkeLoadURL", {"wkeLoadURL@8"}, true, 4, "wkeLoadURL@8"},
        {"largest decoration", "wkeGoBack", {"wkeGoBack@252"}, true, 65, "wkeGoBack@252"},
        {"beyond the largest", "wkeGoBack", {"wkeGoBack@256"}, false, 65, "wkeGoBack@252"},
        {"not a multiple of four", "wkeGoBack", {"wkeGoBack@6"}, false, 65, "wkeGoBack@252"},
        {"missing", "wkeReload", {"wkeGoBack"}, false, 65, "wkeReload@252"},
        {"a decorated name is asked once", "wkeReload@4", {"wkeReload@4@0"}, false, 1, "wkeReload@4"},
        {"names over 1023 bytes are not formed", longName, {longName + "@12"}, false, 4, longName + "@8"},
    };
    for (const LookupCase& lookup : cases) {
        FakeExports exports{lookup.exported, {}};
        currentExports = &exports;
        FARPROC result = FindEntryPoint(nullptr, lookup.entryPoint.c_str(), LookUpFake);
        EXPECT_EQ(result != nullptr, lookup.found) << lookup.name;
        EXPECT_EQ(exports.asked.size(), lookup.lookups) << lookup.name;
        ASSERT_FALSE(exports.asked.empty()) << lookup.name;
        EXPECT_EQ(exports.asked.front(), lookup.entryPoint) << lookup.name;
        EXPECT_EQ(exports.asked.back(), lookup.lastAsked) << lookup.name;
    }
    currentExports = nullptr;
}

TEST(EntryPointLookup, DecorationsCountUpByFour)
{
    FakeExports exports;
    currentExports = &exports;
    FindEntryPoint(nullptr, "wkeInit", LookUpFake);
    currentExports = nullptr;
    ASSERT_EQ(exports.asked.size(), 65u);
    for (int step = 0; step < 64; ++step)
        EXPECT_EQ(exports.asked[step + 1], "wkeInit@" + std::to_string(step * 4));
}

TEST(EntryPointTable, NamesInLookupOrder)
{
    const char* expected[kEntryPointCount] = {
        "wkeInit",         "wkeCreateWebWindow", "wkeDestroyWebWindow", "wkeGetWindowHandle", "wkeLoadURL",
        "wkeShowWindow",   "wkeGetString",       "wkeGetURL",           "wkeIsLoadComplete",  "wkeCanGoBack",
        "wkeCanGoForward", "wkeStopLoading",     "wkeReload",           "wkeGoBack",          "wkeGoForward",
        "wkeOnTitleChanged", "wkeOnCreateView",  "wkeOnURLChanged2",
    };
    for (int index = 0; index < kEntryPointCount; ++index)
        EXPECT_STREQ(EntryPointName(index), expected[index]) << index;
    EXPECT_STREQ(EntryPointName(kEntryPointCount), "");
    EXPECT_STREQ(EntryPointName(-1), "");
}

// The unit tests' folder holds no engine library: the binding must stay
// off, call nothing and say why.
TEST(LoadWKE, NoLibraryLeavesTheEngineOffAndSaysSo)
{
    TraceCapture capture;
    WKEReady = 0;
    LoadWKE();
    EXPECT_EQ(WKEReady, 0);
    EXPECT_EQ(WKEApi.wkeInit, nullptr);
    EXPECT_EQ(WKEApi.wkeCreateWebWindow, nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "LoadWKE-->engine library node not found, browsing is off");
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
}

TEST(UnloadWKE, ClearsTheReadyFlagEveryTime)
{
    WKEReady = 1;
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
    WKEReady = 1;
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
}

}  // namespace
