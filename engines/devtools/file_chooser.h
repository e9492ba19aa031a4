// The Windows Open dialog for a page's file input; the files chosen are
// handed to Chromium, which runs on the Unix side, by their Unix paths.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace devtools {

// The files the user chose (several where multiple allows), as Unix paths;
// none when the dialog was cancelled. Runs the dialog's own loop.
std::vector<std::string> ChooseFilesToUpload(HWND owner, bool multiple);

// The names an Open dialog's buffer holds: one full path, or with several
// files the folder and then each name, every one ended by a NUL, the list
// by a second one.
std::vector<std::wstring> ChosenPaths(const wchar_t* buffer, std::size_t size);

// The Unix path of a Windows path as Wine maps its drives, or "" when it
// has none (not under Wine, or no such drive).
std::string UnixPathOf(const std::wstring& windowsPath);

}  // namespace devtools
