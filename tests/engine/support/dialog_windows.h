// The dialogs a process shows (class "#32770"), found and answered from
// another thread or another process of the same Wine prefix, the way a
// user reads and answers them.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

// What a dialog showed when it was found.
struct SeenDialog {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring message;                // its static texts, joined by newlines
    std::vector<std::wstring> buttons;   // the texts of its push buttons
    std::wstring checkBox;               // the text of its check box, if it has one
    bool hasEdit = false;
    std::wstring editText;               // the edit box's text as shown
    std::wstring folder;                 // a file dialog's folder, read in its own process only
};

// How to answer the next dialog: the button with this id, after putting
// text into its edit box (when it has one and text is not null).
struct DialogAnswer {
    int button = IDOK;
    const wchar_t* text = nullptr;
    bool leaveOpen = false;   // found and read, not answered
    HWND tell = nullptr;      // with leaveOpen: told with WM_APP once it is read
    bool check = false;       // its check box ticked first
    DWORD afterMs = 0;        // how long the dialog is left open first
};

// A top-level dialog of processId now shown, or null; how many there are.
HWND FindDialogOf(DWORD processId);
int CountDialogsOf(DWORD processId);
SeenDialog ReadDialog(HWND dialog);

// A thread that answers every dialog processId shows, in turn, with the
// answers given (Cancel once they run out), and keeps what each showed.
class DialogAnswerer {
public:
    DialogAnswerer(DWORD processId, std::vector<DialogAnswer> answers);
    ~DialogAnswerer();

    std::vector<SeenDialog> Seen();
    std::size_t SeenCount();
    // The most dialogs of the process seen on the screen at one time.
    int MostAtOnce();

private:
    static DWORD WINAPI Main(void* self);
    void Watch();
    void Answer(HWND dialog, DialogAnswer answer);

    DWORD processId_;
    std::vector<DialogAnswer> answers_;
    std::mutex lock_;
    std::vector<SeenDialog> seen_;
    std::vector<HWND> answered_;
    int mostAtOnce_ = 0;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};
