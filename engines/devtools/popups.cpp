#include "engines/devtools/popups.h"

#include "engines/devtools/address_text.h"
#include "engines/devtools/event_routing.h"
#include "engines/devtools/view_window.h"

using nlohmann::json;

namespace devtools {

namespace {

constexpr UINT_PTR kPopupOfferTimer = 0x5050;

void ClosePopup(const std::string& target)
{
    TheEngine().client.Post("Target.closeTarget", {{"targetId", target}}, std::string());
}

// Every offer older than kPopupOfferMs goes.
void CloseStaleOffers()
{
    std::vector<OfferedPopup>& offers = TheEngine().offeredPopups;
    const DWORD now = GetTickCount();
    for (auto offer = offers.begin(); offer != offers.end();) {
        if (now - offer->offeredAt >= kPopupOfferMs) {
            ClosePopup(offer->target);
            offer = offers.erase(offer);
        } else {
            ++offer;
        }
    }
}

void CALLBACK OnPopupOfferTimer(HWND window, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(window, timer);
    CloseStaleOffers();
}

}  // namespace

void NoteWindowRequestedLocked(View& opener, const std::string& address)
{
    opener.requestedWindow = address;
}

void ReceivePageTarget(const std::string& target, const std::string& opener)
{
    Engine& engine = TheEngine();
    if (opener.empty()) {
        // While Chromium starts, the page it opened itself; once it is
        // ready, a page we made ourselves.
        std::lock_guard<std::mutex> hold(engine.lock);
        if (engine.state == EngineState::kStarting && engine.startPage.empty())
            engine.startPage = target;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        if (View* view = FindViewByTargetLocked(opener)) {
            engine.popupOpeners[target] = opener;
            // Chromium tells the address the page asked for just before the
            // popup it allowed; a popup it made of nothing starts blank.
            Note note{Note::kNewWindow, AsciiAddress(view->requestedWindow), target, json()};
            if (note.text.empty())
                note.text = "about:blank";
            view->requestedWindow.clear();
            PostNoteLocked(*view, std::move(note));
            return;
        }
    }
    // The popup of a popup no view took, or of a frame of another site:
    // no window of ours shows it, so it would run unseen.
    ClosePopup(target);
}

void ForgetPageTarget(const std::string& target)
{
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.popupOpeners.erase(target);
}

void OfferPopup(View& opener, const Note& note)
{
    Engine& engine = TheEngine();
    CloseStaleOffers();
    engine.offeredPopups.push_back(OfferedPopup{note.target, note.text, GetTickCount(), opener.handle});
    const WebView handle = opener.handle;
    if (opener.onCreateView)
        opener.onCreateView(handle, opener.createViewParam, 0, HandOutString(opener, note.text));
    // A browser that opens the tab a moment later still finds it on offer.
    bool waiting = false;
    for (const OfferedPopup& offer : engine.offeredPopups)
        waiting = waiting || offer.target == note.target;
    if (waiting && FindView(handle) == &opener)
        SetTimer(opener.window, kPopupOfferTimer, kPopupOfferMs + 100, OnPopupOfferTimer);
    else if (waiting)
        CloseOffersOf(handle);
}

bool TakeOfferedPopup(OfferedPopup& popup)
{
    CloseStaleOffers();
    std::vector<OfferedPopup>& offers = TheEngine().offeredPopups;
    if (offers.empty())
        return false;
    popup = offers.front();
    offers.erase(offers.begin());
    return true;
}

void TakeOpenersInput(View& view, const OfferedPopup& popup)
{
    if (View* opener = FindView(popup.opener)) {
        view.hadUserInput = opener->hadUserInput;
        view.lastUserInput = opener->lastUserInput;
    }
}

void CloseOffersOf(WebView opener)
{
    std::vector<OfferedPopup>& offers = TheEngine().offeredPopups;
    for (auto offer = offers.begin(); offer != offers.end();) {
        if (offer->opener == opener) {
            ClosePopup(offer->target);
            offer = offers.erase(offer);
        } else {
            ++offer;
        }
    }
}

bool IsAdoptedPopupLoad(View& view, const std::string& address)
{
    if (view.adoptedAddress.empty())
        return false;
    const bool same = view.adoptedAddress == address;
    view.adoptedAddress.clear();
    return same;
}

// Asked of the browser process, which answers at once even for a popup
// that is on its way out (one that turned into a download closes itself).
void PrepareAdoptedDocument(View& view)
{
    const WebView handle = view.handle;
    TheEngine().client.Send("Target.getTargetInfo", {{"targetId", view.target}}, std::string(),
                            [handle](const json& answer) {
                                auto result = answer.find("result");
                                if (result == answer.end() || !result->is_object())
                                    return;
                                auto info = result->find("targetInfo");
                                if (info == result->end() || !info->is_object() || !info->contains("url") ||
                                    !(*info)["url"].is_string())
                                    return;
                                const std::string address = (*info)["url"].get<std::string>();
                                if (address.empty())
                                    return;
                                std::lock_guard<std::mutex> hold(TheEngine().lock);
                                if (View* view = FindViewLocked(handle))
                                    PostNoteLocked(*view, Note{Note::kAddress, address, std::string(), json()});
                            });
}

}  // namespace devtools
