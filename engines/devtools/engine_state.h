// The engine library "node" on Chromium. One headless Chromium per process,
// one DevTools connection to it; each web view is a page target with a
// session of its own and a window of ours that shows the page's screencast
// and passes input back. Chromium's events arrive on the connection's reader
// thread; everything the browser hears of them is handed to the view's
// window and delivered from its window procedure, on the browser's thread.
//
// What the engine holds: Chromium, the connection, and the views with what
// each one shows and has heard.
#pragma once

#include "engine/wke_api.h"
#include "engines/devtools/chromium_process.h"
#include "engines/devtools/cursor_shape.h"
#include "engines/devtools/devtools_client.h"
#include "engines/devtools/frame_image.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devtools {

// Posted by the reader thread to a view's window, once until it is handled.
constexpr UINT kNotesWaiting = WM_APP + 1;   // the view has notes to deliver
constexpr UINT kFrameWaiting = WM_APP + 2;   // the view has a new frame to paint

// How long the browser's thread waits for Chromium's answer to a command.
constexpr DWORD kCommandDeadlineMs = 5000;

// What the browser is to hear of a view, kept until the view's window
// delivers it.
struct Note {
    enum Kind {
        kTitle,
        kAddress,
        kNewWindow,      // text: the address; target: Chromium's popup showing it
        kDialog,         // params: Page.javascriptDialogOpening's
        kDialogClosed,   // the page's dialog went by other means (a navigation)
        kDownload,       // params: Page.downloadWillBegin's, or Browser's
        kDownloadEnded,  // params: Browser.downloadProgress's final one
    } kind;
    std::string text;
    std::string target;
    nlohmann::json params;
};

// A popup Chromium opened for one of our pages and the browser was told
// of: the next view made takes it as its page.
struct OfferedPopup {
    std::string target;
    std::string address;
    DWORD offeredAt = 0;
    WebView opener = 0;
};

struct View {
    WebView handle = 0;
    HWND window = nullptr;
    std::string target;
    std::string session;

    // The browser's thread only.
    std::string address;
    std::string title;
    std::string lastString;   // what the last EngineString handed out points at
    WkeTitleChangedHandler onTitle = nullptr;
    std::uint32_t titleParam = 0;
    WkeURLChangedHandler onAddress = nullptr;
    std::uint32_t addressParam = 0;
    WkeCreateViewHandler onCreateView = nullptr;
    std::uint32_t createViewParam = 0;
    bool casting = false;
    int castWidth = 0;
    int castHeight = 0;
    double scale = 1.0;   // screen pixels a CSS pixel of the page
    std::uint16_t pendingUnit = 0;
    bool composing = false;   // the page shows a composition of the input method
    std::shared_ptr<FrameImage> shown;
    SystemCursor cursor = SystemCursor::kArrow;
    // The address of the popup this view took as its page: the browser's
    // load of that same address comes next and is not carried out again.
    std::string adoptedAddress;
    // When the user last pressed a button or a key in the view: what a page
    // may do only at the user's hand (a download) counts from here.
    DWORD lastUserInput = 0;
    bool hadUserInput = false;
    std::string userAddress;   // the address the browser last loaded, and when
    DWORD userAddressAt = 0;
    HWND dialog = nullptr;   // the page's dialog while it shows
    int pageDialogs = 0;     // shown since the user's last navigation
    bool pageDialogsSilenced = false;
    std::vector<Note> held;  // dialogs waiting for another one of ours to end

    // Shared with the reader thread, under Engine::lock.
    std::vector<Note> notes;
    bool notesPosted = false;
    // Only the newest cursor counts, however often the page reports one.
    SystemCursor reportedCursor = SystemCursor::kArrow;
    bool cursorReported = false;
    std::shared_ptr<FrameImage> newest;
    bool framePosted = false;
    // The address of the page's latest window.open; its popup, if Chromium
    // allows one, comes after it.
    std::string requestedWindow;
    // An adopted popup's page may have loaded before its events reached us:
    // until its own first address comes, the browser's word for it counts.
    bool awaitingAddress = false;
    // Set by both threads without the lock.
    std::atomic<bool> loading{false};
};

struct Engine {
    HMODULE module = nullptr;
    bool started = false;
    bool usable = false;
    DevToolsClient client;
    std::unique_ptr<ChromiumProcess> chromium;

    std::mutex lock;                // guards views and every View's shared part
    std::map<WebView, View*> views;
    WebView lastView = 0;
    // Also under the lock: each download under way and the view it is
    // told to, and each popup of ours with its opener's target.
    std::map<std::string, WebView> downloadViews;
    std::map<std::string, std::string> popupOpeners;

    // The browser's thread only.
    std::vector<OfferedPopup> offeredPopups;
    int modalDepth = 0;   // dialogs of ours on the screen, nested
};

Engine& TheEngine();

// The view of a handle, or null for one that is not (or no longer) a view.
View* FindView(WebView handle);
// With Engine::lock held: the view of a session, or null.
View* FindViewBySessionLocked(const std::string& session);
// With Engine::lock held: the view whose page is target, or null.
View* FindViewByTargetLocked(const std::string& target);

}  // namespace devtools
