/*
 * Spaces out notes: one arriving 100 ms after the last waits 150 ms.
 */
#include "engines/devtools/note_pacing.h"

namespace devtools {

DWORD NoteDelay(bool handedOn, DWORD lastAt, DWORD now)
{
    if (!handedOn)
        return 0;
    const DWORD since = now - lastAt;
    return since >= kNotePeriodMs ? 0 : kNotePeriodMs - since;
}

}  // namespace devtools
