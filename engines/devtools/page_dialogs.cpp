/*
 * Shows a page's JavaScript dialogs as native modal ones and sends the answers to Chromium.
 * ShowPageDialog gathers texts and options in a PageDialog on its stack, writes a matching
 * template in memory and runs it; the dialog procedure fills the controls and puts the user's
 * input back into the same struct. Meanwhile view.dialog holds the window, through which
 * EndPageDialog can end it without an answer. A count and a silenced flag in the view decide
 * whether later dialogs offer the check box or are answered unseen.
 */
#include "engines/devtools/page_dialogs.h"

#include "engines/devtools/modal_dialogs.h"

using nlohmann::json;

namespace devtools {

namespace {

// Chromium shows no more of a page's text than this either.
constexpr std::size_t kMessageLimit = 4096;
constexpr std::size_t kAddressLimit = 200;
constexpr std::size_t kPromptLimit = 4096;

// The ids must differ from each other and from IDOK and IDCANCEL, which share the dialog.
constexpr WORD kMessageId = 100;
constexpr WORD kEditId = 101;
constexpr WORD kSilenceId = 102;
// Ordinals that Win32 dialog templates use in place of window class names.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// Dialog units.
constexpr short kDialogWidth = 280;
constexpr short kMargin = 7;
constexpr short kMessageHeight = 80;
constexpr short kEditHeight = 14;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kCheckHeight = 10;

const wchar_t kOk[] = L"\u786E\u5B9A";                  // 确定
const wchar_t kCancel[] = L"\u53D6\u6D88";              // 取消
const wchar_t kLeave[] = L"\u79BB\u5F00";               // 离开
const wchar_t kShows[] = L" \u663E\u793A";              // " 显示", after the address
// 禁止此页再显示对话框
const wchar_t kSilence[] = L"\u7981\u6B62\u6B64\u9875\u518D\u663E\u793A\u5BF9\u8BDD\u6846";
const wchar_t kLeaveQuestion[] = L"\u8981\u79BB\u5F00\u6B64\u7F51\u7AD9\u5417\uFF1F";   // 要离开此网站吗？
// 系统可能不会保存您所做的更改。
const wchar_t kLeaveWarning[] = L"\u7CFB\u7EDF\u53EF\u80FD\u4E0D\u4F1A\u4FDD\u5B58\u60A8\u6240\u505A\u7684"
                                L"\u66F4\u6539\u3002";

struct PageDialog {
    std::wstring caption;
    std::wstring message;
    std::wstring promptText;   // the edit box's text, in and out
    const wchar_t* okText = kOk;
    bool withEdit = false;
    bool withCancel = true;
    bool offerSilence = false;   // from a page's second dialog on
    bool silence = false;        // the user wants no more of them
    View* view = nullptr;      // null once the view is gone
    bool dismissed = false;    // ended without the user's answer
};

// A dialog template built in memory, each item on a DWORD boundary.
class TemplateWriter {
public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value)
    {
        // Low word first, which is how a DWORD lies in memory on Windows.
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const wchar_t* text)
    {
        for (; *text != L'\0'; ++text)
            Word(static_cast<WORD>(*text));
        Word(0);
    }
    void Align()
    {
        // The vector's buffer itself starts on a DWORD boundary, so an odd count of words means
        // two bytes too far.
        if (words_.size() % 2 != 0)
            Word(0);
    }
    void Item(DWORD style, short x, short y, short width, short height, WORD id, WORD windowClass)
    {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short value : {x, y, width, height})
            Word(static_cast<WORD>(value));
        Word(id);
        // Marks the next word as a class ordinal; otherwise it would be read as the first letter
        // of a class name.
        Word(0xFFFF);
        Word(windowClass);
        Word(0);   // no text: set once the dialog is there
        Word(0);   // no creation data
    }
    // Points into words_, so it holds only while the writer lives and nothing more is written.
    const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

void WriteTemplate(TemplateWriter& writer, const PageDialog& dialog)
{
    // Absent rows take no space. With edit box and check box the tops are 91, 111 and 127 and the
    // height is 148; with neither, the buttons are at 91 and the height is 112.
    const short editTop = kMargin + kMessageHeight + 4;
    const short checkTop = dialog.withEdit ? editTop + kEditHeight + 6 : editTop;
    const short buttonTop = dialog.offerSilence ? checkTop + kCheckHeight + 6 : checkTop;
    const short height = buttonTop + kButtonHeight + kMargin;
    // Must equal the number of Item calls below, since Windows reads that many items: the message
    // and OK, plus the optional ones.
    const WORD items = static_cast<WORD>(2 + (dialog.withEdit ? 1 : 0) + (dialog.withCancel ? 1 : 0) +
                                         (dialog.offerSilence ? 1 : 0));
    // DS_SETFONT makes Windows expect a point size and a font name after the caption, the 9 and
    // the name written below.
    writer.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
    writer.Dword(0);
    writer.Word(items);
    for (short value : {short(0), short(0), kDialogWidth, height})
        writer.Word(static_cast<WORD>(value));
    writer.Word(0);   // no menu
    writer.Word(0);   // the standard dialog class
    writer.Word(0);   // the caption comes later
    writer.Word(9);
    writer.Text(L"MS Shell Dlg");

    writer.Item(SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kDialogWidth - 2 * kMargin, kMessageHeight, kMessageId,
                kStaticClass);
    if (dialog.withEdit)
        writer.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kMargin, editTop, kDialogWidth - 2 * kMargin,
                    kEditHeight, kEditId, kEditClass);
    if (dialog.offerSilence)
        writer.Item(BS_AUTOCHECKBOX | WS_TABSTOP, kMargin, checkTop, kDialogWidth - 2 * kMargin, kCheckHeight,
                    kSilenceId, kButtonClass);
    // Buttons are placed from the right: Cancel at 280 - 7 - 50 = 223 and OK at 169, or OK at 223
    // when it is alone.
    short left = kDialogWidth - kMargin - kButtonWidth;
    if (dialog.withCancel) {
        writer.Item(BS_PUSHBUTTON | WS_TABSTOP, left, buttonTop, kButtonWidth, kButtonHeight, IDCANCEL,
                    kButtonClass);
        left -= kButtonWidth + 4;
    }
    writer.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, left, buttonTop, kButtonWidth, kButtonHeight, IDOK, kButtonClass);
}

INT_PTR OnInitDialog(HWND window, PageDialog& dialog)
{
    // Windows sends some messages, WM_SETFONT among them, before WM_INITDIALOG; until this is set
    // PageDialogProc finds null and leaves them to the default handling.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&dialog));
    // From here on EndPageDialog can reach the window.
    if (dialog.view != nullptr)
        dialog.view->dialog = window;
    SetWindowTextW(window, dialog.caption.c_str());
    SetDlgItemTextW(window, kMessageId, dialog.message.c_str());
    SetDlgItemTextW(window, IDOK, dialog.okText);
    if (dialog.withCancel)
        SetDlgItemTextW(window, IDCANCEL, kCancel);
    if (dialog.offerSilence)
        SetDlgItemTextW(window, kSilenceId, kSilence);
    if (!dialog.withEdit)
        return TRUE;
    HWND edit = GetDlgItem(window, kEditId);
    // The same limit sizes the buffer in OnCommand, so typed text fits there.
    SendMessageW(edit, EM_LIMITTEXT, kPromptLimit, 0);
    SetWindowTextW(edit, dialog.promptText.c_str());
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    // FALSE tells Windows the focus has been set here; TRUE would let it move to the first
    // control.
    return FALSE;
}

INT_PTR OnCommand(HWND window, PageDialog& dialog, WORD id)
{
    // IDCANCEL also comes from Esc and the caption's close button, so it must end a dialog that
    // has no Cancel button too.
    if (id != IDOK && id != IDCANCEL)
        return FALSE;
    if (id == IDOK && dialog.withEdit) {
        // One unit more than the edit box takes, for the closing NUL. The text is read now because
        // the controls are gone once the dialog has ended.
        std::vector<wchar_t> text(kPromptLimit + 1);
        GetDlgItemTextW(window, kEditId, text.data(), static_cast<int>(text.size()));
        dialog.promptText = text.data();
    }
    // Read for Cancel as well as OK: the wish for no more dialogs counts whichever way this one
    // was answered.
    dialog.silence = dialog.offerSilence && IsDlgButtonChecked(window, kSilenceId) == BST_CHECKED;
    EndDialog(window, id);
    return TRUE;
}

INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog(window, *reinterpret_cast<PageDialog*>(lParam));
    auto* dialog = reinterpret_cast<PageDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (dialog == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND: return OnCommand(window, *dialog, LOWORD(wParam));
    }
    return FALSE;
}

std::string Field(const json& params, const char* name)
{
    auto found = params.find(name);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

PageDialog DialogFor(View& view, const json& params)
{
    PageDialog dialog;
    dialog.view = &view;
    dialog.offerSilence = view.pageDialogs > 0;
    const std::string type = Field(params, "type");
    dialog.caption = ShownText(Field(params, "url"), kAddressLimit) + kShows;
    if (type == "beforeunload") {
        // The page's own text is no longer shown here by any browser.
        dialog.message = std::wstring(kLeaveQuestion) + L"\r\n\r\n" + kLeaveWarning;
        // Returns with the defaults, so a Cancel button is there to stay on the page.
        dialog.okText = kLeave;
        return dialog;
    }
    dialog.message = ShownText(Field(params, "message"), kMessageLimit);
    // Only an alert goes without Cancel; a type not known here gets both buttons.
    dialog.withCancel = type != "alert";
    if (type == "prompt") {
        dialog.withEdit = true;
        dialog.promptText = ShownText(Field(params, "defaultPrompt"), kPromptLimit);
    }
    return dialog;
}

}  // namespace

void ShowPageDialog(View& view, const json& params)
{
    if (!params.is_object())
        return;
    Engine& engine = TheEngine();
    // The user wants no more: each goes at once, and the page may be left.
    if (view.pageDialogsSilenced) {
        // Accepting a beforeunload lets the page go; every other type is answered as cancelled, so
        // a silenced confirm gives the script false.
        engine.client.Post("Page.handleJavaScriptDialog", {{"accept", Field(params, "type") == "beforeunload"}},
                           view.session);
        return;
    }
    PageDialog dialog = DialogFor(view, params);
    TemplateWriter writer;
    WriteTemplate(writer, dialog);
    const WebView handle = view.handle;
    INT_PTR answer;
    {
        // dialog and writer are declared outside this block and outlive the modal loop, which uses
        // both through raw pointers.
        ModalScope modal(view);
        answer = DialogBoxIndirectParamW(TheEngine().module,
                                         writer.Template(), DialogOwner(view), PageDialogProc,
                                         reinterpret_cast<LPARAM>(&dialog));
    }
    // Closed meanwhile: the page is gone with its dialog.
    if (FindView(handle) != &view)
        return;
    // The lookup has shown the view to be alive; its window handle is cleared because that dialog
    // no longer exists.
    view.dialog = nullptr;
    // Ended by EndPageDialog, not by the user: no reply is sent and the dialog is not counted.
    if (dialog.dismissed)
        return;
    ++view.pageDialogs;
    view.pageDialogsSilenced = dialog.silence;
    // A dialog that could not be created returns 0 or -1, which goes out as not accepted, so the
    // page still gets a reply.
    json reply = {{"accept", answer == IDOK}};
    if (dialog.withEdit && answer == IDOK)
        reply["promptText"] = Utf8FromWide(dialog.promptText);
    engine.client.Post("Page.handleJavaScriptDialog", reply, view.session);
}

void UserNavigates(View& view)
{
    // Starting again from zero means the next dialog has no check box, and a silenced view shows
    // dialogs again.
    view.pageDialogs = 0;
    view.pageDialogsSilenced = false;
}

void EndPageDialog(View& view)
{
    if (view.dialog == nullptr)
        return;
    // Marked before EndDialog, since ShowPageDialog reads dismissed when its loop returns.
    if (auto* dialog = reinterpret_cast<PageDialog*>(GetWindowLongPtrW(view.dialog, DWLP_USER))) {
        dialog->dismissed = true;
        dialog->view = nullptr;
    }
    EndDialog(view.dialog, IDCANCEL);
    // Makes a second call do nothing while the modal loop is still winding down.
    view.dialog = nullptr;
}

}  // namespace devtools
