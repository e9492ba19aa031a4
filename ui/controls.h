// The controls of the main window: the toolbar, the hidden Command1, the
// address box, the GO button and TabControl1. Their handles, which the rest
// of the program reads, are declared in ui/support/shared_windows.h.
#pragma once

#include "ui/support/layout.h"
#include "ui/support/shared_windows.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Every control's font.
extern const char kControlFontSpec[];   // "微软雅黑,9,0" in GBK

// Builds all controls inside mainWindow; runs once, during its WM_CREATE.
// False when the toolbar, one of its images or a control could not be
// made: the failure is noted and nothing more is built.
bool CreateMainWindowControls(HWND mainWindow);

// The six button captions, each followed by a zero byte, and one zero more.
std::string ToolbarCaptionPool();

// A control's place and size in design units; y is the toolbar's pixel
// height plus yBelowToolbar, converted as a design value too.
struct ControlDesign {
    const char* name;        // the designer's name, as failures name it
    const char* className;
    const char* text;
    int* id;
    DWORD style;
    DWORD extendedStyle;
    float x;
    float yBelowToolbar;
    float width;
    float height;
};

// In creation order: Command1, AddressBox, GoButton, TabControl1.
constexpr int kDesignedControlCount = 4;
extern const ControlDesign kControlDesigns[kDesignedControlCount];

// Where a designed control goes under the current scale factors.
Placement ControlPixelPlacement(const ControlDesign& design, int toolbarHeight);
