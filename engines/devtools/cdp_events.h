// What a message from Chromium means for our views, decided from the
// message alone: the network thread routes it by the result.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace devtools {

// The binding the title script calls: Runtime.addBinding gives every page
// a function of this name whose calls come back as Runtime.bindingCalled.
extern const char kTitleBindingName[];
// Added to every new document of a view: reports document.title once the
// document is parsed, and again whenever it changes, by script or markup.
extern const char kTitleScript[];

struct CdpEvent {
    enum Kind {
        kIgnored,
        kResponse,            // id: the answer to our command of that number
        kTitle,               // text: the page's title
        kAddress,             // text: the main frame's new address
        kLoadStarted,
        kLoadStopped,
        kScreencastFrame,     // text: base64 image, number: the frame's ack id
        kWindowRequested,     // text: the address a page asked a new window for
        kPageCreated,         // target, opener: a page target came to be
        kTargetGone,          // target
    } kind = kIgnored;
    std::string session;      // the view's session; empty for browser events
    long long id = 0;
    long long number = 0;
    std::string text;
    std::string target;
    std::string opener;
};

// Frame events carry the frame id in target: a main frame has its
// target's id, which is how the caller tells it from a subframe.
CdpEvent ClassifyMessage(const nlohmann::json& message);

// A main frame reports its address with any fragment apart.
std::string FrameAddress(const nlohmann::json& frame);

}  // namespace devtools
