// The box the version check shows, through the user interface library.
#pragma once

#include <windows.h>

// MessageBoxA(owner, message, title, style) of user32.dll, which is loaded
// at the first box rather than with the driver; 0, as MessageBoxA gives
// for a box it could not show, when the library or the function cannot be
// had.
int ShowWarningBox(HWND owner, const char* message, const char* title, UINT style);
