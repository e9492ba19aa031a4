#include "engine/wke_binding.h"

#include "app/trace.h"

#include <string>
#include <cstring>

WkeEntryPoints WKEApi = {};
std::int32_t WKEReady = 0;

namespace {

HMODULE engineLibrary = nullptr;

struct EntryPointSlot {
    const char* name;
    FARPROC* slot;
};

#define WKE_SLOT(name) {#name, reinterpret_cast<FARPROC*>(&WKEApi.name)}

// The lookup order of the table.
const EntryPointSlot kSlots[kEntryPointCount] = {
    WKE_SLOT(wkeInit),           WKE_SLOT(wkeCreateWebWindow), WKE_SLOT(wkeDestroyWebWindow),
    WKE_SLOT(wkeGetWindowHandle), WKE_SLOT(wkeLoadURL),        WKE_SLOT(wkeShowWindow),
    WKE_SLOT(wkeGetString),      WKE_SLOT(wkeGetURL),          WKE_SLOT(wkeIsLoadComplete),
    WKE_SLOT(wkeCanGoBack),      WKE_SLOT(wkeCanGoForward),    WKE_SLOT(wkeStopLoading),
    WKE_SLOT(wkeReload),         WKE_SLOT(wkeGoBack),          WKE_SLOT(wkeGoForward),
    WKE_SLOT(wkeOnTitleChanged), WKE_SLOT(wkeOnCreateView),    WKE_SLOT(wkeOnURLChanged2),
};

#undef WKE_SLOT

constexpr int kLargestDecoration = 252;
constexpr int kDecorationStep = 4;
constexpr std::size_t kDecoratedNameCapacity = 1024;

FARPROC LookUpExport(void* library, const char* name)
{
    return GetProcAddress(static_cast<HMODULE>(library), name);
}

// Drops the current folder (and PATH) from the library search, so a "node"
// planted wherever the browser happens to be started is never loaded. The
// program's own folder and the system folders still count. Windows 7
// without the loader update lacks SetDefaultDllDirectories; there the
// current folder at least is removed.
void RestrictLibrarySearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    const DWORD kSearchDefaultDirs = 0x00001000;   // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
    if (setDefault == nullptr || !setDefault(kSearchDefaultDirs))
        SetDllDirectoryA("");
}

}  // namespace

const char* EntryPointName(int index)
{
    return index >= 0 && index < kEntryPointCount ? kSlots[index].name : "";
}

FARPROC FindEntryPoint(void* library, const char* name, ExportLookup lookup)
{
    if (FARPROC found = lookup(library, name))
        return found;
    if (std::strchr(name, '@') != nullptr)
        return nullptr;
    for (int argumentBytes = 0; argumentBytes <= kLargestDecoration; argumentBytes += kDecorationStep) {
        std::string decorated = std::string(name) + "@" + std::to_string(argumentBytes);
        if (decorated.size() >= kDecoratedNameCapacity)
            return nullptr;
        if (FARPROC found = lookup(library, decorated.c_str()))
            return found;
    }
    return nullptr;
}

HMODULE LoadEngineLibrary()
{
    RestrictLibrarySearch();
    return LoadLibraryA("node");
}

void LoadWKE()
{
    engineLibrary = LoadEngineLibrary();
    if (engineLibrary == nullptr) {
        Trace({"LoadWKE-->engine library node not found, browsing is off"});
        return;
    }

    const char* missing = nullptr;
    for (const EntryPointSlot& entry : kSlots) {
        *entry.slot = FindEntryPoint(engineLibrary, entry.name, LookUpExport);
        if (*entry.slot == nullptr && missing == nullptr)
            missing = entry.name;
    }
    // An engine with an empty slot is never called at all: nothing could
    // tell which of its calls would land on nothing.
    if (missing != nullptr) {
        Trace({std::string("LoadWKE-->engine entry point ") + missing + " not found, browsing is off"});
        WKEApi = WkeEntryPoints{};
        FreeLibrary(engineLibrary);
        engineLibrary = nullptr;
        return;
    }

    WKEApi.wkeInit();
    WKEReady = 1;
}

void UnloadWKE()
{
    WKEReady = 0;
    if (engineLibrary != nullptr) {
        FreeLibrary(engineLibrary);
        engineLibrary = nullptr;
    }
}
