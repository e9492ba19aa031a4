#include "engine/wke_text.h"

#include "engine/wke_binding.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t kLocalBytesPerUnit = 4;

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string Utf8ToLocalOrEmpty(const char* utf8)
{
    return utf8 == nullptr ? std::string() : Utf8ToLocal(utf8);
}

}  // namespace

std::string WideToAsciiFallback(const std::wstring& wide)
{
    std::string local;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wchar_t unit = wide[i];
        if (unit < 0x80) {
            local += static_cast<char>(unit);
            continue;
        }
        local += '?';
        if (IsHighSurrogate(unit) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]))
            ++i;
    }
    return local;
}

std::string Utf8ToLocal(const char* utf8)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (units <= 1)
        return std::string();
    std::vector<wchar_t> wide(units);
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), units);

    std::vector<char> local(kLocalBytesPerUnit * units);
    std::size_t length = std::wcstombs(local.data(), wide.data(), local.size());
    if (length == static_cast<std::size_t>(-1))
        return WideToAsciiFallback(std::wstring(wide.data(), units - 1));
    return std::string(local.data(), length);
}

std::string LocalToUtf8(const std::string& local)
{
    if (local.empty())
        return std::string();
    const int localLength = static_cast<int>(local.size());
    int units = MultiByteToWideChar(CP_ACP, 0, local.data(), localLength, nullptr, 0);
    if (units <= 0)
        return std::string();
    std::vector<wchar_t> wide(units);
    MultiByteToWideChar(CP_ACP, 0, local.data(), localLength, wide.data(), units);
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
    return Utf8ToLocalOrEmpty(WKEApi.wkeGetString(text));
}

std::string GetWKEURL(WebView view)
{
    if (WKEReady == 0)
        return std::string();
    return Utf8ToLocalOrEmpty(WKEApi.wkeGetURL(view));
}
