#include "engines/devtools/color_chooser.h"

#include "engines/devtools/system_library.h"

#include <commdlg.h>

namespace devtools {

bool ChooseFieldColor(HWND owner, COLORREF initial, COLORREF& chosen)
{
    // The dialog's sixteen custom colours, kept for the run as Windows
    // programs keep them.
    static COLORREF customColors[16] = {};
    CHOOSECOLORW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = initial;
    dialog.lpCustColors = customColors;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    static const auto chooseColor = SystemFunction<decltype(&ChooseColorW)>(L"comdlg32.dll", "ChooseColorW");
    if (chooseColor == nullptr || !chooseColor(&dialog))
        return false;
    chosen = dialog.rgbResult;
    return true;
}

}  // namespace devtools
