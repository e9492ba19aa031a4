// The binding to the engine library: its entry-point table, the ready flag
// and the load and release of the library.
#pragma once

#include "engine/wke_api.h"

#include <cstdint>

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

// Finds "node" where only the program's own folder and the system folders
// count, never the current folder.
HMODULE LoadEngineLibrary();
