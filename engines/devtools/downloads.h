// Downloads. Chromium writes each one into a folder of the run's own, under
// a name of its own, and nothing anywhere else: a download a page starts
// without the user's hand (a click or a key in its view a moment before,
// or the very address the user asked for) is cancelled at once; any other
// asks the user where to save it, with a Save dialog owned by the main
// window that starts in the user's Downloads folder. Once it is complete the
// file moves where the user chose, and a notice says so, or says that it
// failed. A download the user declines, or whose page closes, is cancelled
// and its file removed.
#pragma once

#include "engines/devtools/cdp_events.h"
#include "engines/devtools/engine_state.h"

#include <nlohmann/json.hpp>

namespace devtools {

// After the start: Chromium writes downloads into the run's folder only,
// or, without one, writes none.
void PrepareDownloads(Engine& engine);

// Reader thread: a download began, or ended; it is told to the view whose
// page (or whose popup) started it. One no view started is cancelled.
void ReceiveDownloadEvent(const CdpEvent& event);

// Browser's thread: the user pressed a button or a key in the view, or
// asked for address.
void NoteUserInput(View& view, UINT message, WPARAM wParam);
void NoteUserAddress(View& view, const std::string& address);

// Browser's thread, from the view's notes (Page.downloadWillBegin's
// params): whether the download is the user's, decided as it arrives; one
// that is not is cancelled. Each user action lets one download ask.
bool AcceptDownload(View& view, Note& note);
// Asks where to save an accepted download.
void AskAboutDownload(View& view, const nlohmann::json& params);
// Page.downloadProgress's final params.
void ReceiveDownloadEnd(const nlohmann::json& params);

// The view's downloads still under way are cancelled.
void CancelDownloadsOf(WebView view);

}  // namespace devtools
