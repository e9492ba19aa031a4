#include "engines/devtools/browser_lookups.h"

#include <windows.h>

#include <vector>

namespace devtools {

namespace {

// Values longer than this are no program path.
constexpr DWORD kLongestValueBytes = 64 * 1024;

bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::wstring SystemBrowserLookups::Variable(const std::wstring& name) const
{
    std::vector<wchar_t> value(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return std::wstring();
        if (length < value.size())
            return std::wstring(value.data(), length);
        // Too small: length is the size needed; the variable may grow meanwhile.
        value.resize(length + 1);
    }
    return std::wstring();
}

// Drive Z: is the Unix root under Wine; on Windows the question is never
// put to the file system at all.
bool SystemBrowserLookups::UnixChromiumUnderWine() const
{
    return UnderWine() && FileExists(L"Z:\\usr\\bin\\chromium") && FileExists(L"Z:\\bin\\sh");
}

std::wstring SystemBrowserLookups::RegistryDefault(RegistryRoot root, RegistryView view,
                                                   const std::wstring& key) const
{
    HKEY rootKey = root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    // Ignored by a 32-bit Windows, which has one view.
    REGSAM viewFlag = view == RegistryView::k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_QUERY_VALUE | viewFlag, &opened) != ERROR_SUCCESS)
        return std::wstring();
    std::wstring value;
    DWORD bytes = 0;
    // A REG_EXPAND_SZ comes back expanded, as a REG_SZ; anything but a
    // string is no path.
    const DWORD wanted = RRF_RT_REG_SZ;
    if (RegGetValueW(opened, nullptr, nullptr, wanted, nullptr, nullptr, &bytes) == ERROR_SUCCESS &&
        bytes > sizeof(wchar_t) && bytes <= kLongestValueBytes) {
        // The value may change between the two calls: room to spare, and
        // the length of what was read, not of what was asked.
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 64, L'\0');
        DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        if (RegGetValueW(opened, nullptr, nullptr, wanted, nullptr, text.data(), &size) == ERROR_SUCCESS) {
            text.back() = L'\0';
            value = text.data();
        }
    }
    RegCloseKey(opened);
    return value;
}

bool SystemBrowserLookups::FileExists(const std::wstring& path) const
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace devtools
