// Functions of the system libraries the engine needs only now and then: the
// common dialogs and the shell's folders. Each library is loaded from the
// system folder the first time one of its functions is asked for, so that
// loading the engine loads none of them, nor what they pull in (under Wine
// some 10 ms of every start).
#pragma once

#include <windows.h>

namespace devtools {

// The function name of library (a file name such as L"comdlg32.dll"),
// loaded by its full path in the system folder and kept for the run; null
// when either is missing. Any thread.
FARPROC SystemLibraryFunction(const wchar_t* library, const char* name);

template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemLibraryFunction(library, name)));
}

}  // namespace devtools
