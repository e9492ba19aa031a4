// Just enough of the Windows interface for the pure functions of a few
// product files to build natively for fuzzing. Only the names those files
// use are declared here, with their Windows meanings; the functions behind
// them are fuzz/shim/windows_shim.cpp's stand-ins. wchar_t stays the host's
// 32-bit type: the fuzz targets put only 16-bit units in wide strings.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK
#define __cdecl
#define __stdcall

typedef std::uint8_t BYTE;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t UINT;
typedef int BOOL;
typedef wchar_t WCHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef void* HANDLE;
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HFONT__* HFONT;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef std::intptr_t (*FARPROC)();

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))

#define CP_ACP 0
#define CP_UTF8 65001

#define FW_NORMAL 400
#define FW_BOLD 700
#define OUT_TT_PRECIS 4
#define DEFAULT_CHARSET 1
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define LF_FACESIZE 32

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

HANDLE GetStdHandle(DWORD which);
BOOL CloseHandle(HANDLE handle);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* wide, int units);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int units, char* text, int bytes,
                        const char* defaultChar, BOOL* usedDefault);
int MulDiv(int number, int numerator, int denominator);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
HFONT CreateFontIndirectW(const LOGFONTW* font);
