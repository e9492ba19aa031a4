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

// An address as the user typed or pasted it (UTF-16) in the local code
// page; a character the code page lacks is percent-encoded in UTF-8, never
// turned into "?", which would make another address of it.
std::string AddressToLocal(const std::wstring& typed);

// Bytes read as the system's ANSI functions read them (its code page), for
// telling whether a window's text survived the trip through bytes.
std::wstring LocalBytesAsTheSystemReadsThem(const std::string& bytes);

// A local text cut to at most limit bytes, never inside a character.
std::string CutLocalText(const std::string& text, std::size_t limit);
