// The engine's texts are UTF-8; the rest of the browser works with byte
// strings in the process's code page (GBK on Chinese systems).
#pragma once

#include "engine/wke_api.h"

#include <string>

// A copy of an engine string in the local code page; empty while the engine
// is not ready, and for a null text.
std::string GetWKEString(EngineString text);

// The view's current address in the local code page, likewise.
std::string GetWKEURL(WebView view);

// The code page of the character-type locale that start-up selects, or the
// system's ANSI code page while the locale names none. Texts go into it from
// the engine and out of it to the engine, so an address read from a page
// and sent back is the same address.
UINT LocalCodePage();

// UTF-8 to the local code page, character by character: what the code page
// holds keeps its bytes, a no-break space becomes a plain space, any other
// character becomes one "?".
std::string Utf8ToLocal(const char* utf8);

// The other way, for addresses handed to the engine: local code-page bytes
// to UTF-8.
std::string LocalToUtf8(const std::string& local);
