/*
 * Tells which window messages are the user acting and whether such an act is recent enough.
 */
#include "engines/devtools/user_activation.h"

namespace devtools {

bool IsActivatingInput(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return true;
    case WM_KEYDOWN:
        return wParam != VK_SHIFT && wParam != VK_CONTROL && wParam != VK_MENU && wParam != VK_ESCAPE &&
               wParam != VK_LWIN && wParam != VK_RWIN;
    }
    return false;
}

bool StillActivated(bool ever, DWORD activatedAt, DWORD now)
{
    // Unsigned subtraction survives the millisecond count wrapping: from 0xFFFFFF00 to 0x100 is
    // 512.
    return ever && now - activatedAt <= kUserActivationMs;
}

}  // namespace devtools
