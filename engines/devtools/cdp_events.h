// What a message from Chromium means for our views, decided from the
// message alone: the reader thread routes it by the result.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace devtools {

// The bindings the page script calls: Runtime.addBinding gives the page
// script's world a function of each name whose calls come back as
// Runtime.bindingCalled.
extern const char kTitleBindingName[];
extern const char kCursorBindingName[];
extern const char kTitleFloodBindingName[];
// The isolated world the page script and its bindings live in.
extern const char kPageScriptWorld[];
// Added to every new document of a view. Reports document.title as soon as
// the parser has the <title> (an empty one once the document is parsed),
// and again whenever it changes, by script or markup: at most kTitleLimit
// UTF-16 units of it, and, however often the page changes it, at most one
// report every 100 ms, the newest one last;
// and the CSS cursor under the mouse whenever it changes, with "auto"
// resolved as a browser shows it (text, link, or the default arrow); and
// whether the page changes its title more than 100 times a second.
extern const char kPageScript[];

struct CdpEvent {
    enum Kind {
        kIgnored,
        kResponse,            // id: the answer to our command of that number
        kTitle,               // text: the page's title
        kCursor,              // text: the CSS cursor under the mouse
        kTitleFlood,          // text: "1" the page floods Chromium with titles, "0" no more
        kAddress,             // text: the main frame's new address; errorPage
                              // when Chromium shows its error page for it
        kAction,              // text: an action script's report, number: the
                              // execution context it came from
        kFileChooser,         // number: the file input's backend node, text:
                              // "selectSingle" or "selectMultiple"
        kLoadStarted,
        kLoadStopped,
        kScreencastFrame,     // text: base64 image, number: the frame's ack id
        kWindowRequested,     // text: the address a page asked a new window for
        kPageCreated,         // target, opener: a page target came to be
        kTargetGone,          // target
        kTargetChanged,       // target, text: a page target's address as the browser has it;
                              // params: its whole info, its title as the browser shows it too
        kDialogOpening,       // params: the page's alert, confirm, prompt or beforeunload
        kDialogClosed,        // the page's dialog went without our answer
        kDownloadBegins,      // params: guid, url, suggestedFilename; target: its frame
        kDownloadEnded,       // params: guid, state ("completed" or "canceled")
        kPageCrashed,         // the session's renderer has ended
    } kind = kIgnored;
    std::string session;      // the view's session; empty for browser events
    long long id = 0;
    long long number = 0;
    std::string text;
    std::string target;
    std::string opener;
    bool errorPage = false;
    nlohmann::json params;
};

// Frame events carry the frame id in target: a main frame has its
// target's id, which is how the caller tells it from a subframe.
CdpEvent ClassifyMessage(const nlohmann::json& message);
// The same, a screencast frame's picture moved out of message, not copied:
// it is up to a megabyte a frame.
CdpEvent ClassifyMessage(nlohmann::json&& message);

// A main frame reports its address with any fragment apart; an error page
// reports the address that could not be shown, as the user asked for it.
std::string FrameAddress(const nlohmann::json& frame);

}  // namespace devtools
