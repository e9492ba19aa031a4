// The browser's profile folder on Windows: fresh for each start, in the
// user's temporary folder, that user's alone, and gone when the engine
// ends. One left by a run that was killed outright is removed by the next.
#pragma once

#include "engines/devtools/user_only_security.h"

#include <string>

namespace devtools {

struct ProfileFolder {
    std::wstring path;   // full, without a trailing backslash
    // Held open, shared with no one, while the folder is in use: a folder
    // whose lock can be opened belongs to no running engine.
    HANDLE lock = INVALID_HANDLE_VALUE;
};

// Makes a folder of a name no one has used, with its lock.
bool MakeProfileFolder(UserOnlySecurity& security, ProfileFolder& folder);

// Removes the folder and everything in it; its browser must have ended.
// Nothing is followed out of it: a link inside is removed, not what it
// names. Waits, bounded, for files the browser's last processes release.
void RemoveProfileFolder(ProfileFolder& folder);

// Removes the profile folders in the temporary folder whose engine is gone.
void RemoveAbandonedProfileFolders();

}  // namespace devtools
