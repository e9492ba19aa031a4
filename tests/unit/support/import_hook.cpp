/*
 * Redirects one imported function of the running program by overwriting its slot in the import
 * address table, and puts the old pointer back on destruction. Only calls that go through the
 * program's own table are affected, not those of other modules or through GetProcAddress.
 */
#include "tests/unit/support/import_hook.h"

namespace {

template <typename T>
T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// The import address table's slot of dll!function in this program, or 0.
void** FindImportSlot(const char* dll, const char* function)
{
    HMODULE program = GetModuleHandleA(nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(program);
    const auto* headers = At<const IMAGE_NT_HEADERS>(program, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (const auto* entry = At<const IMAGE_IMPORT_DESCRIPTOR>(program, imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        // The names are read from OriginalFirstThunk, because the loader has overwritten the
        // FirstThunk array with addresses. The two arrays run in parallel.
        if (lstrcmpiA(At<const char>(program, entry->Name), dll) != 0 || entry->OriginalFirstThunk == 0)
            continue;
        const auto* names = At<const IMAGE_THUNK_DATA>(program, entry->OriginalFirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA>(program, entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = At<const IMAGE_IMPORT_BY_NAME>(program, static_cast<DWORD>(names->u1.AddressOfData));
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

void WriteSlot(void** slot, void* value)
{
    DWORD protection = 0;
    // The table may sit in a read-only page, so its protection is lifted for the write and then
    // restored.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

}  // namespace

ImportHook::ImportHook(const char* dll, const char* function, const void* replacement)
{
    slot_ = FindImportSlot(dll, function);
    // If the import is not found, the hook does nothing, now or on destruction.
    if (slot_ == nullptr)
        return;
    original_ = *slot_;
    WriteSlot(slot_, const_cast<void*>(replacement));
}

ImportHook::~ImportHook()
{
    // Two hooks on one slot must end in reverse order, since the second saved the first's
    // replacement as its original.
    if (slot_ != nullptr)
        WriteSlot(slot_, original_);
}
