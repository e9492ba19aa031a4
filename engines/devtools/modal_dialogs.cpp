/*
 * Gives modal dialogs their owner window, their text conversions and a shared count of open
 * dialogs, the engine's modalDepth. While that count is above zero HeldWhileModal stores notes in
 * their view; the ModalScope that brings it back to zero posts them.
 */
#include "engines/devtools/modal_dialogs.h"

#include "engines/devtools/event_routing.h"

namespace devtools {

HWND DialogOwner(const View& view)
{
    HWND root = GetAncestor(view.window, GA_ROOT);
    return root != nullptr ? root : view.window;
}

std::wstring WideFromUtf8(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::wstring ShownText(const std::string& utf8, std::size_t limit)
{
    // A UTF-16 unit needs at most three bytes of UTF-8, so limit * 4 bytes are enough to fill
    // limit units without converting a huge text whole.
    std::wstring wide = WideFromUtf8(utf8.size() > limit * 4 ? utf8.substr(0, limit * 4) : utf8);
    if (wide.size() > limit) {
        // Not between the halves of a surrogate pair.
        std::size_t cut = limit;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
            --cut;
        wide.resize(cut);
    }
    for (wchar_t& unit : wide) {
        if (unit == L'\0')
            unit = L' ';
    }
    return wide;
}

bool HeldWhileModal(View& view, const Note& note)
{
    if (TheEngine().modalDepth == 0)
        return false;
    view.held.push_back(note);
    return true;
}

// Keeps the handle, not a reference, because the view may be gone when the scope ends.
ModalScope::ModalScope(const View& view) : view_(view.handle)
{
    ++TheEngine().modalDepth;
}

ModalScope::~ModalScope()
{
    Engine& engine = TheEngine();
    if (--engine.modalDepth > 0)
        return;
    // Only into a view the user sees, in the window that is active again.
    View* view = FindView(view_);
    // SetFocus sends messages straight to window procedures, so it comes before the lock is taken.
    if (view != nullptr && IsWindowVisible(view->window) && GetActiveWindow() == DialogOwner(*view))
        SetFocus(view->window);
    std::lock_guard<std::mutex> hold(engine.lock);
    for (auto& entry : engine.views) {
        View& view = *entry.second;
        std::vector<Note> held;
        // The swap empties the view's list first, so each note is posted once.
        held.swap(view.held);
        for (Note& note : held)
            PostNoteLocked(view, std::move(note));
    }
}

}  // namespace devtools
