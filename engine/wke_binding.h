// The binding to the engine library: its entry-point table, the ready flag
// and the load and release of the library.
#pragma once

#include "engine/wke_api.h"

#include <cstdint>
#include <string>
#include <vector>

// One slot per entry point, filled by LoadWKE; 0 where nothing was found.
struct WkeEntryPoints {
    WkeInitFn wkeInit;
    WkeCreateWebWindowFn wkeCreateWebWindow;
    WkeDestroyWebWindowFn wkeDestroyWebWindow;
    WkeGetWindowHandleFn wkeGetWindowHandle;
    WkeLoadURLFn wkeLoadURL;
    WkeShowWindowFn wkeShowWindow;
    WkeGetStringFn wkeGetString;
    WkeGetURLFn wkeGetURL;
    WkeViewQueryFn wkeIsLoadComplete;
    WkeViewQueryFn wkeCanGoBack;
    WkeViewQueryFn wkeCanGoForward;
    WkeViewActionFn wkeStopLoading;
    WkeViewActionFn wkeReload;
    WkeViewActionFn wkeGoBack;
    WkeViewActionFn wkeGoForward;
    WkeOnTitleChangedFn wkeOnTitleChanged;
    WkeOnCreateViewFn wkeOnCreateView;
    WkeOnURLChanged2Fn wkeOnURLChanged2;
};

extern WkeEntryPoints WKEApi;

// 1 while the engine may be called; every caller tests it first.
extern std::int32_t WKEReady;

// Loads "node", fills the table and initialises the engine. An engine
// library that is missing or lacks an entry point leaves WKEReady at 0 and
// writes one trace line saying so.
void LoadWKE();

// Clears WKEReady and releases the library, at most once per load.
void UnloadWKE();

// What a library exports under a name: GetProcAddress, or a stand-in in
// tests.
typedef FARPROC (*ExportLookup)(void* library, const char* name);

// Finds one entry point: the plain name first, then, for a name without
// "@", the decorated names name@0, name@4, ... name@252 in that order.
FARPROC FindEntryPoint(void* library, const char* name, ExportLookup lookup);

// The names of the table's slots, in lookup order.
constexpr int kEntryPointCount = 18;
const char* EntryPointName(int index);

// Loads "node" by its full path: from the program's own folder, else from
// the system folder; never from the current folder or a folder on PATH,
// whatever the version of Windows.
HMODULE LoadEngineLibrary();

// The files tried, in order, for a program file and the system folder.
std::vector<std::wstring> EngineLibraryCandidates(const std::wstring& programFile, const std::wstring& systemFolder);

// The first of the files that loads. defaultDirectoriesOnly: the process's
// library search has already been restricted to the default folders, and
// the library's own dependencies are looked for there and beside it.
HMODULE LoadEngineLibraryFrom(const std::vector<std::wstring>& candidates, bool defaultDirectoriesOnly);
