/*
 * Checks how engine functions are looked up by name, how the binding behaves without a library,
 * and which folders a library may be loaded from. The lookup tests hand FindEntryPoint a fake that
 * records each name asked, so both the result and the order of attempts can be compared. The
 * loading tests change process-wide state: the ready flag, the current folder, PATH and the DLL
 * search. The folder test works in a temporary tree, adding a library to one folder at a time to
 * see which copy wins.
 */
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
    // In the order asked, repeats included, so its size is the number of lookups.
    std::vector<std::string> asked;
};

// The lookup callback is a plain function that receives only the module and the name, so the fake
// reaches it through this pointer. It must point to a live FakeExports whenever FindEntryPoint
// runs.
FakeExports* currentExports = nullptr;

// Lends its address as a non-null result and is not called.
void AnyExport() {}

FARPROC LookUpFake(void*, const char* name)
{
    // Noted before the answer is known, so that failed lookups count as well.
    currentExports->asked.push_back(name);
    return currentExports->exported.count(name) ? reinterpret_cast<FARPROC>(AnyExport) : nullptr;
}

struct LookupCase {
    const char* name;
    std::string entryPoint;
    std::set<std::string> exported;
    bool found;
    // The plain name is lookup 1 and "@0" lookup 2, so "@8" is found at lookup 4. A full search
    // ends at "@252": 1 + 64 = 65 lookups.
    std::size_t lookups;        // names asked, the plain one included
    std::string lastAsked;
};

TEST(EntryPointLookup, PlainNameThenDecoratedNamesInSteps)
{
    // 1021 letters and the three characters of "@12" make 1024, so the search stops after the
    // plain name, "@0", "@4" and "@8": 4 lookups.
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
        // A new fake for each case, so the names asked do not add up across cases.
        FakeExports exports{lookup.exported, {}};
        currentExports = &exports;
        FARPROC result = FindEntryPoint(nullptr, lookup.entryPoint.c_str(), LookUpFake);
        EXPECT_EQ(result != nullptr, lookup.found) << lookup.name;
        EXPECT_EQ(exports.asked.size(), lookup.lookups) << lookup.name;
        // front() and back() on an empty vector are undefined, so the test stops here first.
        ASSERT_FALSE(exports.asked.empty()) << lookup.name;
        EXPECT_EQ(exports.asked.front(), lookup.entryPoint) << lookup.name;
        EXPECT_EQ(exports.asked.back(), lookup.lastAsked) << lookup.name;
    }
    // The last fake was local to the loop and is gone, so the pointer must not keep its address.
    currentExports = nullptr;
}

TEST(EntryPointLookup, DecorationsCountUpByFour)
{
    FakeExports exports;
    currentExports = &exports;
    // The fake exports nothing, so no lookup succeeds and the search runs through all its names.
    FindEntryPoint(nullptr, "wkeInit", LookUpFake);
    currentExports = nullptr;
    // Makes the reads up to asked[64] below valid.
    ASSERT_EQ(exports.asked.size(), 65u);
    for (int step = 0; step < 64; ++step)
        EXPECT_EQ(exports.asked[step + 1], "wkeInit@" + std::to_string(step * 4));
}

TEST(EntryPointTable, NamesInLookupOrder)
{
    // Sized by kEntryPointCount: a name too many does not compile, and a missing one leaves a null
    // pointer that matches no name.
    const char* expected[kEntryPointCount] = {
        "wkeInit",         "wkeCreateWebWindow", "wkeDestroyWebWindow", "wkeGetWindowHandle", "wkeLoadURL",
        "wkeShowWindow",   "wkeGetString",       "wkeGetURL",           "wkeIsLoadComplete",  "wkeCanGoBack",
        "wkeCanGoForward", "wkeStopLoading",     "wkeReload",           "wkeGoBack",          "wkeGoForward",
        "wkeOnTitleChanged", "wkeOnCreateView",  "wkeOnURLChanged2",
    };
    for (int index = 0; index < kEntryPointCount; ++index)
        EXPECT_STREQ(EntryPointName(index), expected[index]) << index;
    // The first index past the end and a negative one both give an empty string, not null;
    // EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(EntryPointName(kEntryPointCount), "");
    EXPECT_STREQ(EntryPointName(-1), "");
}

// The unit tests' folder holds no engine library: the binding must stay
// off, call nothing and say why.
TEST(LoadWKE, NoLibraryLeavesTheEngineOffAndSaysSo)
{
    // Has to exist before LoadWKE runs, or its line would not be caught.
    TraceCapture capture;
    // The flag is global and other tests set it, so it starts from a known value.
    WKEReady = 0;
    LoadWKE();
    EXPECT_EQ(WKEReady, 0);
    EXPECT_EQ(WKEApi.wkeInit, nullptr);
    EXPECT_EQ(WKEApi.wkeCreateWebWindow, nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "LoadWKE-->engine library node not found, browsing is off");
    // Unloading when nothing was loaded must leave the flag at 0.
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
}

TEST(UnloadWKE, ClearsTheReadyFlagEveryTime)
{
    // Set by hand with no library loaded. The second round shows that an earlier unload does not
    // keep the flag from being cleared again.
    WKEReady = 1;
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
    WKEReady = 1;
    UnloadWKE();
    EXPECT_EQ(WKEReady, 0);
}

TEST(EngineLibrary, LookedForBesideTheProgramThenInTheSystemFolder)
{
    // The lists fix three rules: the program's folder comes before the system folder, a trailing
    // backslash is not doubled, and an empty path or one without a folder adds no candidate. So
    // "Pelitravion.exe" with no system folder gives an empty list, not a bare "node.dll".
    const struct {
        const char* name;
        std::wstring program;
        std::wstring system;
        std::vector<std::wstring> candidates;
    } cases[] = {
        {"both folders", L"C:\\Apps\\Pelitravion.exe", L"C:\\windows\\system32",
         {L"C:\\Apps\\node.dll", L"C:\\windows\\system32\\node.dll"}},
        {"a folder with spaces and Chinese", L"D:\\\u6211\u7684 \u7a0b\u5e8f\\Pelitravion.exe", L"C:\\windows\\system32\\",
         {L"D:\\\u6211\u7684 \u7a0b\u5e8f\\node.dll", L"C:\\windows\\system32\\node.dll"}},
        {"a long path", L"\\\\?\\C:\\" + std::wstring(300, L'a') + L"\\p.exe", L"",
         {L"\\\\?\\C:\\" + std::wstring(300, L'a') + L"\\node.dll"}},
        {"no program path: the system folder alone", L"", L"C:\\windows\\system32",
         {L"C:\\windows\\system32\\node.dll"}},
        {"a bare name is no folder", L"Pelitravion.exe", L"", {}},
    };
    for (const auto& check : cases)
        EXPECT_TRUE(EngineLibraryCandidates(check.program, check.system) == check.candidates) << check.name;
}

// The probe build's folder: bin\probes\probe\ beside bin\unit\.
std::wstring ProbeLibrary()
{
    wchar_t path[MAX_PATH] = {};
    std::wstring self(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    std::wstring bin = self.substr(0, self.find_last_of(L'\\'));
    bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
    return bin + L"probes\\probe\\node.dll";
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    // Built from the returned length, so a failed call, which returns 0, gives an empty string.
    return std::wstring(path, GetModuleFileNameW(module, path, MAX_PATH));
}

// As on a Windows whose loader lacks SetDefaultDllDirectories: only the
// current folder has left the search, and PATH still counts. A "node" in
// the current folder or on PATH is never loaded all the same.
TEST(EngineLibrary, NeverFromTheCurrentFolderOrPathOnAnOlderLoader)
{
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    // GetTempPathW's result ends in a backslash, so the name can follow directly. The process ID
    // keeps test runs side by side out of each other's folders.
    const std::wstring root = std::wstring(temporary) + L"pelitravion-binding-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring program = root + L"\\program";
    const std::wstring system = root + L"\\system";
    const std::wstring current = root + L"\\current";
    const std::wstring onPath = root + L"\\on path";
    // The root comes first because CreateDirectoryW does not create missing parents.
    for (const std::wstring& folder : {root, program, system, current, onPath})
        CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ProbeLibrary().c_str(), (current + L"\\node.dll").c_str(), FALSE)) << "no probe build";
    ASSERT_TRUE(CopyFileW(ProbeLibrary().c_str(), (onPath + L"\\node.dll").c_str(), FALSE));
    SetCurrentDirectoryW(current.c_str());
    // Room for the longest value Windows allows an environment variable, 32767 characters and the
    // terminator.
    wchar_t path[32768] = {};
    GetEnvironmentVariableW(L"PATH", path, 32768);
    SetEnvironmentVariableW(L"PATH", (onPath + L";" + path).c_str());
    // An empty string takes the current folder out of the DLL search and leaves PATH in it, the
    // state this test needs.
    SetDllDirectoryA("");

    const std::vector<std::wstring> candidates = EngineLibraryCandidates(program + L"\\Pelitravion.exe", system);
    // Neither candidate folder holds a library yet, while the current folder and PATH both do. A
    // result other than null would have come from one of those.
    EXPECT_EQ(LoadEngineLibraryFrom(candidates, false), nullptr) << "loaded from the current folder or PATH";

    ASSERT_TRUE(CopyFileW(ProbeLibrary().c_str(), (system + L"\\node.dll").c_str(), FALSE));
    HMODULE fromSystem = LoadEngineLibraryFrom(candidates, false);
    ASSERT_NE(fromSystem, nullptr);
    EXPECT_TRUE(ModulePath(fromSystem) == system + L"\\node.dll");
    // A loaded DLL's file cannot be deleted, so each module is freed before the cleanup.
    FreeLibrary(fromSystem);

    // Now both candidate folders hold a copy, and the one beside the program must win.
    ASSERT_TRUE(CopyFileW(ProbeLibrary().c_str(), (program + L"\\node.dll").c_str(), FALSE));
    HMODULE fromProgram = LoadEngineLibraryFrom(candidates, false);
    ASSERT_NE(fromProgram, nullptr);
    EXPECT_TRUE(ModulePath(fromProgram) == program + L"\\node.dll");
    FreeLibrary(fromProgram);
    // Windows does not remove a folder that is a process's current one, so the test steps out
    // first.
    SetCurrentDirectoryW(temporary);
    for (const std::wstring& folder : {program, system, current, onPath}) {
        DeleteFileW((folder + L"\\node.dll").c_str());
        // RemoveDirectoryW takes only empty folders, so a log left beside a library has to go too.
        // Deleting a file that is not there merely fails.
        DeleteFileW((folder + L"\\probe.log").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    // Last, once its subfolders are gone.
    RemoveDirectoryW(root.c_str());
}

}  // namespace
