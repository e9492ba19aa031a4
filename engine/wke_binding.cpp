/*
 * Loads the engine library by full path and fills the one table of entry points the browser calls
 * through. LoadWKE runs the steps in a fixed order: narrow the process's library search, try the
 * candidate files, look up each slot, call wkeInit, and only then raise WKEReady. If the library
 * or a slot is missing, the flag is not raised and no library stays loaded. UnloadWKE lowers the
 * flag before it frees the library.
 */
#include "engine/wke_binding.h"

#include "ui/support/trace.h"

#include <string>
#include <cstring>

WkeEntryPoints WKEApi = {};
std::int32_t WKEReady = 0;

namespace {

// Holds one reference to the library. Pair each LoadWKE with an UnloadWKE, since a second load
// would overwrite the handle.
HMODULE engineLibrary = nullptr;

struct EntryPointSlot {
    const char* name;
    FARPROC* slot;
};

// Takes the export name and the table member from one token, so the two cannot differ.
#define WKE_SLOT(name) {#name, reinterpret_cast<FARPROC*>(&WKEApi.name)}

// The lookup order of the table.
const EntryPointSlot kSlots[kEntryPointCount] = {
    WKE_SLOT(wkeInit),           WKE_SLOT(wkeCreateWebWindow), WKE_SLOT(wkeDestroyWebWindow),
    WKE_SLOT(wkeGetWindowHandle), WKE_SLOT(wkeLoadURL),        WKE_SLOT(wkeShowWindow),
    WKE_SLOT(wkeGetString),      WKE_SLOT(wkeGetURL),          WKE_SLOT(wkeIsLoadComplete),
    WKE_SLOT(wkeCanGoBack),      WKE_SLOT(wkeCanGoForward),    WKE_SLOT(wkeStopLoading),
    WKE_SLOT(wkeReload),         WKE_SLOT(wkeGoBack),          WKE_SLOT(wkeGoForward),
    WKE_SLOT(wkeOnTitleChanged), WKE_SLOT(wkeOnCreateView),    WKE_SLOT(wkeOnURLChanged2),
};

#undef WKE_SLOT

// With the step below this gives 64 suffixes, @0 to @252, the last standing for 63 arguments of
// four bytes.
constexpr int kLargestDecoration = 252;
constexpr int kDecorationStep = 4;
constexpr std::size_t kDecoratedNameCapacity = 1024;

FARPROC LookUpExport(void* library, const char* name)
{
    return GetProcAddress(static_cast<HMODULE>(library), name);
}

constexpr DWORD kSearchDllLoadDir = 0x00000100;     // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD kSearchDefaultDirs = 0x00001000;    // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
constexpr DWORD kLongestPath = 32768;
const wchar_t kEngineFileName[] = L"node.dll";

// Drops the current folder and PATH from the process's library search, for
// the libraries the engine itself loads. Windows Vista and 7 without the
// loader update lack SetDefaultDllDirectories; there the current folder at
// least goes, and the engine is loaded by its full path in any case.
bool RestrictLibrarySearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Looked up at run time, because a direct import would keep the program from starting where
    // kernel32 lacks the function.
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault != nullptr && setDefault(kSearchDefaultDirs))
        return true;
    SetDllDirectoryA("");
    return false;
}

std::wstring ProgramFile()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A cut path returns the full buffer size, so only a smaller length is a whole path. The
        // buffer doubles from 260 up to 33280 characters, and a path that still does not fit gives
        // an empty result.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= kLongestPath)
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size needed, not text written, so it counts as a
    // failure.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring InFolder(const std::wstring& folder)
{
    if (folder.empty())
        return std::wstring();
    const wchar_t last = folder[folder.size() - 1];
    return folder + (last == L'\\' || last == L'/' ? L"" : L"\\") + kEngineFileName;
}

}  // namespace

const char* EntryPointName(int index)
{
    return index >= 0 && index < kEntryPointCount ? kSlots[index].name : "";
}

FARPROC FindEntryPoint(void* library, const char* name, ExportLookup lookup)
{
    if (FARPROC found = lookup(library, name))
        return found;
    if (std::strchr(name, '@') != nullptr)
        return nullptr;
    // The first hit wins: an export wkeLoadURL@8 is found on the third try, after @0 and @4.
    for (int argumentBytes = 0; argumentBytes <= kLargestDecoration; argumentBytes += kDecorationStep) {
        std::string decorated = std::string(name) + "@" + std::to_string(argumentBytes);
        if (decorated.size() >= kDecoratedNameCapacity)
            return nullptr;
        if (FARPROC found = lookup(library, decorated.c_str()))
            return found;
    }
    return nullptr;
}

std::vector<std::wstring> EngineLibraryCandidates(const std::wstring& programFile, const std::wstring& systemFolder)
{
    std::vector<std::wstring> candidates;
    const std::size_t slash = programFile.find_last_of(L"\\/");
    // A program path without a separator adds no candidate, which keeps a bare file name out of
    // the list.
    if (slash != std::wstring::npos)
        candidates.push_back(InFolder(programFile.substr(0, slash)));
    if (!systemFolder.empty())
        candidates.push_back(InFolder(systemFolder));
    return candidates;
}

HMODULE LoadEngineLibraryFrom(const std::vector<std::wstring>& candidates, bool defaultDirectoriesOnly)
{
    for (const std::wstring& candidate : candidates) {
        // Skips absent files before the loader sees them; a file that exists but does not load
        // also passes the turn to the next candidate.
        if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        HMODULE library = nullptr;
        if (defaultDirectoriesOnly)
            library = LoadLibraryExW(candidate.c_str(), nullptr, kSearchDllLoadDir | kSearchDefaultDirs);
        // The older loaders look for the library's own dependencies beside it
        // when given its full path this way.
        if (library == nullptr)
            library = LoadLibraryExW(candidate.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library != nullptr)
            return library;
    }
    return nullptr;
}

HMODULE LoadEngineLibrary()
{
    const bool defaultDirectoriesOnly = RestrictLibrarySearch();
    return LoadEngineLibraryFrom(EngineLibraryCandidates(ProgramFile(), SystemFolder()), defaultDirectoriesOnly);
}

void LoadWKE()
{
    engineLibrary = LoadEngineLibrary();
    if (engineLibrary == nullptr) {
        Trace({"LoadWKE-->engine library node not found, browsing is off"});
        return;
    }

    const char* missing = nullptr;
    for (const EntryPointSlot& entry : kSlots) {
        *entry.slot = FindEntryPoint(engineLibrary, entry.name, LookUpExport);
        // Keeps the first missing name for the trace while the loop goes on through the other
        // slots.
        if (*entry.slot == nullptr && missing == nullptr)
            missing = entry.name;
    }
    // An engine with an empty slot is never called at all: nothing could
    // tell which of its calls would land on nothing.
    if (missing != nullptr) {
        Trace({std::string("LoadWKE-->engine entry point ") + missing + " not found, browsing is off"});
        // The found addresses point into the library, so the table is emptied before the library
        // goes.
        WKEApi = WkeEntryPoints{};
        FreeLibrary(engineLibrary);
        engineLibrary = nullptr;
        return;
    }

    WKEApi.wkeInit();
    WKEReady = 1;
}

void UnloadWKE()
{
    // The table keeps its old addresses after this, so WKEReady alone tells callers that they are
    // dead.
    WKEReady = 0;
    if (engineLibrary != nullptr) {
        FreeLibrary(engineLibrary);
        engineLibrary = nullptr;
    }
}
