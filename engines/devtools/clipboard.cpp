/*
 * Moves UTF-16 text to and from the system clipboard. Reading and writing both open it through the
 * same retrying helper, and each path that opened it closes it before returning. Writing fills its
 * memory block first, so other programs are locked out only for the handover.
 */
#include "engines/devtools/clipboard.h"

#include <cstring>

namespace devtools {

namespace {

// Another program may hold the clipboard for a moment.
bool OpenClipboardSoon(HWND owner)
{
    // Ten tries with a pause after each failure: the calling thread blocks for roughly 100 ms
    // before it gives up.
    constexpr int kAttempts = 10;
    constexpr DWORD kPauseMs = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (OpenClipboard(owner))
            return true;
        Sleep(kPauseMs);
    }
    return false;
}

}  // namespace

bool WriteClipboardText(HWND owner, const std::u16string& text)
{
    // The extra unit is the NUL that CF_UNICODETEXT must end with; c_str() supplies it to the
    // copy.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return false;
    void* copy = GlobalLock(memory);
    if (copy == nullptr) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(copy, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboardSoon(owner)) {
        GlobalFree(memory);
        return false;
    }
    // Discards the old contents in all formats and makes owner the clipboard's owner, which has to
    // come before SetClipboardData.
    EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken)
        GlobalFree(memory);
    return taken;
}

bool ReadClipboardText(HWND owner, std::u16string& text)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboardSoon(owner))
        return false;
    bool read = false;
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    if (memory != nullptr) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(memory));
        if (units != nullptr) {
            // Never past the memory's end, whether or not a NUL ends it.
            const std::size_t most = GlobalSize(memory) / sizeof(char16_t);
            std::size_t length = 0;
            while (length < most && units[length] != u'\0')
                ++length;
            // Copied while the memory is locked and the clipboard open; the handle stays the
            // clipboard's, so it is not freed here.
            text.assign(units, length);
            GlobalUnlock(memory);
            read = true;
        }
    }
    CloseClipboard();
    return read;
}

bool ClipboardHasText()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

}  // namespace devtools
