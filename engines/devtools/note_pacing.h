// How often a view hands the browser a title or an address: a page can
// change both thousands of times a second, and the browser redraws its
// captions and tab row for each. The newest one waits for its turn; the
// last one always comes.
#pragma once

#include <windows.h>

namespace devtools {

// At most one title, and one address, a view in this time.
constexpr DWORD kNotePeriodMs = 250;

// How long a note that came in at now waits before it is handed on, when
// the last of its kind was handed on at lastAt (never, when !handedOn):
// 0 to hand it on now. Tick counts wrap; the difference is what counts.
DWORD NoteDelay(bool handedOn, DWORD lastAt, DWORD now);

}  // namespace devtools
