/*
 * Runs the system's Open dialog, splits the buffer it fills into full Windows paths and converts
 * each to a Unix path. A path with no Unix counterpart is dropped, so the list can be empty even
 * after a successful choice.
 */
#include "engines/devtools/file_chooser.h"

#include "engines/devtools/system_library.h"

#include <commdlg.h>

namespace devtools {

namespace {

// Room for many files of long names.
constexpr std::size_t kNamesBufferUnits = 64 * 1024;

}  // namespace

std::vector<std::wstring> ChosenPaths(const wchar_t* buffer, std::size_t size)
{
    std::vector<std::wstring> names;
    std::size_t index = 0;
    // An empty name ends the list; size bounds both scans, so an unterminated buffer is not read
    // past its end.
    while (index < size && buffer[index] != L'\0') {
        std::size_t end = index;
        while (end < size && buffer[end] != L'\0')
            ++end;
        names.emplace_back(buffer + index, end - index);
        index = end + 1;
    }
    // A lone name is a full path already. Otherwise "C:\a", "x.txt", "y.txt" become "C:\a\x.txt"
    // and "C:\a\y.txt".
    if (names.size() <= 1)
        return names;
    std::wstring folder = names.front();
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    std::vector<std::wstring> paths;
    for (std::size_t name = 1; name < names.size(); ++name)
        paths.push_back(folder + names[name]);
    return paths;
}

std::string UnixPathOf(const std::wstring& windowsPath)
{
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    static const auto convert = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        return std::string();
    char* unixPath = convert(windowsPath.c_str());
    if (unixPath == nullptr)
        return std::string();
    std::string path(unixPath);
    // Wine allocates the string on the process heap: it is copied first, then released here.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

std::vector<std::string> ChooseFilesToUpload(HWND owner, bool multiple)
{
    std::vector<wchar_t> names(kNamesBufferUnits, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = static_cast<DWORD>(names.size());
    // OFN_EXPLORER makes a multiple choice NUL-separated, as ChosenPaths expects; without it,
    // spaces separate the names.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (multiple ? OFN_ALLOWMULTISELECT : 0);
    std::vector<std::string> files;
    static const auto openFileName =
        SystemFunction<decltype(&GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    // Cancelling and failing, as when the names outgrow the buffer, both give an empty list.
    if (openFileName == nullptr || !openFileName(&dialog))
        return files;
    for (const std::wstring& path : ChosenPaths(names.data(), names.size())) {
        std::string unixPath = UnixPathOf(path);
        if (!unixPath.empty())
            files.push_back(unixPath);
        if (!multiple)
            break;
    }
    return files;
}

}  // namespace devtools
