// The system libraries the engine loads when it first needs them.
#include "engines/devtools/system_library.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

// Both sides of the folder comparison pass through here, since Windows paths may differ in case
// and still name the same folder.
std::wstring Lowered(std::wstring text)
{
    for (wchar_t& letter : text)
        letter = static_cast<wchar_t>(std::towlower(letter));
    return text;
}

// The folder of the module that holds address, in lower case.
std::wstring FolderOfModuleAt(FARPROC address)
{
    HMODULE module = nullptr;
    // With FROM_ADDRESS the second parameter is an address inside the module, not a name, hence
    // the casts. UNCHANGED_REFCOUNT means there is no reference to release afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(address)), &module))
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    const std::wstring file(path, length);
    // Cuts before the last backslash: c:\windows\system32\ole32.dll gives c:\windows\system32,
    // without a trailing backslash, the form GetSystemDirectoryW returns.
    return Lowered(file.substr(0, file.find_last_of(L'\\')));
}

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return Lowered(std::wstring(folder, length));
}

TEST(SystemLibrary, FunctionsComeFromTheSystemFolderOrNotAtAll)
{
    struct Case {
        const wchar_t* library;
        const char* name;
        bool found;
    };
    // The rows cover functions that exist, a missing function in a real library, and a missing
    // library.
    const Case cases[] = {
        {L"comdlg32.dll", "GetOpenFileNameW", true},
        {L"shell32.dll", "SHGetKnownFolderPath", true},
        {L"ole32.dll", "CoTaskMemFree", true},
        {L"comdlg32.dll", "NoSuchFunction", false},
        {L"no_such_library.dll", "GetOpenFileNameW", false},
        // The engine lies beside this test program, not in the system
        // folder: no other folder is searched.
        {L"node.dll", "wkeInit", false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const FARPROC function = devtools::SystemLibraryFunction(entry.library, entry.name);
        EXPECT_EQ(function != nullptr, entry.found);
        // Only the folder is compared, not the file name, so an export forwarded to another system
        // library still passes.
        if (function != nullptr)
            EXPECT_EQ(FolderOfModuleAt(function), SystemFolder());
    }
}

// Compares addresses: a repeated request must give the very same function.
TEST(SystemLibrary, AskedTwiceTheSameFunction)
{
    EXPECT_EQ(devtools::SystemLibraryFunction(L"comdlg32.dll", "ChooseColorW"),
              devtools::SystemLibraryFunction(L"comdlg32.dll", "ChooseColorW"));
}

}  // namespace
