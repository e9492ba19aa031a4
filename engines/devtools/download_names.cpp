#include "engines/devtools/download_names.h"

namespace devtools {

namespace {

constexpr std::size_t kFileNameLimit = 200;
const wchar_t kFallbackName[] = L"download";

}  // namespace

std::wstring SafeFileName(const std::wstring& suggested)
{
    // Only the last part of a path counts.
    const std::size_t slash = suggested.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? suggested : suggested.substr(slash + 1);
    for (wchar_t& unit : name) {
        if (unit < 0x20 || unit == 0x7F || std::wstring(L"<>:\"|?*").find(unit) != std::wstring::npos)
            unit = L'_';
    }
    if (name.size() > kFileNameLimit) {
        std::size_t cut = kFileNameLimit;
        if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF)
            --cut;
        name.resize(cut);
    }
    // Windows drops trailing dots and spaces; a name of nothing else is none.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    if (name.find_first_not_of(L". ") == std::wstring::npos)
        return kFallbackName;
    return name;
}

}  // namespace devtools
