// Chromium's start, beside the browser's window: the browser never waits
// for it. Only the choice of Chromium and the launch of its program happen
// on the browser's thread; with none to start, no view is made at all. Views made before Chromium answers get their pages once it does;
// a Chromium that cannot start, or never answers, leaves the browser
// working without pages; one that ends is started again by the next view,
// load or reload that needs a page.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// On the browser's thread: starts Chromium unless it is starting or ready.
void StartChromium();

// With Engine::lock held: whether pages can be made now.
bool ChromiumReadyLocked();

// From DllMain: a start under way is given up and Chromium stopped. At
// process exit (processExit) every other thread is gone already.
void EndChromium(bool processExit);

}  // namespace devtools
