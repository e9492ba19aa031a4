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

// The conversion behind both: UTF-8 to UTF-16 to the code page of the
// character-type locale. When that code page cannot hold some character,
// the whole text is given in the fallback form instead: ASCII kept, every
// other character (a surrogate pair counting as one) replaced by "?".
std::string Utf8ToLocal(const char* utf8);

// The fallback form alone, for UTF-16 text.
std::string WideToAsciiFallback(const std::wstring& wide);

// The other way, for addresses handed to the engine, which reads UTF-8:
// local code-page bytes to UTF-8.
std::string LocalToUtf8(const std::string& local);
