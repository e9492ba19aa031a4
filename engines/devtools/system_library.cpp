/*
 * Resolves a function from a module already loaded, loading the library only when there is none.
 */
#include "engines/devtools/system_library.h"

#include <string>

namespace devtools {

FARPROC SystemLibraryFunction(const wchar_t* library, const char* name)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // Zero is failure; a buffer too small yields the size needed, terminator included.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + library;
    HMODULE module = GetModuleHandleW(path.c_str());
    // The flag, which needs a full path, has dependencies searched for in the library's own folder
    // first.
    if (module == nullptr)
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

}  // namespace devtools
