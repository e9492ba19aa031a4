/*
 * Converts between the engine's UTF-8 and the local byte code page, by way of UTF-16, which the
 * Windows conversions require. Engine text is first tried in one call by EncodeWhole; if that
 * fails, EncodeCharacter is handed to the character rules of engine/local_text.h, which typed
 * addresses use from the start. The callbacks receive the code page as a pointer to the caller's
 * local variable, valid only during the call.
 */
#include "engine/wke_text.h"

#include "engine/local_text.h"
#include "engine/wke_binding.h"

#include <clocale>
#include <vector>

namespace {

// UTF-8 and GB18030 need four bytes at most; a character that did not fit would fail and count as
// lacking.
constexpr int kLongestCharacterBytes = 8;

// One character in a code page that can tell when it lacks one.
bool EncodeCharacter(const wchar_t* units, int count, std::string& local, void* context)
{
    const UINT codePage = *static_cast<const UINT*>(context);
    char bytes[kLongestCharacterBytes];
    BOOL usedDefault = FALSE;
    const bool isUtf8 = codePage == CP_UTF8;
    // UTF-8 accepts neither this flag nor the default-character output, so both are left out for
    // it. Elsewhere the flag stops look-alikes, such as a plain A for an A with a macron.
    int written = WideCharToMultiByte(codePage, isUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                      sizeof bytes, nullptr, isUtf8 ? nullptr : &usedDefault);
    if (written <= 0 && !isUtf8) {
        // Code pages that take no flags at all.
        written = WideCharToMultiByte(codePage, 0, units, count, bytes, sizeof bytes, nullptr, &usedDefault);
    }
    // A substituted default character counts as lacking, which leaves the choice of replacement to
    // the caller.
    if (written <= 0 || usedDefault)
        return false;
    local.append(bytes, static_cast<std::size_t>(written));
    return true;
}

// The whole text in one call when the code page holds every character of
// it; false otherwise, and the text is then taken a character at a time.
bool EncodeWhole(const std::wstring& wide, UINT codePage, std::string& local)
{
    const bool isUtf8 = codePage == CP_UTF8;
    const DWORD flags = isUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int units = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* noteDefault = isUtf8 ? nullptr : &usedDefault;
    int bytes = WideCharToMultiByte(codePage, flags, wide.data(), units, nullptr, 0, nullptr, noteDefault);
    // Code pages that take no flags fail here too and are served by the fallback in
    // EncodeCharacter.
    if (bytes <= 0 || usedDefault)
        return false;
    local.assign(static_cast<std::size_t>(bytes), '\0');
    bytes = WideCharToMultiByte(codePage, flags, wide.data(), units, &local[0], bytes, nullptr, noteDefault);
    // On false, local may already hold bytes, so the caller must not use it.
    return bytes > 0 && !usedDefault && static_cast<std::size_t>(bytes) == local.size();
}

std::string Utf8ToLocalOrEmpty(const char* utf8)
{
    return utf8 == nullptr ? std::string() : Utf8ToLocal(utf8);
}

}  // namespace

UINT LocalCodePage()
{
    // A null locale only asks for the current one and changes nothing; asking on each call follows
    // a later change of locale.
    const UINT codePage = CodePageOfLocaleName(std::setlocale(LC_CTYPE, nullptr));
    return codePage != 0 ? codePage : GetACP();
}

std::string Utf8ToLocal(const char* utf8)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // The count includes the closing zero: "ab" gives 3 and two units are kept, 1 means empty text
    // and 0 a failed conversion.
    if (units <= 1)
        return std::string();
    std::vector<wchar_t> buffer(units);
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer.data(), units);
    std::wstring wide(buffer.data(), static_cast<std::size_t>(units - 1));

    UINT codePage = LocalCodePage();
    std::string local;
    // A no-break space rules out the single call, because a code page that holds it, such as 1252,
    // would keep it instead of giving a plain space.
    if (wide.find(static_cast<wchar_t>(kNoBreakSpace)) == std::wstring::npos && EncodeWhole(wide, codePage, local))
        return local;
    return WideToLocalByCharacter(wide, EncodeCharacter, &codePage);
}

std::string AddressToLocal(const std::wstring& typed)
{
    UINT codePage = LocalCodePage();
    return WideToLocalAddress(typed, EncodeCharacter, &codePage);
}

std::wstring LocalBytesAsTheSystemReadsThem(const std::string& bytes)
{
    // The conversion treats a length of 0 as an error, so empty text is answered first.
    if (bytes.empty())
        return std::wstring();
    const int length = static_cast<int>(bytes.size());
    // Uses the system's code page and not LocalCodePage, which may differ when the locale names
    // another.
    int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, &wide[0], units);
    return wide;
}

namespace {

std::size_t LocalCharacterLength(unsigned char firstByte, void* context)
{
    const UINT codePage = *static_cast<const UINT*>(context);
    return IsDBCSLeadByteEx(codePage, firstByte) ? 2 : 1;
}

}  // namespace

std::string CutLocalText(const std::string& text, std::size_t limit)
{
    UINT codePage = LocalCodePage();
    // UTF-8 characters run to four bytes, which the lead-byte test, answering only 1 or 2, cannot
    // measure. In GBK, two Chinese characters cut at 3 bytes leave the first one's 2.
    if (codePage == CP_UTF8)
        return CutAtCharacter(text, limit, Utf8CharacterLength, nullptr);
    return CutAtCharacter(text, limit, LocalCharacterLength, &codePage);
}

std::string LocalToUtf8(const std::string& local)
{
    if (local.empty())
        return std::string();
    const UINT codePage = LocalCodePage();
    const int localLength = static_cast<int>(local.size());
    // The length is passed explicitly, so units counts no closing zero and none ends up in the
    // result.
    int units = MultiByteToWideChar(codePage, 0, local.data(), localLength, nullptr, 0);
    if (units <= 0)
        return std::string();
    std::vector<wchar_t> wide(units);
    MultiByteToWideChar(codePage, 0, local.data(), localLength, wide.data(), units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::string GetWKEString(EngineString text)
{
    if (WKEReady == 0)
        return std::string();
    // The engine's bytes are converted at once, so callers hold a copy and not the engine's
    // pointer.
    return Utf8ToLocalOrEmpty(WKEApi.wkeGetString(text));
}

std::string GetWKEURL(WebView view)
{
    if (WKEReady == 0)
        return std::string();
    return Utf8ToLocalOrEmpty(WKEApi.wkeGetURL(view));
}
