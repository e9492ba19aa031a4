// What the engine's own dialogs share: whose they are, the page's text
// made fit to show, and one dialog at a time. A dialog is modal and owned by
// the browser's main window (the view window's top-level ancestor); while
// one shows, another page's dialog waits for it to end.
#pragma once

#include "engines/devtools/engine_state.h"

#include <string>

namespace devtools {

// The window a view's dialogs belong to.
HWND DialogOwner(const View& view);

// A page's UTF-8 text as UTF-16, at most limit units of it, a NUL shown as
// a space; bytes that are not UTF-8 show as replacement characters.
std::wstring ShownText(const std::string& utf8, std::size_t limit);
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

// Kept for later while another dialog of ours shows; true when it was.
bool HeldWhileModal(View& view, const Note& note);

// For as long as it lives, a dialog of ours for view is on the screen; once
// the last one ends, the notes held meanwhile are delivered, and the
// keyboard goes back to the view the user was in: the release of the key
// that answered the dialog (Enter) must not reach the address box.
class ModalScope {
public:
    explicit ModalScope(const View& view);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    WebView view_;
};

}  // namespace devtools
