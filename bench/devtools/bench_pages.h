// The pages the built-in engine's benchmark loads, the same for the browser
// and for Chromium alone: two plain colours a page is told apart by, one
// page a tab, an animation that changes every frame, and a page a click
// turns from black to white and back.
#pragma once

#include "tests/engine/support/page_server.h"   // winsock2.h before windows.h

#include <cstdlib>
#include <string>

constexpr COLORREF kColourA = RGB(200, 40, 40);
constexpr COLORREF kColourB = RGB(40, 80, 200);

inline std::string ColourPage(const std::string& title, COLORREF colour)
{
    char css[16];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return "<title>" + title + "</title><style>html,body{margin:0;height:100%;background:" + css +
           "}</style><h1>" + title + "</h1>";
}

// Tab n shows a colour that differs from tab n - 1's.
inline COLORREF TabColour(int tab) { return tab % 2 ? kColourA : kColourB; }
inline std::string TabPath(int tab) { return "/tab" + std::to_string(tab); }

inline void AddBenchPages(PageServer& server, int tabs)
{
    server.Add("/a", ColourPage("A", kColourA));
    server.Add("/b", ColourPage("B", kColourB));
    for (int tab = 1; tab <= tabs; ++tab)
        server.Add(TabPath(tab), ColourPage("Tab " + std::to_string(tab), TabColour(tab)));
    // Every animation frame a new colour, so every frame Chromium sends differs.
    server.Add("/anim",
               "<title>anim</title><style>html,body{margin:0;height:100%}</style><script>"
               "function f(t){document.body.style.background='hsl('+(t/4%360)+',80%,50%)';"
               "requestAnimationFrame(f)}requestAnimationFrame(f)</script>");
    // Each press turns the page from black to white or back.
    server.Add("/click",
               "<title>click</title><style>html,body{margin:0;height:100%;background:black}</style>"
               "<script>onmousedown=function(){var s=document.body.style;"
               "s.background=s.background=='white'?'black':'white'}</script>");
}

// The pause before the next click on the click page. Chromium draws on a
// 60 Hz beat: a pause of whole beats (200 ms is 12) would press at the
// same point of the beat every time, and a run would measure that point
// alone. The pauses step through a beat instead.
inline DWORD PauseAfterClick(int click) { return 200 + static_cast<DWORD>(click * 7 % 17); }

// Screencast frames are JPEG: a colour is near the page's, not equal to it.
inline bool LooksLike(COLORREF colour, COLORREF wanted)
{
    if (colour == CLR_INVALID)
        return false;
    return std::abs(GetRValue(colour) - GetRValue(wanted)) < 40 &&
           std::abs(GetGValue(colour) - GetGValue(wanted)) < 40 &&
           std::abs(GetBValue(colour) - GetBValue(wanted)) < 40;
}

inline bool Bright(COLORREF colour) { return colour != CLR_INVALID && GetRValue(colour) > 128; }
