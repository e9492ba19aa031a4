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
#include "engines/devtools/click_count.h"
#include "engines/devtools/context_menu_items.h"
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

// Posted by the engine's threads to a view's window, once until it is handled.
constexpr UINT kNotesWaiting = WM_APP + 1;    // the view has notes to deliver
constexpr UINT kFrameWaiting = WM_APP + 2;    // the view has a new frame (View::newest)
constexpr UINT kPageMade = WM_APP + 3;        // the view's page is made (View::madeTarget)
constexpr UINT kEngineChanged = WM_APP + 4;   // Chromium is ready, could not start, or is gone
constexpr UINT kPageCrashed = WM_APP + 5;     // the page's renderer has ended
constexpr UINT kPageAnswered = WM_APP + 6;    // the page's renderer answered the engine's check
constexpr UINT kPagePrepared = WM_APP + 7;    // the page has taken what it needs before a first load
// Posted by the view to itself: a menu, list or dialog the user asked for
// waits to be shown, outside every other handler (each runs a loop of
// its own).
constexpr UINT kAskWaiting = WM_APP + 8;

// How long after the user's press or key the page's report of what it
// did is taken (a copy, a link to open, a menu, a list, a colour dialog).
constexpr DWORD kUserActionMs = 2000;

// Chromium as the views see it. The browser never waits for it: views are
// made at once and get their pages when it is ready.
enum class EngineState {
    kIdle,          // not started yet
    kStarting,      // started beside the browser, not answering yet
    kReady,
    kUnavailable,   // the start failed, or Chromium never answered
    kGone,          // it was ready and has ended (killed, crashed)
};

// What a view's area shows in place of its page.
enum class ViewNotice { kNone, kPageCrashed, kEngineGone, kEngineUnavailable };

// A view's page in Chromium: a page target with a session of its own.
enum class PageStep {
    kNone,
    kMaking,      // asked for
    kPreparing,   // made; its script, bindings and size are on their way
    kReady,
};

// A screencast frame: the bytes Chromium sent, and the picture they make.
// A hidden view keeps the bytes alone.
struct Frame {
    std::shared_ptr<const std::string> encoded;
    std::shared_ptr<const FrameImage> image;
};

// A command for a view's page, kept until the page is there.
struct PageCommand {
    std::string method;
    nlohmann::json params;
    DevToolsClient::AnswerHandler onAnswer;
};

// What a user's navigation was, to be done again on a page that did not
// answer in time (see page_recovery.h).
struct UserAction {
    enum Kind { kNone, kNavigate, kReload, kHistory, kStop } kind = kNone;
    std::string address;
    int entry = 0;
};

// The page's history as Chromium last reported it: the ids of its entries.
struct NavigationHistory {
    int current = -1;
    std::vector<int> entries;
};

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
        kAction,         // text: the action script's report; number: its world's context
        kFileChooser,    // text: the file chooser's mode; number: the file input's node
        kLinkInNewTab,   // text: a link the user asked to open in a tab of its own
    } kind;
    std::string text;
    std::string target;
    nlohmann::json params;
    long long number = 0;
};

// The last press of a mouse button the user gave the view: what the page
// reports of a click (a link to open, a menu to show) counts only just
// after one.
struct UserPress {
    int button = -1;          // 0 left, 1 right, 2 middle; -1 none yet
    DWORD tick = 0;
    bool control = false;     // Ctrl was held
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
    ClickSeries clicks;
    int lastClickCount = 0;   // of the last press, for its release
    UserPress lastPress;
    DWORD lastInputTick = 0;   // the user's last press or key; 0 before any
    bool copyAsked = false;    // the user copied or cut, at copyAskedTick
    DWORD copyAskedTick = 0;
    int zoomLevel = 0;         // 0 is 100 %
    bool caretKnown = false;   // the page's caret, in the window's pixels
    RECT caret = {};
    HWND tooltip = nullptr;
    // What waits for kAskWaiting.
    bool menuWaiting = false;
    PageContext menu;
    bool listWaiting = false;
    nlohmann::json list;
    long long listContext = 0;   // the world of the page's that reported the list
    bool colorWaiting = false;
    std::string colorValue;
    long long colorContext = 0;
    bool dateWaiting = false;
    nlohmann::json date;
    long long dateContext = 0;
    bool filesWaiting = false;
    bool filesMultiple = false;
    long long filesNode = 0;
    bool composing = false;   // the page shows a composition of the input method
    Frame shown;
    bool showingFrames = true;   // its frames are decoded: the window shows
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

    // The page, the commands waiting for it, and what shows in its place.
    PageStep page = PageStep::kNone;
    bool adopted = false;    // the page is a popup Chromium opened for a page
    bool wantsPage = true;   // gets a page once Chromium is ready
    std::vector<PageCommand> queued;
    ViewNotice notice = ViewNotice::kNone;
    // When a title and an address were last handed to the browser.
    bool titleHandedOn = false;
    DWORD titleHandedAt = 0;
    bool addressHandedOn = false;
    DWORD addressHandedAt = 0;
    // The check that the page's renderer answers, made for a user's action.
    long long probeSent = 0;
    bool probeWatched = false;
    UserAction watched;          // a navigation waits for the answer; Stop does not
    UserAction redoAfterCrash;   // the page was ended on purpose to do this

    // Shared with the reader thread, under Engine::lock.
    std::string madeTarget;    // the page made for the view, until its window takes it
    std::string madeSession;
    bool madeAdopted = false;  // it is a popup a page opened
    std::string startTarget;   // Chromium's own start page, while the view attaches to it
    bool awaitsChromium = false;   // asked for a page before Chromium was ready
    std::vector<Note> notes;   // all but titles and addresses, in order
    bool notesPosted = false;
    // What the user typed for the load in progress: Chromium's error page
    // for it shows this in the address box, not an address of Chromium's.
    std::string typedAddress;
    // Titles and addresses: only the newest counts, however many come.
    std::string newestTitle;
    bool titleWaiting = false;
    bool titleFromStop = false;     // the one Stop reported again
    std::string newestAddress;
    bool addressWaiting = false;
    std::string documentTitle;      // what the shown document last reported
    bool documentReported = false;  // whether it has reported one
    std::string chromiumTitle;      // the title Chromium gives the page: its address without one
    bool loadAsked = false;         // the user asked for a load that has not started yet
    bool awaitingTitle = false;     // a load the user asked for reported no title yet
    NavigationHistory history;
    long long probeAnswered = 0;    // by the page's renderer
    long long browserAnswered = 0;  // by Chromium itself, asked at the same time
    DWORD browserAnsweredAt = 0;
    bool dialogOpen = false;        // the page waits on a dialog, not hung
    bool slowedDown = false;        // its renderer runs slower: it floods Chromium with titles
    // Only the newest cursor counts, however often the page reports one.
    SystemCursor reportedCursor = SystemCursor::kArrow;
    bool cursorReported = false;
    // The newest frame from Chromium, as the reader left it (Base64 text);
    // the engine's decoder takes it from there.
    std::string pendingFrame;
    bool framePending = false;
    bool framesHidden = false;   // the decoder keeps their bytes alone
    Frame newest;                // decoded, for the window to take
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
    DevToolsClient client;
    std::unique_ptr<ChromiumProcess> chromium;
    std::unique_ptr<ChromiumProcess> retired;   // the one before, stopped by the next start
    bool noBrowser = false;           // no Chromium to start here, or it cannot be started at all
    HANDLE starter = nullptr;         // the thread that starts Chromium
    HANDLE starterDone = nullptr;     // set once it has left our code
    HANDLE starterPark = nullptr;     // never set
    HANDLE abandon = nullptr;         // set when the library goes: a start gives up
    HANDLE firstAnswer = nullptr;     // Chromium answered its first command
    // The thread that decodes the views' frames, and what it waits on.
    HANDLE decoder = nullptr;
    HANDLE decoderWake = nullptr;     // a view has a frame pending
    HANDLE decoderStop = nullptr;
    HANDLE decoderDone = nullptr;     // set once it has left our code
    HANDLE decoderPark = nullptr;     // never set

    std::mutex lock;                // guards state, views and every View's shared part
    EngineState state = EngineState::kIdle;
    std::map<WebView, View*> views;
    WebView lastView = 0;
    // Also under the lock: each download under way and the view it is
    // told to, and each popup of ours with its opener's target.
    std::map<std::string, WebView> downloadViews;
    std::map<std::string, std::string> popupOpeners;
    // Chromium's own blank page, told of while it starts: the first view to
    // want a page takes it, which saves making one. It is closed once
    // Chromium's targets are listed, or a view closes, and no view waits
    // for a page any more.
    std::string startPage;

    // The browser's thread only.
    std::vector<OfferedPopup> offeredPopups;
    int modalDepth = 0;   // dialogs of ours on the screen, nested
};

Engine& TheEngine();

// The view of a handle, or null for one that is not (or no longer) a view.
View* FindView(WebView handle);
// The same with Engine::lock held.
View* FindViewLocked(WebView handle);
// With Engine::lock held: message posted to every view's window.
void PostToViewsLocked(UINT message);
// With Engine::lock held: the view of a session, or null.
View* FindViewBySessionLocked(const std::string& session);
// With Engine::lock held: whether target is the page of one of the views,
// or one a view is taking (made for it, or Chromium's start page).
bool IsOurTargetLocked(const std::string& target);
// With Engine::lock held: Chromium's start page closed, unless a view that
// asked for a page before Chromium was ready is yet to take it.
void CloseUnwantedStartPageLocked();
// With Engine::lock held: the view whose page is target, or null.
View* FindViewByTargetLocked(const std::string& target);

}  // namespace devtools
