// Stand-ins for the Windows functions named in fuzz/shim/windows.h. The
// fuzzed functions call only MulDiv; the rest exist so that the other
// functions of the same files link, and end the run if ever reached.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void NotFuzzed(const char* name)
{
    std::fprintf(stderr, "fuzz shim: %s is not meant to be called\n", name);
    std::abort();
}

}  // namespace

HANDLE GetStdHandle(DWORD) { NotFuzzed("GetStdHandle"); }
BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*) { NotFuzzed("WriteFile"); }
int MultiByteToWideChar(UINT, DWORD, const char*, int, wchar_t*, int) { NotFuzzed("MultiByteToWideChar"); }
int WideCharToMultiByte(UINT, DWORD, const wchar_t*, int, char*, int, const char*, BOOL*)
{
    NotFuzzed("WideCharToMultiByte");
}
HDC GetDC(HWND) { NotFuzzed("GetDC"); }
int ReleaseDC(HWND, HDC) { NotFuzzed("ReleaseDC"); }
int GetDeviceCaps(HDC, int) { NotFuzzed("GetDeviceCaps"); }
HFONT CreateFontIndirectW(const LOGFONTW*) { NotFuzzed("CreateFontIndirectW"); }

// number × numerator / denominator with the product in 64 bits, rounded to
// the nearest integer (halves away from zero), and -1 when the denominator
// is 0 or the result is beyond ±INT_MAX. Wine 8's MulDiv answers -1 for
// INT_MIN too (measured: MulDiv(-1610612736, 96, 72) and MulDiv(INT_MIN, 1, 1)
// are both -1), so a result of INT_MIN never comes back here either.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    long long half = divisor / 2;
    long long result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (result > 2147483647LL || result < -2147483647LL)
        return -1;
    return static_cast<int>(result);
}

BOOL CloseHandle(HANDLE) { NotFuzzed("CloseHandle"); }
