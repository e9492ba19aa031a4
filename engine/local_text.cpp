/*
 * Turns UTF-16 text into bytes of a local code page, cuts such bytes to a length without splitting
 * a character, and reads a code page number out of a locale name. The code page itself stays
 * outside: the caller passes a function that encodes or measures one character, and a context
 * pointer handed to it unchanged. The two conversions walk the text alike and differ in what
 * replaces a character the encoder refuses. No state is kept between calls.
 */
#include "engine/local_text.h"

#include <cctype>
#include <cstring>

namespace {

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Only text is lowercased, so expected must be given in lower case. Both must end together: "utf"
// does not match "utf8".
bool SameLetters(const char* text, const char* expected)
{
    for (; *text != '\0' && *expected != '\0'; ++text, ++expected) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a signed char above 0x7F would become.
        if (std::tolower(static_cast<unsigned char>(*text)) != *expected)
            return false;
    }
    return *text == '\0' && *expected == '\0';
}

}  // namespace

// Each character that cannot be encoded becomes one '?', a surrogate pair included.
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
            // Drops whatever the encoder appended before it failed.
            local.resize(before);
            local += '?';
        }
        // The loop's own ++at steps over one unit, so a pair needs one more.
        at += count > 1 ? count - 1 : 0;
    }
    return local;
}

namespace {

// Writes the UTF-8 bytes of codePoint as %XX. For 0x20AC the three-byte branch gives E2 82 AC,
// hence "%E2%82%AC".
void AppendPercentEncoded(unsigned codePoint, std::string& local)
{
    unsigned char bytes[4];
    int count = 0;
    if (codePoint < 0x80) {
        bytes[count++] = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes[count++] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes[count++] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes[count++] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    static const char kHex[] = "0123456789ABCDEF";
    for (int at = 0; at < count; ++at) {
        local += '%';
        local += kHex[bytes[at] >> 4];
        local += kHex[bytes[at] & 0x0F];
    }
}

}  // namespace

// Refused characters are kept as percent-encoded UTF-8, since a '?' in an address would begin its
// query. Half a surrogate pair becomes "%EF%BF%BD".
std::string WideToLocalAddress(const std::wstring& wide, CharacterEncoder encode, void* context)
{
    constexpr unsigned kReplacementCharacter = 0xFFFD;
    std::string local;
    local.reserve(wide.size());
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const unsigned unit = static_cast<unsigned>(wide[at]) & 0xFFFF;
        // Zero at the end of the text is no low surrogate, so a high one standing last counts as
        // half a pair.
        const unsigned next = at + 1 < wide.size() ? static_cast<unsigned>(wide[at + 1]) & 0xFFFF : 0;
        int count = 1;
        unsigned codePoint = unit;
        if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
            count = 2;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            count = 0;
            codePoint = kReplacementCharacter;
        }
        const std::size_t before = local.size();
        if (count == 0 || !encode(&wide[at], count, local, context)) {
            local.resize(before);
            AppendPercentEncoded(codePoint, local);
        }
        at += count > 1 ? count - 1 : 0;
    }
    return local;
}

// Walks from the start, because a byte's role depends on those before it. With three-byte
// characters and a limit of 4, it keeps 3 bytes.
std::string CutAtCharacter(const std::string& text, std::size_t limit, CharacterLength length, void* context)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = 0;
    while (end < limit) {
        std::size_t width = length(static_cast<unsigned char>(text[end]), context);
        // A width of zero would keep the loop from ever advancing.
        if (width == 0)
            width = 1;
        if (end + width > limit)
            break;
        end += width;
    }
    return text.substr(0, end);
}

// A continuation byte (0x80 to 0xBF) counts as 1, so broken text still moves forward.
std::size_t Utf8CharacterLength(unsigned char firstByte, void*)
{
    if (firstByte >= 0xF0)
        return 4;
    if (firstByte >= 0xE0)
        return 3;
    if (firstByte >= 0xC0)
        return 2;
    return 1;
}

// "zh_CN.936" gives 936; a name without a usable number or UTF-8 suffix gives 0.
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
        // Testing number before it grows keeps it at 655359 or less, so it cannot overflow; the
        // return below rejects what exceeds 0xFFFF.
        if (*digit < '0' || *digit > '9' || number > 0xFFFF)
            return 0;
        number = number * 10 + static_cast<unsigned>(*digit - '0');
    }
    return number <= 0xFFFF ? number : 0;
}
