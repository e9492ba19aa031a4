/*
 * Turns one DevTools message from Chromium into a CdpEvent, and holds the page script whose
 * binding calls come back as some of those messages. ClassifyMessage first sets replies apart by
 * their id, then compares the method name and copies the few fields that event needs. The field
 * helpers read a missing or mistyped field as empty, so an odd message ends as kIgnored or with
 * empty fields, not with an exception. The overload for a temporary message wraps the const one
 * and only spares the copy of a screencast picture.
 */
#include "engines/devtools/cdp_events.h"

#include "engines/devtools/action_script.h"

namespace devtools {

// The page script spells these names out again as properties of window. A name changed here alone
// makes its typeof test fail there, and that report stops without an error.
const char kTitleBindingName[] = "__pelitravionTitle";
const char kCursorBindingName[] = "__pelitravionCursor";
const char kTitleFloodBindingName[] = "__pelitravionTitleFlood";
const char kPageScriptWorld[] = "pelitravion";

// Runs in the top frame only, and each half is skipped when its binding is absent. The 100 ms
// limit counts from the last title sent: a change 40 ms after it only sets titleChanged, and the
// 50 ms timer sends the newest title once the time is up. Flooding is judged by quarter seconds:
// 26 changes in one report '1', and the first one with 25 or fewer reports '0'. A title of 5000
// units is cut to 4096, or to 4095 when the last unit kept would be the first half of a surrogate
// pair.
const char kPageScript[] = R"JS((function () {
  if (window !== window.top) return;
  // Run again in a popup's document that was there before its view; the
  // mark is the document's, so the next document of a window it reuses
  // is watched anew.
  if (document.__pelitravionWatching) return;
  document.__pelitravionWatching = true;
  var reportTitle = window.__pelitravionTitle;
  var reportCursor = window.__pelitravionCursor;

  if (typeof reportTitle === 'function') {
    var lastTitle = null, lastReport = -1e9, titleChanged = false;
    // Never half of a surrogate pair at the cut.
    var cappedTitle = function () {
      var title = document.title;
      if (title.length <= 4096) return title;
      var end = 4096, unit = title.charCodeAt(end - 1);
      if (unit >= 0xD800 && unit <= 0xDBFF) --end;
      return title.slice(0, end);
    };
    // From the moment the parser has the <title>, however long the rest of
    // the page takes; no title at all is known only once the document is.
    // At most one report every 100 ms, the newest one last.
    var checkTitle = function () {
      var now = Date.now();
      if (now - lastReport < 100) { titleChanged = true; return; }
      var title = cappedTitle();
      if (title === '' && lastTitle === null && document.readyState === 'loading') return;
      titleChanged = false;
      if (title !== lastTitle) { lastTitle = title; lastReport = now; reportTitle(title); }
    };
    var checkChangedTitle = function () { if (titleChanged) checkTitle(); };
    // Every change of the title costs Chromium's own browser process work;
    // a page that changes it more than 100 times a second is said to flood.
    var reportFlood = window.__pelitravionTitleFlood;
    var titleChanges = 0, flooding = false;
    var isTitle = function (node) { return node && String(node.nodeName).toUpperCase() === 'TITLE'; };
    var countChanges = function (records) {
      for (var i = 0; i < records.length; ++i) {
        if (isTitle(records[i].target) || isTitle(records[i].target.parentNode)) ++titleChanges;
      }
    };
    new MutationObserver(function (records) { countChanges(records); checkTitle(); }).observe(document,
        { subtree: true, childList: true, characterData: true });
    setInterval(function () {
      var now = titleChanges > 25;
      titleChanges = 0;
      if (now !== flooding && typeof reportFlood === 'function') {
        flooding = now;
        reportFlood(now ? '1' : '0');
      }
    }, 250);
    document.addEventListener('DOMContentLoaded', checkTitle);
    setInterval(checkTitle, 250);
    setInterval(checkChangedTitle, 50);
    checkTitle();
  }

  if (typeof reportCursor === 'function') {
    var textInputs = ['text', 'search', 'email', 'url', 'tel', 'password', 'number'];
    // Over a character of a text node, not merely beside one.
    var overText = function (event) {
      var caret = document.caretRangeFromPoint &&
          document.caretRangeFromPoint(event.clientX, event.clientY);
      if (!caret || caret.startContainer.nodeType !== 3) return false;
      var node = caret.startContainer, range = document.createRange();
      for (var at = Math.max(0, caret.startOffset - 1);
           at < Math.min(node.length, caret.startOffset + 1); ++at) {
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        var box = range.getBoundingClientRect();
        if (event.clientX >= box.left && event.clientX <= box.right &&
            event.clientY >= box.top && event.clientY <= box.bottom)
          return true;
      }
      return false;
    };
    var cursorAt = function (event) {
      var element = event.target;
      if (!element || element.nodeType !== 1) return 'default';
      var cursor = getComputedStyle(element).cursor;
      if (cursor && cursor !== 'auto') return cursor;
      if (element.closest('a[href], area[href]')) return 'pointer';
      if (element.isContentEditable || element.tagName === 'TEXTAREA' ||
          (element.tagName === 'INPUT' && textInputs.indexOf(element.type) >= 0))
        return 'text';
      return overText(event) ? 'text' : 'default';
    };
    var lastCursor = null;
    window.addEventListener('mousemove', function (event) {
      var cursor = String(cursorAt(event)).slice(0, 256);
      if (cursor !== lastCursor) { lastCursor = cursor; reportCursor(cursor); }
    }, { capture: true, passive: true });
  }
})();)JS";

namespace {

// A field that is absent, one that is not a string and one that is "" all give "", so callers
// cannot tell them apart and treat each as missing.
std::string StringField(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return std::string();
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Returns a reference into object, valid only as long as object is, or to one shared empty object.
// That one is static so that the reference outlives the call, and lookups in it simply find
// nothing.
const nlohmann::json& ObjectField(const nlohmann::json& object, const char* name)
{
    static const nlohmann::json kNone = nlohmann::json::object();
    if (!object.is_object())
        return kNone;
    auto found = object.find(name);
    return found != object.end() && found->is_object() ? *found : kNone;
}

// Chromium gives a parentId to subframes only. An empty object passes as a main frame too, so the
// caller must also check that the frame has an address.
bool IsMainFrame(const nlohmann::json& frame)
{
    return StringField(frame, "parentId").empty();
}

}  // namespace

// The unreachable address wins because url is then that of Chromium's own error page. Otherwise
// the fragment, which brings its own "#", is appended: "/page" and "#top" give "/page#top".
std::string FrameAddress(const nlohmann::json& frame)
{
    const std::string unreachable = StringField(frame, "unreachableUrl");
    if (!unreachable.empty())
        return unreachable;
    return StringField(frame, "url") + StringField(frame, "urlFragment");
}

// The kind stays kIgnored until the fields an event cannot do without have been checked. The
// session is filled in before that, so an ignored message may still carry one.
CdpEvent ClassifyMessage(const nlohmann::json& message)
{
    CdpEvent event;
    if (!message.is_object())
        return event;
    event.session = StringField(message, "sessionId");
    // Only replies have an id at the top level, so a message with one is never read as an event,
    // even when the id is not an integer and the reply is ignored. A reply that reports an error
    // is a kResponse as well.
    auto id = message.find("id");
    if (id != message.end()) {
        if (id->is_number_integer()) {
            event.kind = CdpEvent::kResponse;
            event.id = id->get<long long>();
        }
        return event;
    }
    const std::string method = StringField(message, "method");
    const nlohmann::json& params = ObjectField(message, "params");

    if (method == "Runtime.bindingCalled") {
        const std::string name = StringField(params, "name");
        if (name == kTitleBindingName || name == kCursorBindingName || name == kTitleFloodBindingName) {
            // The name is one of the three by now, so the last branch needs no test of its own.
            event.kind = name == kTitleBindingName    ? CdpEvent::kTitle
                         : name == kCursorBindingName ? CdpEvent::kCursor
                                                      : CdpEvent::kTitleFlood;
            event.text = StringField(params, "payload");
        } else if (name == kActionBindingName) {
            // A report without its context is dropped: number would stay 0, and the caller could
            // not tell that from a real context.
            auto context = params.find("executionContextId");
            if (context != params.end() && context->is_number_integer()) {
                event.kind = CdpEvent::kAction;
                event.text = StringField(params, "payload");
                event.number = context->get<long long>();
            }
        }
    } else if (method == "Page.frameNavigated") {
        const nlohmann::json& frame = ObjectField(params, "frame");
        // The address check also drops a message without a frame, which IsMainFrame alone would
        // let through.
        if (IsMainFrame(frame) && !StringField(frame, "url").empty()) {
            event.kind = CdpEvent::kAddress;
            event.text = FrameAddress(frame);
            event.errorPage = !StringField(frame, "unreachableUrl").empty();
        }
    } else if (method == "Page.navigatedWithinDocument") {
        // Only the main frame's id equals its target's; the caller checks.
        event.kind = CdpEvent::kAddress;
        event.text = StringField(params, "url");
        event.target = StringField(params, "frameId");
    } else if (method == "Page.frameStartedLoading" || method == "Page.frameStoppedLoading") {
        // These come for subframes as well, and are passed on unfiltered with the frame's id.
        event.kind = method == "Page.frameStartedLoading" ? CdpEvent::kLoadStarted : CdpEvent::kLoadStopped;
        event.target = StringField(params, "frameId");
    } else if (method == "Page.screencastFrame") {
        // Inside params, sessionId is the integer that acknowledges this frame. It is not the
        // string sessionId beside the method, which is already in event.session.
        auto ack = params.find("sessionId");
        if (ack != params.end() && ack->is_number_integer()) {
            event.kind = CdpEvent::kScreencastFrame;
            event.number = ack->get<long long>();
            event.text = StringField(params, "data");
        }
    } else if (method == "Page.fileChooserOpened") {
        // Without a backend node there is no file input to give the files to, so such a chooser is
        // ignored.
        auto node = params.find("backendNodeId");
        if (node != params.end() && node->is_number_integer()) {
            event.kind = CdpEvent::kFileChooser;
            event.number = node->get<long long>();
            event.text = StringField(params, "mode");
        }
    } else if (method == "Page.windowOpen") {
        event.kind = CdpEvent::kWindowRequested;
        event.text = StringField(params, "url");
    } else if (method == "Target.targetCreated") {
        const nlohmann::json& info = ObjectField(params, "targetInfo");
        // Targets of other types, such as workers and iframes, are ignored.
        if (StringField(info, "type") == "page") {
            event.kind = CdpEvent::kPageCreated;
            event.target = StringField(info, "targetId");
            event.opener = StringField(info, "openerId");
        }
    } else if (method == "Page.javascriptDialogOpening") {
        event.kind = CdpEvent::kDialogOpening;
        // A copy, so the event stays valid after the message is gone.
        event.params = params;
    } else if (method == "Page.javascriptDialogClosed") {
        event.kind = CdpEvent::kDialogClosed;
    } else if (method == "Page.downloadWillBegin" || method == "Browser.downloadWillBegin") {
        // The page's event comes first, with its session; the browser's
        // alone comes for a page we hear nothing of (a popup before its
        // view), with the page's target as its frame.
        if (!StringField(params, "guid").empty()) {
            event.kind = CdpEvent::kDownloadBegins;
            event.params = params;
            event.target = StringField(params, "frameId");
        }
    } else if (method == "Browser.downloadProgress") {
        const std::string state = StringField(params, "state");
        // Progress reports for a download still running have another state and are ignored, so
        // only its last one becomes an event.
        if (!StringField(params, "guid").empty() && (state == "completed" || state == "canceled")) {
            event.kind = CdpEvent::kDownloadEnded;
            event.params = params;
        }
    } else if (method == "Target.targetInfoChanged") {
        const nlohmann::json& info = ObjectField(params, "targetInfo");
        if (StringField(info, "type") == "page") {
            event.kind = CdpEvent::kTargetChanged;
            event.target = StringField(info, "targetId");
            event.text = StringField(info, "url");
            // Here params holds the targetInfo object itself, not the message's params around it
            // as in the dialog and download events.
            event.params = info;
        }
    } else if (method == "Inspector.targetCrashed") {
        event.kind = CdpEvent::kPageCrashed;
    } else if (method == "Target.targetDestroyed" || method == "Target.detachedFromTarget") {
        // Both messages give the same kind, so one target may be reported gone twice. The target
        // is empty when the message names none.
        event.kind = CdpEvent::kTargetGone;
        event.target = StringField(params, "targetId");
    }
    return event;
}

// The picture is taken out before classifying, because the const overload copies data into text.
// The message is left with an empty string there, so the caller must not read the picture from it
// afterwards.
CdpEvent ClassifyMessage(nlohmann::json&& message)
{
    std::string picture;
    if (StringField(message, "method") == "Page.screencastFrame") {
        auto params = message.find("params");
        if (params != message.end() && params->is_object()) {
            auto data = params->find("data");
            // The swap needs data to be a string, since get_ref throws on any other type.
            if (data != params->end() && data->is_string())
                picture.swap(data->get_ref<std::string&>());
        }
    }
    // The cast names the const overload, so that this one plainly does not call itself.
    CdpEvent event = ClassifyMessage(static_cast<const nlohmann::json&>(message));
    // Only a frame gets the picture back. For any other kind picture is empty or unwanted, and
    // moving it in would wipe the text just set, a title for instance. A frame message without its
    // ack number stays kIgnored, and its picture is dropped here.
    if (event.kind == CdpEvent::kScreencastFrame)
        event.text = std::move(picture);
    return event;
}

}  // namespace devtools
