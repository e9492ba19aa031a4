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

// For an address: every character the code page holds keeps its own bytes;
// every other one is written as its UTF-8 bytes percent-encoded ("%E0%B8%81"),
// which every code page holds and the engine reads back as the character.
// A lone surrogate stands for U+FFFD.
std::string WideToLocalAddress(const std::wstring& wide, CharacterEncoder encode, void* context);

// How many bytes the character starting with this byte takes in a code
// page (1 at least).
using CharacterLength = std::size_t (*)(unsigned char firstByte, void* context);

// The longest start of text, at most limit bytes, that ends at a character
// boundary: no character is cut in half.
std::string CutAtCharacter(const std::string& text, std::size_t limit, CharacterLength length, void* context);

// The length of a UTF-8 character from its first byte.
std::size_t Utf8CharacterLength(unsigned char firstByte, void*);

constexpr unsigned kNoBreakSpace = 0x00A0;
constexpr unsigned kUtf8CodePage = 65001;

// The code page of a locale name as the C runtime gives it ("Chinese
// (Simplified)_China.936", "English_United States.utf8"); 0 when it names
// none, as "C" does.
unsigned CodePageOfLocaleName(const char* name);
