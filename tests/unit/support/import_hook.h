// Makes a platform call fail on purpose: while an ImportHook lives, the
// test program's import of one function of a system DLL leads to a
// function of the test's own instead. The product's code is linked into
// the test program and calls the system through that same import table,
// so its calls are redirected too; original() still reaches the system.
#pragma once

#include <windows.h>

class ImportHook {
public:
    ImportHook(const char* dll, const char* function, const void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool installed() const { return slot_ != nullptr; }
    template <typename Function>
    Function original() const { return reinterpret_cast<Function>(original_); }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
