/*
 * Makes the browser's profile folder under the user's temporary path, deletes it with all it
 * holds, and clears away folders whose lock no one holds. The lock file ties these together: it is
 * created with no sharing and kept open in ProfileFolder, so another open succeeds only after that
 * handle is closed. Making a folder creates the directory first and the lock second, and removes
 * the directory again if the lock fails. Removal works depth-first on a long-form path, with
 * retries for a folder given up by its owner and a single pass for abandoned ones.
 */
#include "engines/devtools/profile_folder.h"

namespace devtools {

namespace {

const wchar_t kFolderPrefix[] = L"pelitravion-browser-";
const wchar_t kLockName[] = L"\\pelitravion.lock";
constexpr int kRemoveAttempts = 30;
constexpr DWORD kRemoveRetryMs = 100;

std::wstring TemporaryFolder()
{
    wchar_t path[MAX_PATH + 2] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, path);
    // Zero means failure; a length above MAX_PATH is the size the buffer would have needed, with
    // no usable path in it.
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    return std::wstring(path, length);   // ends in a backslash
}

// Profiles nest deep: the long form lifts the 260-character limit.
std::wstring LongForm(const std::wstring& path)
{
    // Tested first because this prefix also starts with the two backslashes of a network path.
    // C:\Temp\a becomes \\?\C:\Temp\a, and \\server\share becomes \\?\UNC\server\share.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (path.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

bool IsDotEntry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// path in the long form. A link (a junction or a symbolic link) is an entry
// like a file: removed itself, never entered.
bool RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotEntry(found.cFileName))
                continue;
            const std::wstring entry = path + L"\\" + found.cFileName;
            const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // DeleteFileW refuses a read-only file, so the attribute is cleared first.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (folder && !link)
                RemoveTree(entry);
            else if (folder)
                RemoveDirectoryW(entry.c_str());
            else
                DeleteFileW(entry.c_str());
        } while (FindNextFileW(search, &found));
        // An open search handle keeps the directory in use, so it is closed before the directory
        // is removed.
        FindClose(search);
    }
    // Failures on single entries need no tracking: whatever stayed behind keeps the directory from
    // being removed. A folder already gone counts as success.
    return RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
}

// Sleeps at most 30 times 100 ms, about three seconds, besides the passes themselves; a folder
// that still resists is left without a report.
void RemoveTreeWithRetries(const std::wstring& path)
{
    const std::wstring longPath = LongForm(path);
    for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
        if (RemoveTree(longPath))
            return;
        Sleep(kRemoveRetryMs);
    }
}

}  // namespace

bool MakeProfileFolder(UserOnlySecurity& security, ProfileFolder& folder)
{
    const std::wstring temporary = TemporaryFolder();
    if (temporary.empty())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The attempt number shifts the tick count, so a name already taken is not tried again at
        // once.
        const std::wstring path = temporary + kFolderPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount() + attempt * 7919u);
        // A folder of that name already there is someone else's: never used.
        if (!CreateDirectoryW(path.c_str(), security.Attributes())) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        folder.path = path;
        folder.lock = CreateFileW((path + kLockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  security.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (folder.lock == INVALID_HANDLE_VALUE) {
            RemoveProfileFolder(folder);
            return false;
        }
        return true;
    }
    return false;
}

void RemoveProfileFolder(ProfileFolder& folder)
{
    // Closed before the tree is removed: held without sharing, the lock file could not be deleted
    // and the folder would stay.
    if (folder.lock != INVALID_HANDLE_VALUE)
        CloseHandle(folder.lock);
    folder.lock = INVALID_HANDLE_VALUE;
    if (!folder.path.empty())
        RemoveTreeWithRetries(folder.path);
    folder.path.clear();
}

// A folder without a lock may be one another engine is making this very
// moment: left alone.
void RemoveAbandonedProfileFolders()
{
    const std::wstring temporary = TemporaryFolder();
    if (temporary.empty())
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((temporary + kFolderPrefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring path = temporary + found.cFileName;
        HANDLE lock = CreateFileW((path + kLockName).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // Fails both for a lock still held and for one not there; either way the folder is
        // skipped.
        if (lock == INVALID_HANDLE_VALUE)
            continue;
        CloseHandle(lock);
        RemoveTree(LongForm(path));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace devtools
