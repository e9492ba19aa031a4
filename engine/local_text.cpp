#include "engine/local_text.h"

#include <cctype>
#include <cstring>

namespace {

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool SameLetters(const char* text, const char* expected)
{
    for (; *text != '\0' && *expected != '\0'; ++text, ++expected) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *expected)
            return false;
    }
    return *text == '\0' && *expected == '\0';
}

}  // namespace

std::string WideToLocalByCharacter(const std::wstring& wide, CharacterEncoder encode, void* context)
{
    std::string local;
    local.reserve(wide.size());
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const unsigned unit = static_cast<unsigned>(wide[at]) & 0xFFFF;
        if (unit == kNoBreakSpace) {
            local += ' ';
            continue;
        }
        int count = 1;
        if (IsHighSurrogate(unit) && at + 1 < wide.size() && IsLowSurrogate(static_cast<unsigned>(wide[at + 1]) & 0xFFFF))
            count = 2;
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            count = 0;   // half a character: no code page holds it
        const std::size_t before = local.size();
        if (count == 0 || !encode(&wide[at], count, local, context)) {
            local.resize(before);
            local += '?';
        }
        at += count > 1 ? count - 1 : 0;
    }
    return local;
}

unsigned CodePageOfLocaleName(const char* name)
{
    if (name == nullptr)
        return 0;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0')
        return 0;
    const char* page = dot + 1;
    if (SameLetters(page, "utf8") || SameLetters(page, "utf-8"))
        return kUtf8CodePage;
    unsigned number = 0;
    for (const char* digit = page; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || number > 0xFFFF)
            return 0;
        number = number * 10 + static_cast<unsigned>(*digit - '0');
    }
    return number <= 0xFFFF ? number : 0;
}
