// The built engine library loaded into the test process, its entry points
// bound by name as the browser binds them, and the notifications it sends
// recorded.
#pragma once

#include "engine/wke_api.h"

#include <string>
#include <vector>

struct EngineLibrary {
    HMODULE module = nullptr;
    WkeInitFn init = nullptr;
    WkeCreateWebWindowFn createWebWindow = nullptr;
    WkeDestroyWebWindowFn destroyWebWindow = nullptr;
    WkeGetWindowHandleFn getWindowHandle = nullptr;
    WkeLoadURLFn loadURL = nullptr;
    WkeShowWindowFn showWindow = nullptr;
    WkeGetStringFn getString = nullptr;
    WkeGetURLFn getURL = nullptr;
    WkeViewQueryFn isLoadComplete = nullptr;
    WkeViewQueryFn canGoBack = nullptr;
    WkeViewQueryFn canGoForward = nullptr;
    WkeViewActionFn stopLoading = nullptr;
    WkeViewActionFn reload = nullptr;
    WkeViewActionFn goBack = nullptr;
    WkeViewActionFn goForward = nullptr;
    WkeOnTitleChangedFn onTitleChanged = nullptr;
    WkeOnCreateViewFn onCreateView = nullptr;
    WkeOnURLChanged2Fn onURLChanged2 = nullptr;

    // node.dll beside the test program; false when it or an entry point is missing.
    bool Load();
    void Release();
};

// What the engine told the test, in order of arrival, and for which view.
struct Notifications {
    std::vector<std::string> titles;
    std::vector<std::string> addresses;
    std::vector<std::string> newWindows;
    std::vector<WebView> titleViews;
    std::vector<WebView> addressViews;
};

extern Notifications Heard;
extern EngineLibrary* HeardFrom;

// Registers the recording handlers for view, as the browser registers its own.
void ListenTo(EngineLibrary& engine, WebView view);
