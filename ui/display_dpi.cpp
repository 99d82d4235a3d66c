#include "ui/display_dpi.h"

#include "ui/screen_dc.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// A user32 function by name, nullptr where this Windows lacks it.
template <typename Function>
Function user32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // Through a generic function pointer: FARPROC itself has no parameters.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT systemDpi() {
  const ScreenDc screen;
  const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT dpiOfWindow(HWND window) {
  const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  return systemDpi();
}

bool messageFontForDpi(UINT dpi, LOGFONTW& font, SystemParametersForDpi ask) {
  NONCLIENTMETRICSW metrics{};
  // Windows fails the call unless the structure states its size; Wine
  // answers either way.
  metrics.cbSize = sizeof metrics;
  const SystemParametersForDpi forDpi =
      ask != nullptr ? ask : user32Function<SystemParametersForDpi>("SystemParametersInfoForDpi");
  // Without it the process is system-aware, and the plain call answers for
  // the system's DPI, the only one its windows get.
  const UINT size = sizeof metrics;
  const BOOL described = forDpi != nullptr
                             ? forDpi(SPI_GETNONCLIENTMETRICS, size, &metrics, 0, dpi)
                             : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0);
  if (!described) return false;
  font = metrics.lfMessageFont;
  return true;
}
