// What a view's window keeps of its page's frames, on the browser's thread:
// the newest one the decoder hands it, painted as it is; while the window
// is hidden only the frame's bytes, decoded again the moment it shows.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// kFrameWaiting: the decoder's newest frame becomes the one shown. True
// when there is a new picture to paint.
bool TakeNewestFrame(View& view);

// The frame shown, stretched to client while a resize waits for the next.
// Without one, white.
void PaintFrame(View& view, HDC dc, const RECT& client);

// Hidden: the picture goes, the newest frame's bytes stay.
void HideFrames(View& view);
// Shown: the kept bytes are decoded at once, so the window paints its page
// before Chromium's next frame comes. Again while shown does nothing.
void ShowFrames(View& view);

}  // namespace devtools
