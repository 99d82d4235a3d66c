// The DPI a window is shown at and the message font for it. The functions
// that Windows 10 added for this are looked up at run time, so the exe still
// starts on the older systems its other imports allow; there the process is
// system-aware and every window has the system's DPI.
#pragma once

#include <windows.h>

// The window's monitor's DPI under per-monitor awareness, else the system's.
UINT dpiOfWindow(HWND window);

// SystemParametersInfoForDpi's form.
using SystemParametersForDpi = BOOL(WINAPI*)(UINT action, UINT size, void* data, UINT winIni,
                                             UINT dpi);

// The system's message-box font at dpi; false when the system would not
// describe it. ask stands in for SystemParametersInfoForDpi; nullptr takes
// the system's, or SystemParametersInfoW where this Windows lacks it.
bool messageFontForDpi(UINT dpi, LOGFONTW& font, SystemParametersForDpi ask = nullptr);
