// Which Chromium the engine starts, and where a Windows one is found: a
// choice made over a few questions to the system, asked through
// BrowserLookups, so that the order can be shown on a made-up registry and
// folder tree.
#pragma once

#include <string>
#include <vector>

namespace devtools {

// The environment variable that names the browser program to use, a full
// Windows path. It wins over everything else, under Wine too.
extern const wchar_t kBrowserVariable[];

enum class RegistryRoot { kCurrentUser, kLocalMachine };
// The registry as a 64-bit program sees it, or as a 32-bit one does on a
// 64-bit Windows (its WOW6432Node). On a 32-bit Windows both are the same.
enum class RegistryView { k64Bit, k32Bit };

class BrowserLookups {
public:
    virtual ~BrowserLookups() = default;
    // The variable's value, "" when it is not set.
    virtual std::wstring Variable(const std::wstring& name) const = 0;
    // Whether this runs under Wine with the Unix Chromium and /bin/sh there
    // to start it; asked only when the variable names no browser.
    virtual bool UnixChromiumUnderWine() const = 0;
    // The default value of a key below HKEY_CURRENT_USER or
    // HKEY_LOCAL_MACHINE in that view, its variables expanded; "" when
    // there is none.
    virtual std::wstring RegistryDefault(RegistryRoot root, RegistryView view, const std::wstring& key) const = 0;
    // Whether path names a file (not a folder).
    virtual bool FileExists(const std::wstring& path) const = 0;
};

struct BrowserChoice {
    enum Kind { kNone, kShell, kWindows } kind = kNone;
    std::wstring program;     // kWindows: the browser's full path
    std::wstring lookedFor;   // kNone: what was looked for, for the trace
};

// The variable's browser when it is set (nothing else when that is not a
// full path to a file); else the Unix Chromium under Wine; else the first
// of msedge.exe, chrome.exe and chromium.exe registered under App Paths
// (per user, then machine-wide in both views) that is there, else the
// first of Edge, Chrome and Chromium in the usual install folders (both
// Program Files folders, then the user's local application data).
BrowserChoice ChooseBrowser(const BrowserLookups& lookups);

// Whether path is a full Windows path: a drive's root and more, or a
// share's (\\server\share\...); never one relative to a current folder.
bool IsFullWindowsPath(const std::wstring& path);

}  // namespace devtools
