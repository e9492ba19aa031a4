// Text for a byte code page, one character at a time, and the code page a
// locale name stands for. Pure functions: the code page's own conversion
// is handed in, so the rules can be checked without one.
#pragma once

#include <string>

// Appends the code page's bytes for one character (one UTF-16 unit, or the
// two of a surrogate pair) to local; false when the code page lacks it.
using CharacterEncoder = bool (*)(const wchar_t* units, int count, std::string& local, void* context);

// Every character the code page holds keeps its own bytes; a no-break space
// becomes a plain space; every other character, a surrogate pair counting
// as one and a lone surrogate too, becomes one "?".
std::string WideToLocalByCharacter(const std::wstring& wide, CharacterEncoder encode, void* context);

constexpr unsigned kNoBreakSpace = 0x00A0;
constexpr unsigned kUtf8CodePage = 65001;

// The code page of a locale name as the C runtime gives it ("Chinese
// (Simplified)_China.936", "English_United States.utf8"); 0 when it names
// none, as "C" does.
unsigned CodePageOfLocaleName(const char* name);
