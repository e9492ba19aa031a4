// The engine's frame decoder: a thread of its own takes the newest frame the
// reader left for each view, decodes it and hands it to the view's window.
// The reader only acknowledges frames and leaves them, so it never waits on
// a decode, and a frame that comes before the one before it was decoded
// replaces it: the newest wins. The decoder waits on an event while no
// frame is pending; once none has come for a second it releases the memory
// kept for the next frame (frame_memory.h).
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// From wkeInit: starts the decoder, once for the library.
void StartFrameDecoder();

// With Engine::lock held, on the reader thread: text (a screencast frame's
// Base64 data) is the view's newest frame.
void LeaveFrameLocked(View& view, std::string text);

// A frame's Base64 text decoded, in the text's own memory: its bytes, and
// with withImage its picture. Empty when the text is no frame.
Frame DecodeFrame(std::string text, bool withImage);

// From DllMain on FreeLibrary, after the reader has stopped: the decoder
// ends its frame and is stopped. At process exit it is gone already.
void EndFrameDecoder();

}  // namespace devtools
