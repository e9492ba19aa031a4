// What the parts of the probe engine share: its log, its views and the
// answers it gives to the browser's questions.
#pragma once

#include "engine/wke_api.h"

#include <map>
#include <string>

struct ProbeView {
    HWND window = nullptr;
    std::string url;   // UTF-8, as wkeGetURL answers it
    WkeTitleChangedHandler onTitle = nullptr;
    std::uint32_t titleParam = 0;
    WkeURLChangedHandler onURL = nullptr;
    std::uint32_t urlParam = 0;
    WkeCreateViewHandler onCreateView = nullptr;
    std::uint32_t createViewParam = 0;
};

// The truth values wkeIsLoadComplete, wkeCanGoBack and wkeCanGoForward
// answer, for every view alike.
struct ProbeAnswers {
    WkeBool loadComplete = 1;
    WkeBool canGoBack = 0;
    WkeBool canGoForward = 0;
};

extern HMODULE probeModule;
extern std::map<WebView, ProbeView> probeViews;
extern ProbeAnswers probeAnswers;

// Appends one line (CR LF added) to probe.log.
void Log(const std::string& line);
ProbeView* FindView(WebView view);
// The folder of a module's file, with its final backslash.
std::string FolderOf(HMODULE module);

// The control window through which tests drive the probe; made in wkeInit,
// gone before the library is released.
void CreateControlWindow();
void DestroyControlWindow();

// Fires a new-window request a test armed for the entry point, once.
void FireArmedRequests(const char* entryPoint);

// The browser's window tree as its own thread sees it, in the snapshot's
// line format.
std::string DescribeBrowser();
