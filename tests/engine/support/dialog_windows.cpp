/*
 * Finds a process's visible dialogs, reads their controls through messages and answers them with
 * button commands. DialogAnswerer does this on a thread of its own: Watch polls, reads a new
 * dialog, picks the answer by how many were seen before, and gives it at once, after a delay or
 * not at all. The lock covers seen_ and mostAtOnce_, which the test reads while the thread runs;
 * answered_ is used by the thread alone. Sent messages have a two-second limit, so a hung dialog
 * cannot hold the thread for good.
 */
#include "tests/engine/support/dialog_windows.h"

#include <commdlg.h>

#include <algorithm>

namespace {

struct Search {
    DWORD processId;
    HWND found;
    int count;
};

BOOL CALLBACK FindDialogWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == search->processId && lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window)) {
        // The first match is kept, but the enumeration goes on so that count takes in every
        // dialog.
        if (search->found == nullptr)
            search->found = window;
        ++search->count;
    }
    return TRUE;
}

// WM_GETTEXT is carried across threads and processes; a hung owner
// gives up after a while.
std::wstring TextOf(HWND window)
{
    // Longer text is cut to 65535 characters and a null. A timeout gives "", the same as a window
    // without text.
    std::vector<wchar_t> text(65536);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return std::wstring();
    return std::wstring(text.data());
}

std::wstring ClassOf(HWND window)
{
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return className;
}

// The dialog's edit box: an edit control, or the editable combo box a
// file dialog takes the name in (its text is the edit's); null when there
// is none.
HWND EditOf(HWND dialog)
{
    // Only direct children are looked at, and the first visible match wins.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring className = ClassOf(child);
        if (lstrcmpiW(className.c_str(), L"Edit") == 0 || lstrcmpiW(className.c_str(), L"ComboBoxEx32") == 0)
            return child;
    }
    return nullptr;
}

}  // namespace

HWND FindDialogOf(DWORD processId)
{
    Search search = {processId, nullptr, 0};
    EnumWindows(FindDialogWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int CountDialogsOf(DWORD processId)
{
    Search search = {processId, nullptr, 0};
    EnumWindows(FindDialogWindow, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

SeenDialog ReadDialog(HWND dialog)
{
    SeenDialog seen;
    seen.window = dialog;
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.caption = TextOf(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring className = ClassOf(child);
        if (lstrcmpiW(className.c_str(), L"Static") == 0) {
            const std::wstring text = TextOf(child);
            // Statics without text add no blank line; "A" and "B" become two lines.
            if (!text.empty())
                seen.message += (seen.message.empty() ? L"" : L"\n") + text;
        } else if (lstrcmpiW(className.c_str(), L"Button") == 0) {
            // Check boxes and push buttons share the class "Button", so the style's type bits tell
            // them apart. Kinds other than these two check boxes go into buttons.
            const LONG kind = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
            if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)
                seen.checkBox = TextOf(child);
            else
                seen.buttons.push_back(TextOf(child));
        }
    }
    if (HWND edit = EditOf(dialog)) {
        seen.hasEdit = true;
        seen.editText = TextOf(edit);
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(dialog, &processId);
    // The message carries a plain pointer that Windows does not translate between processes, so
    // another process would write to an address of its own. Failure is reported as a negative
    // number, hence the signed comparison.
    if (processId == GetCurrentProcessId()) {
        wchar_t folder[MAX_PATH] = {};
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder),
                                SMTO_ABORTIFHUNG, 2000, &length) &&
            static_cast<LONG_PTR>(length) > 0)
            seen.folder = folder;
    }
    return seen;
}

DialogAnswerer::DialogAnswerer(DWORD processId, std::vector<DialogAnswer> answers)
    : processId_(processId), answers_(std::move(answers))
{
    // A manual-reset event stays set once signalled. It is made before the thread, whose first act
    // is to wait on it.
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
}

DialogAnswerer::~DialogAnswerer()
{
    SetEvent(stop_);
    if (thread_ != nullptr) {
        // The thread looks at the event between rounds, so both handles are closed after this
        // wait.
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
    }
    CloseHandle(stop_);
}

std::vector<SeenDialog> DialogAnswerer::Seen()
{
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
}

std::size_t DialogAnswerer::SeenCount()
{
    std::lock_guard<std::mutex> hold(lock_);
    return seen_.size();
}

int DialogAnswerer::MostAtOnce()
{
    std::lock_guard<std::mutex> hold(lock_);
    return mostAtOnce_;
}

DWORD WINAPI DialogAnswerer::Main(void* self)
{
    // CreateThread takes a plain function, so the object travels in the parameter.
    static_cast<DialogAnswerer*>(self)->Watch();
    return 0;
}

void DialogAnswerer::Watch()
{
    // A dialog left open a while, and when it is to be answered.
    HWND waiting = nullptr;
    DWORD answerAt = 0;
    DialogAnswer pending;
    // The wait is both the 20 ms pause between rounds and the check for the end.
    while (WaitForSingleObject(stop_, 20) == WAIT_TIMEOUT) {
        const int shown = CountDialogsOf(processId_);
        {
            // Counted before any continue below, so the maximum is also kept up while a dialog
            // waits for its delayed answer.
            std::lock_guard<std::mutex> hold(lock_);
            if (shown > mostAtOnce_)
                mostAtOnce_ = shown;
        }
        if (waiting != nullptr) {
            // The signed difference holds when the tick count wraps: with now 0xFFFFFFF0 and
            // answerAt 5 it is -21, still too early. No other dialog is read meanwhile.
            if (static_cast<LONG>(GetTickCount() - answerAt) < 0)
                continue;
            Answer(waiting, pending);
            waiting = nullptr;
        }
        HWND dialog = FindDialogOf(processId_);
        // An answered dialog can stay on the screen for a moment; without this check it would use
        // up the next answer too.
        if (dialog == nullptr || std::find(answered_.begin(), answered_.end(), dialog) != answered_.end())
            continue;
        // A moment for its controls to be filled in.
        Sleep(100);
        SeenDialog seen = ReadDialog(dialog);
        DialogAnswer answer;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The size before the push is this dialog's index: with two answers given, the third
            // dialog finds 2 and gets Cancel.
            if (seen_.size() < answers_.size())
                answer = answers_[seen_.size()];
            else
                answer.button = IDCANCEL;
            seen_.push_back(seen);
        }
        answered_.push_back(dialog);
        if (answer.leaveOpen) {
            // Posted after the dialog is stored, so whoever is told already finds it in Seen.
            if (answer.tell != nullptr)
                PostMessageW(answer.tell, WM_APP, 0, 0);
            continue;
        }
        if (answer.afterMs > 0) {
            waiting = dialog;
            // Copied because answer lasts for this round only. The delay counts from after the
            // reading.
            pending = answer;
            answerAt = GetTickCount() + answer.afterMs;
            continue;
        }
        Answer(dialog, answer);
    }
}

void DialogAnswerer::Answer(HWND dialog, DialogAnswer answer)
{
    // Never OK without the text: a file dialog would save in its own
    // choice of place.
    if (answer.text != nullptr) {
        // The answer is a copy, so changing its button to Cancel leaves the caller's untouched.
        HWND edit = EditOf(dialog);
        if (edit == nullptr || !SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.text),
                                                    SMTO_ABORTIFHUNG, 2000, nullptr))
            answer.button = IDCANCEL;
    }
    if (answer.check) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            // Other classes use the same style bits for their own ends, so the class is checked as
            // well. BM_SETCHECK sets the state and does not toggle, so a ticked box stays ticked.
            if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX &&
                lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0)
                SendMessageTimeoutW(child, BM_SETCHECK, BST_CHECKED, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
        }
    }
    // Posted, so the thread goes on even when the button opens another dialog. The parameters are
    // those of a real click.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer.button)));
}
