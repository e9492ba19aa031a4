// The windows a page opens. Chromium decides which window.open calls and
// links get a window (its popup blocker, the user's activation): only those
// become a page target with the page's own as its opener, and only those
// are offered to the browser. The view the browser then makes takes
// Chromium's popup as its page instead of loading the address anew, so the
// address is fetched once and loads by the rules of the page's own
// navigation (no top-level data:, file: or chrome: address from a page).
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// How long a popup offered to the browser waits for a view to take it
// before it is closed.
constexpr DWORD kPopupOfferMs = 3000;

// Reader thread, Engine::lock held: the page of opener asked for a window.
void NoteWindowRequestedLocked(View& opener, const std::string& address);
// Reader thread: Chromium made a page target. A popup of one of our pages is
// offered to the browser through its opener's view; one of a page no view
// shows goes at once.
void ReceivePageTarget(const std::string& target, const std::string& opener);
// Reader thread: a target went.
void ForgetPageTarget(const std::string& target);

// Browser's thread: the popup of note is offered to the browser's
// create-view handler of opener; one no view took within kPopupOfferMs
// is closed.
void OfferPopup(View& opener, const Note& note);
// Browser's thread: the oldest popup on offer, taken off the offers; false
// when there is none. The view that takes it has the user's hand its
// opener had: the click that opened it.
bool TakeOfferedPopup(OfferedPopup& popup);
void TakeOpenersInput(View& view, const OfferedPopup& popup);
// Browser's thread: the popups opener offered that no view took go now.
void CloseOffersOf(WebView opener);
// Whether the browser's load of address in view is the one its adopted
// popup is already carrying out; asked once, at the view's first load.
bool IsAdoptedPopupLoad(View& view, const std::string& address);
// An adopted popup may have its document already: its address is
// reported (the page script runs in it as the page is prepared).
void PrepareAdoptedDocument(View& view);

}  // namespace devtools
