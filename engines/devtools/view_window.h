// A view's window on the browser's thread: it shows the page's screencast,
// takes the notes the reader thread and the frames the decoder leave for it
// (view_frames.h keeps those), hands the
// notes to the browser's handlers, and shows the cursor the page asks for.
#pragma once

#include "engines/devtools/engine_state.h"

#include <nlohmann/json.hpp>

namespace devtools {

void RegisterViewClass(HMODULE module);
void UnregisterViewClass(HMODULE module);
// A hidden view window; the view is attached to it afterwards.
HWND CreateViewWindow(HWND parent, int x, int y, int width, int height, HMODULE module);

// Emulation.setDeviceMetricsOverride's parameters for the view's window at
// this size; the view keeps the scale for its input.
nlohmann::json DeviceMetricsFor(View& view, int pixelWidth, int pixelHeight);

// text kept in the view until the next one, as an engine string the
// browser reads with wkeGetString.
EngineString HandOutString(View& view, const std::string& text);

// Shown: Chromium hears that this page is the one in front and starts
// sending frames.
void BecameVisible(View& view);

}  // namespace devtools
