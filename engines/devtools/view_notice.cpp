/*
 * Paints a message over the whole client area of a view: a bold heading with advice below it, both
 * chosen by view.notice. ShowNotice stores the notice, sets the window's text to match and asks
 * for a repaint; PaintNotice draws from the stored value when the paint comes. Sizes are given in
 * points and scaled by the device's DPI.
 */
#include "engines/devtools/view_notice.h"

#include <string>

namespace devtools {

namespace {

// A face every Chinese system has; Wine maps it to the CJK font it has.
const wchar_t kNoticeFace[] = L"\x5FAE\x8F6F\x96C5\x9ED1";   // 微软雅黑
constexpr int kHeadingPoints = 16;
constexpr int kAdvicePoints = 10;
constexpr int kMarginPoints = 24;
const COLORREF kNoticeBackground = RGB(247, 247, 247);
const COLORREF kHeadingColour = RGB(32, 32, 32);
const COLORREF kAdviceColour = RGB(96, 96, 96);

// The caller owns the font and must delete it.
HFONT NoticeFont(HDC dc, int points, int weight)
{
    // A negative height asks for the character height without the internal leading. 16 points at
    // 96 DPI give -21.
    const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kNoticeFace);
}

// Text drawn centred across box, from its top; box.bottom ends where it did.
void DrawLines(HDC dc, const wchar_t* text, HFONT font, COLORREF colour, RECT& box)
{
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    // DT_CALCRECT draws nothing and only measures, and it may change the width as well as the
    // bottom. The sides are therefore put back before drawing, or the text would be centred in the
    // measured width and not across box.
    RECT measured = box;
    DrawTextW(dc, text, -1, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    measured.left = box.left;
    measured.right = box.right;
    DrawTextW(dc, text, -1, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    box.bottom = measured.bottom;
    // A font must not be deleted while a DC has it selected, so the old one goes back before
    // PaintNotice deletes this one.
    SelectObject(dc, old);
}

}  // namespace

const wchar_t* NoticeHeading(ViewNotice notice)
{
    switch (notice) {
    case ViewNotice::kPageCrashed:
        return L"\x9875\x9762\x5DF2\x5D29\x6E83";   // 页面已崩溃
    case ViewNotice::kEngineGone:
        return L"\x6D4F\x89C8\x5F15\x64CE\x5DF2\x9000\x51FA";   // 浏览引擎已退出
    case ViewNotice::kEngineUnavailable:
        return L"\x6D4F\x89C8\x5F15\x64CE\x4E0D\x53EF\x7528";   // 浏览引擎不可用
    default:
        return L"";
    }
}

const wchar_t* NoticeAdvice(ViewNotice notice)
{
    switch (notice) {
    case ViewNotice::kPageCrashed:
        // 点击工具栏上的“刷新”重新载入此页。
        return L"\x70B9\x51FB\x5DE5\x5177\x680F\x4E0A\x7684\x201C\x5237\x65B0\x201D\x91CD\x65B0\x8F7D\x5165"
               L"\x6B64\x9875\x3002";
    case ViewNotice::kEngineGone:
        // 点击“刷新”重新载入此页，或点击“添加”打开新的标签。
        return L"\x70B9\x51FB\x201C\x5237\x65B0\x201D\x91CD\x65B0\x8F7D\x5165\x6B64\x9875\xFF0C\x6216\x70B9"
               L"\x51FB\x201C\x6DFB\x52A0\x201D\x6253\x5F00\x65B0\x7684\x6807\x7B7E\x3002";
    case ViewNotice::kEngineUnavailable:
        // Chromium 未能启动或没有响应。点击“添加”或“刷新”再试一次。
        return L"Chromium \x672A\x80FD\x542F\x52A8\x6216\x6CA1\x6709\x54CD\x5E94\x3002\x70B9\x51FB\x201C"
               L"\x6DFB\x52A0\x201D\x6216\x201C\x5237\x65B0\x201D\x518D\x8BD5\x4E00\x6B21\x3002";
    default:
        return L"";
    }
}

void ShowNotice(View& view, ViewNotice notice)
{
    view.notice = notice;
    std::wstring text;
    if (notice != ViewNotice::kNone)
        text = std::wstring(NoticeHeading(notice)) + L"\r\n" + NoticeAdvice(notice);
    // For kNone the text is empty, which clears what an earlier notice set.
    SetWindowTextW(view.window, text.c_str());
    InvalidateRect(view.window, nullptr, FALSE);
}

void PaintNotice(const View& view, HDC dc, const RECT& client)
{
    HBRUSH background = CreateSolidBrush(kNoticeBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    // 24 points at 96 DPI make a margin of 32 pixels.
    const int margin = MulDiv(kMarginPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    RECT box = {client.left + margin, client.top + client.bottom / 3, client.right - margin, client.bottom};
    // At 96 DPI a client area 64 pixels wide or less has no room between the margins; the text
    // then gets the whole area, from its top.
    if (box.right <= box.left)
        box = client;
    SetBkMode(dc, TRANSPARENT);
    HFONT heading = NoticeFont(dc, kHeadingPoints, FW_BOLD);
    HFONT advice = NoticeFont(dc, kAdvicePoints, FW_NORMAL);
    DrawLines(dc, NoticeHeading(view.notice), heading, kHeadingColour, box);
    // DrawLines left box.bottom at the heading's last line. The advice starts half a margin below
    // that, 16 pixels at 96 DPI, and the bottom is opened up again to the client's.
    box.top = box.bottom + margin / 2;
    box.bottom = client.bottom;
    DrawLines(dc, NoticeAdvice(view.notice), advice, kAdviceColour, box);
    DeleteObject(heading);
    DeleteObject(advice);
}

}  // namespace devtools
