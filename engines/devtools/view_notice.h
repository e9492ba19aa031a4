// What a view's area says when it has no page to show: the page's renderer
// crashed, Chromium ended, or Chromium could not be started. Drawn by the
// view's window itself, in Chinese, with what the user can do about it;
// the window's text holds the same words for whoever reads windows.
#pragma once

#include "engines/devtools/engine_state.h"

namespace devtools {

// The notice's first line and the advice under it; empty for kNone.
const wchar_t* NoticeHeading(ViewNotice notice);
const wchar_t* NoticeAdvice(ViewNotice notice);

// The view shows notice from now on (kNone: its page again).
void ShowNotice(View& view, ViewNotice notice);

void PaintNotice(const View& view, HDC dc, const RECT& client);

}  // namespace devtools
