// A fake engine for in-process tests: it fills the entry-point table with
// functions of its own, records every call with its arguments, and answers
// as the test tells it.
#pragma once

#include "engine/wke_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct EngineCall {
    std::string name;
    std::vector<std::uint32_t> arguments;
    std::string text;   // the address of wkeLoadURL, byte for byte

    EngineCall(std::string callName, std::vector<std::uint32_t> callArguments = {}, std::string callText = {})
        : name(std::move(callName)), arguments(std::move(callArguments)), text(std::move(callText)) {}
    bool operator==(const EngineCall& other) const;
};

std::ostream& operator<<(std::ostream& out, const EngineCall& call);

class FakeEngine {
public:
    // Installs the fake into the table and sets WKEReady; the destructor
    // empties the table and clears the flag again.
    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // Answers.
    WkeBool loadComplete = 1;
    WkeBool canGoBack = 0;
    WkeBool canGoForward = 0;
    std::deque<WebView> viewsToCreate;                 // next answers of wkeCreateWebWindow
    std::map<WebView, HWND> viewWindows;              // answers of wkeGetWindowHandle
    std::map<WebView, const char*> urls;              // answers of wkeGetURL (UTF-8, may be null)
    // An EngineString handed to the browser; wkeGetString answers its text.
    EngineString MakeString(const char* utf8);

    // When set, wkeCreateWebWindow makes a real window for every view it
    // hands out (hidden, top-level, of a test class, as an engine's own
    // window is) and enters it in viewWindows; wkeShowWindow then shows or
    // hides it. Windows still alive when the fake goes are destroyed.
    bool makeViewWindows = false;
    // Run inside the named entry point, after the call has been recorded:
    // lets a test deliver notifications while the browser is calling the
    // engine, as a real engine does.
    std::map<std::string, std::function<void(const EngineCall&)>> during;
    // The left-button presses dispatched to a window the fake made.
    static int PressesOn(HWND viewWindow);
    // Run when a window the fake made receives WM_DESTROY, with its view:
    // the browser destroys view windows itself, on a close and in Dispose,
    // and a real engine may still notify from inside that.
    std::function<void(WebView)> whenViewWindowDestroyed;

    // What the browser did.
    std::vector<EngineCall> calls;
    WkeTitleChangedHandler titleHandler = nullptr;
    WkeURLChangedHandler urlHandler = nullptr;
    WkeCreateViewHandler createViewHandler = nullptr;

    static FakeEngine* active;

private:
    std::vector<const char*> strings_;
    std::vector<HWND> madeWindows_;
    friend HWND MakeViewWindow(FakeEngine& engine, WebView view);
    friend void ForgetViewWindow(FakeEngine& engine, HWND window);
};

// The calls opening a tab makes of the engine, in order, for the view it
// hands out: the view made, its three notifications bound, its window
// asked for and shown.
std::vector<EngineCall> OpenCalls(WebView view);

// Compares the recorded calls with the expected ones; on a mismatch the
// failure lists both sequences side by side, numbered.
::testing::AssertionResult CallsMatch(const std::vector<EngineCall>& actual,
                                      const std::vector<EngineCall>& expected);
// For EXPECT_PRED_FORMAT2: the failure shows the two sequences, not the
// expressions that made them.
inline ::testing::AssertionResult CallsMatchFormat(const char*, const char*, const std::vector<EngineCall>& actual,
                                                   const std::vector<EngineCall>& expected)
{
    return CallsMatch(actual, expected);
}
#define EXPECT_CALLS(engine, ...) \
    EXPECT_PRED_FORMAT2(CallsMatchFormat, (engine).calls, std::vector<EngineCall>(__VA_ARGS__))
