/*
 * Takes a download from Chromium's first event to the file the user picked. ReceiveDownloadEvent
 * ties the guid to a view and posts a note to it; AcceptDownload decides whether a recent user
 * action allows the download, and AskAboutDownload shows the save dialog. Chromium writes under
 * the guid in a private folder, so the end may reach ReceiveDownloadEnd while the dialog is open:
 * whichever comes last, the choice or the end, calls Finish to move the file. PrepareDownloads has
 * to set the folder first, as AcceptDownload cancels when there is none.
 */
#include "engines/devtools/downloads.h"

#include "engines/devtools/download_names.h"
#include "engines/devtools/event_routing.h"
#include "engines/devtools/modal_dialogs.h"
#include "engines/devtools/system_library.h"
#include "engines/devtools/user_activation.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

using nlohmann::json;

namespace devtools {

namespace {

const char kDownloadFolderName[] = "downloads";
// The list ends with two nulls: the one written here and the literal's own.
const wchar_t kAllFiles[] = L"\u6240\u6709\u6587\u4EF6 (*.*)\0*.*\0";   // 所有文件
const wchar_t kDoneCaption[] = L"\u4E0B\u8F7D\u5B8C\u6210";               // 下载完成
const wchar_t kFailedCaption[] = L"\u4E0B\u8F7D\u5931\u8D25";             // 下载失败
const wchar_t kSavedAs[] = L"\u5DF2\u4FDD\u5B58\u5230\uFF1A";             // 已保存到：
const wchar_t kNotSaved[] = L"\u672A\u80FD\u4FDD\u5B58\uFF1A";            // 未能保存：

// An entry lives until the user has chosen and Chromium has ended the download, in either order.
// Declining the dialog or closing the page removes it sooner.
struct Download {
    std::string guid;
    WebView view = 0;
    std::wstring name;     // as offered
    std::wstring chosen;   // where the user wants it; empty while asking
    bool asking = true;
    bool ended = false;
    // Means something only once ended is set.
    bool completed = false;
};

// The browser's thread only.
std::vector<Download> Downloads;
// forChromium is the path handed to Chromium, forUs the one our own file calls use.
RunFolder DownloadFolder;

// A missing field, one that is not a string and params that are no object all give an empty
// string, so callers test for that alone.
std::string Field(const json& params, const char* name)
{
    if (!params.is_object())
        return std::string();
    auto found = params.find(name);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The iterator holds only until Downloads next changes; look the guid up again after anything that
// runs a message loop.
std::vector<Download>::iterator FindDownload(const std::string& guid)
{
    return std::find_if(Downloads.begin(), Downloads.end(), [&](const Download& download) {
        return download.guid == guid;
    });
}

// Where Chromium writes the download: its guid, in our folder. Chromium's
// guids are hexadecimal digits and dashes; anything else names no file.
std::wstring WrittenFile(const std::string& guid)
{
    // The result is a path that gets moved or deleted, so the guid must not lead out of the
    // folder: "..\a" fails on its dots and backslash and gives an empty path.
    if (DownloadFolder.forUs.empty() || guid.empty() ||
        guid.find_first_not_of("0123456789abcdefABCDEF-") != std::string::npos)
        return std::wstring();
    return WideFromUtf8(DownloadFolder.forUs + "\\" + guid);
}

void RemoveWritten(const std::string& guid)
{
    const std::wstring file = WrittenFile(guid);
    if (!file.empty())
        DeleteFileW(file.c_str());
}

// Post only queues the command, so Chromium may still have the file open when the delete is tried.
// ReceiveDownloadEnd tries again for a guid that has no entry.
void Cancel(const std::string& guid)
{
    TheEngine().client.Post("Browser.cancelDownload", {{"guid", guid}}, std::string());
    RemoveWritten(guid);
}

// The user's Downloads folder, as Windows names it.
std::wstring UsersDownloadFolder()
{
    static const auto knownFolderPath =
        SystemFunction<decltype(&SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
    static const auto freeTaskMemory = SystemFunction<decltype(&CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    static const auto folderPath = SystemFunction<decltype(&SHGetFolderPathW)>(L"shell32.dll", "SHGetFolderPathW");
    PWSTR known = nullptr;
    std::wstring folder;
    if (knownFolderPath != nullptr && SUCCEEDED(knownFolderPath(FOLDERID_Downloads, 0, nullptr, &known)) &&
        known != nullptr)
        folder = known;
    // The path's memory is ours to free, and folder already holds a copy.
    if (known != nullptr && freeTaskMemory != nullptr)
        freeTaskMemory(known);
    if (!folder.empty())
        return folder;
    wchar_t profile[MAX_PATH] = {};
    if (folderPath != nullptr && SUCCEEDED(folderPath(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)))
        return std::wstring(profile) + L"\\Downloads";
    return std::wstring();
}

// The user's choice of file for name, or empty when the user declined.
std::wstring AskWhereToSave(const View& view, const std::wstring& name)
{
    // The zeros left after the copied name terminate it. The name must fit; SafeFileName keeps it
    // to 200 units.
    std::vector<wchar_t> file(32768, L'\0');
    std::copy(name.begin(), name.end(), file.begin());
    const std::wstring folder = UsersDownloadFolder();
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner(view);
    dialog.lpstrFilter = kAllFiles;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The overwrite prompt gets the user's consent for the replacing move in Finish.
    // OFN_NOCHANGEDIR keeps the dialog from changing the current directory of the whole process.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    ModalScope modal(view);
    static const auto saveFileName =
        SystemFunction<decltype(&GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    // A dialog that cannot be loaded or fails counts as declined, and the caller cancels the
    // download.
    if (saveFileName == nullptr || !saveFileName(&dialog))
        return std::wstring();
    return file.data();
}

void ShowNotice(const View& view, const wchar_t* caption, const std::wstring& text, UINT icon)
{
    ModalScope modal(view);
    MessageBoxW(DialogOwner(view), text.c_str(), caption, MB_OK | icon);
}

// A complete download goes where the user chose; the user hears how it went.
void Finish(const Download& download)
{
    const std::wstring written = WrittenFile(download.guid);
    // MOVEFILE_COPY_ALLOWED lets the user choose another volume, where a plain rename would fail.
    const bool moved = download.completed && !written.empty() &&
                       MoveFileExW(written.c_str(), download.chosen.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
    if (!moved)
        RemoveWritten(download.guid);
    // Its page closes with its downloads: the view is there.
    View* view = FindView(download.view);
    if (view == nullptr)
        return;
    if (moved)
        ShowNotice(*view, kDoneCaption, kSavedAs + download.chosen, MB_ICONINFORMATION);
    else
        ShowNotice(*view, kFailedCaption, kNotSaved + download.chosen, MB_ICONWARNING);
}

}  // namespace

void ReceiveDownloadEvent(const CdpEvent& event)
{
    Engine& engine = TheEngine();
    const std::string guid = Field(event.params, "guid");
    {
        std::lock_guard<std::mutex> hold(engine.lock);
        auto known = engine.downloadViews.find(guid);
        // An end for a guid without a view is dropped. Otherwise the guid is forgotten here, even
        // if its view has gone.
        if (event.kind == CdpEvent::kDownloadEnded) {
            if (known == engine.downloadViews.end())
                return;
            auto view = engine.views.find(known->second);
            if (view != engine.views.end())
                PostNoteLocked(*view->second, Note{Note::kDownloadEnded, std::string(), std::string(), event.params});
            engine.downloadViews.erase(known);
            return;
        }
        if (known != engine.downloadViews.end())
            return;   // the browser's twin of the page's event
        View* view = event.session.empty() ? nullptr : FindViewBySessionLocked(event.session);
        if (view == nullptr)
            view = FindViewByTargetLocked(event.target);
        if (view == nullptr) {
            // A popup's, before its view: the click was in its opener.
            auto opener = engine.popupOpeners.find(event.target);
            if (opener != engine.popupOpeners.end())
                view = FindViewByTargetLocked(opener->second);
        }
        if (view != nullptr) {
            engine.downloadViews[guid] = view->handle;
            PostNoteLocked(*view, Note{Note::kDownload, std::string(), std::string(), event.params});
            return;
        }
    }
    // Reached only when no view was found. The guid was not recorded, so its end event will be
    // dropped above.
    engine.client.Post("Browser.cancelDownload", {{"guid", guid}}, std::string());
}

void PrepareDownloads(Engine& engine)
{
    DownloadFolder = engine.chromium->PrivateFolder(kDownloadFolderName);
    if (DownloadFolder.forChromium.empty()) {
        engine.client.Post("Browser.setDownloadBehavior", {{"behavior", "deny"}}, std::string());
        return;
    }
    // allowAndName makes Chromium name each file by its guid, which WrittenFile relies on.
    engine.client.Post("Browser.setDownloadBehavior",
                       {{"behavior", "allowAndName"}, {"downloadPath", DownloadFolder.forChromium},
                        {"eventsEnabled", true}},
                       std::string());
}

void NoteUserInput(View& view, UINT message, WPARAM wParam)
{
    if (!IsActivatingInput(message, wParam))
        return;
    view.hadUserInput = true;
    view.lastUserInput = GetTickCount();
}

void NoteUserAddress(View& view, const std::string& address)
{
    view.userAddress = address;
    view.userAddressAt = GetTickCount();
}

bool AcceptDownload(View& view, Note& note)
{
    const std::string guid = Field(note.params, "guid");
    // A repeated guid is turned away without Cancel, which would stop the download already under
    // way.
    if (guid.empty() || FindDownload(guid) != Downloads.end())
        return false;
    // The first pass spends the user's action, so a second pass of the same note would find none
    // and cancel; the mark lets it through.
    if (note.params.contains("accepted"))
        return true;
    const DWORD now = GetTickCount();
    const std::string address = Field(note.params, "url");
    // The address must match exactly. The empty test matters because userAddress is cleared below,
    // and two empty strings would match.
    const bool users = StillActivated(view.hadUserInput, view.lastUserInput, now) ||
                       (!address.empty() && address == view.userAddress && StillActivated(true, view.userAddressAt, now));
    if (!users || DownloadFolder.forUs.empty()) {
        Cancel(guid);
        return false;
    }
    // Spent, as a popup spends the click that opened it.
    view.hadUserInput = false;
    view.userAddress.clear();
    note.params["accepted"] = true;
    return true;
}

void AskAboutDownload(View& view, const json& params)
{
    const std::string guid = Field(params, "guid");
    if (guid.empty() || FindDownload(guid) != Downloads.end())
        return;
    Download download;
    download.guid = guid;
    download.view = view.handle;
    download.name = SafeFileName(ShownText(Field(params, "suggestedFilename"), 260));
    // Added before the dialog, whose message loop may bring the download's end or the closing of
    // its page; both look for this entry.
    Downloads.push_back(download);

    const std::wstring chosen = AskWhereToSave(view, download.name);
    auto found = FindDownload(guid);
    if (found == Downloads.end())
        return;   // its page closed meanwhile
    if (chosen.empty()) {
        Cancel(guid);
        Downloads.erase(found);
        return;
    }
    found->chosen = chosen;
    found->asking = false;
    // For example, a small file completes while the dialog is open: ReceiveDownloadEnd sets ended
    // and returns because asking is true, so the move is left to this branch.
    if (found->ended) {
        // Copied and erased before Finish, whose message box runs a message loop in which
        // Downloads may change and leave found invalid.
        const Download ended = *found;
        Downloads.erase(found);
        Finish(ended);
    }
}

void ReceiveDownloadEnd(const json& params)
{
    const std::string guid = Field(params, "guid");
    auto found = FindDownload(guid);
    if (found == Downloads.end()) {
        RemoveWritten(guid);   // one that was cancelled
        return;
    }
    found->ended = true;
    // Any other state counts as a failure: Finish then deletes what was written and shows the
    // failure notice.
    found->completed = Field(params, "state") == "completed";
    if (found->asking)
        return;
    const Download ended = *found;
    Downloads.erase(found);
    Finish(ended);
}

void CancelDownloadsOf(WebView view)
{
    for (auto download = Downloads.begin(); download != Downloads.end();) {
        if (download->view == view) {
            Cancel(download->guid);
            // If a dialog is still open for this download, AskAboutDownload finds the entry gone
            // when it returns and drops the choice.
            download = Downloads.erase(download);
        } else {
            ++download;
        }
    }
}

}  // namespace devtools
