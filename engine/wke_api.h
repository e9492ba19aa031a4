// The entry points of the web engine library "node", as the browser calls
// them. Every entry point and every notification handler uses the C calling
// convention; every argument is 32 bits wide and truth values are one byte.
// Engine libraries built in this tree include this header too, so both
// sides agree on one set of declarations.
#pragma once

#include <windows.h>
#include <cstdint>

// The engine's handle of one web view; 0 means none.
typedef std::uint32_t WebView;
// The engine's handle of a string, read only through wkeGetString.
typedef std::uint32_t EngineString;
// An engine truth value: 0 is false, anything else true.
typedef unsigned char WkeBool;

extern "C" {

// Notifications the engine calls back on the browser's thread.
typedef void (__cdecl *WkeTitleChangedHandler)(WebView view, std::uint32_t param, EngineString title);
typedef void (__cdecl *WkeURLChangedHandler)(WebView view, std::uint32_t param);
// Answers the view that should show the new window's page; the browser
// always answers 0 and opens the address in a tab of its own.
typedef WebView (__cdecl *WkeCreateViewHandler)(WebView view, std::uint32_t param,
                                                std::uint32_t navigationType, EngineString url);

typedef void (__cdecl *WkeInitFn)();
typedef WebView (__cdecl *WkeCreateWebWindowFn)(std::int32_t kind, HWND parent, std::int32_t x,
                                                std::int32_t y, std::int32_t width, std::int32_t height);
typedef void (__cdecl *WkeDestroyWebWindowFn)(WebView view);
typedef HWND (__cdecl *WkeGetWindowHandleFn)(WebView view);
typedef void (__cdecl *WkeLoadURLFn)(WebView view, const char* url);
typedef void (__cdecl *WkeShowWindowFn)(WebView view, std::int32_t show);
typedef const char* (__cdecl *WkeGetStringFn)(EngineString text);
typedef const char* (__cdecl *WkeGetURLFn)(WebView view);
typedef WkeBool (__cdecl *WkeViewQueryFn)(WebView view);
typedef void (__cdecl *WkeViewActionFn)(WebView view);
typedef void (__cdecl *WkeOnTitleChangedFn)(WebView view, WkeTitleChangedHandler handler, std::uint32_t param);
typedef void (__cdecl *WkeOnCreateViewFn)(WebView view, WkeCreateViewHandler handler, std::uint32_t param);
typedef void (__cdecl *WkeOnURLChanged2Fn)(WebView view, WkeURLChangedHandler handler, std::uint32_t param);

}  // extern "C"
