#include "tests/support/game_window.h"

#include <cwchar>
#include <optional>
#include <string>

#include "tests/support/game_window_protocol.h"
#include "tests/support/process_access.h"

namespace stand_in {

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintPeriodMs = 50;  // the lock writes from outside; show them soon
constexpr UINT_PTR kFrameTimer = 2;
constexpr UINT kFramePeriodMs = 16;  // a frame at 60 a second
constexpr int kLeft = 460, kTop = 50, kWidth = 320, kHeight = 170;
constexpr int kExitNoWindow = 3;
constexpr int kExitNoAccessList = 4;

class Font {
 public:
  Font(int height, int weight)
      : font_(CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                          ANTIALIASED_QUALITY, 0, L"Tahoma")) {}
  ~Font() { DeleteObject(font_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

struct GameWindow {
  StandInMemory& memory;
  std::wstring footer;
  Font big{56, FW_BOLD};
  Font small{16, FW_NORMAL};
  int shownNitro = -1;
};

GameWindow* gameOf(HWND window) {
  return reinterpret_cast<GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void onPaint(HWND window, GameWindow& game) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  SetBkMode(dc, TRANSPARENT);
  game.shownNitro = game.memory.readNitro();

  wchar_t line[32];
  std::swprintf(line, 32, L"Nitro: %d", game.shownNitro);
  HGDIOBJ old = SelectObject(dc, game.big.get());
  RECT top = {client.left, client.top + 10, client.right, client.top + 80};
  DrawTextW(dc, line, -1, &top, DT_CENTER | DT_SINGLELINE | DT_VCENTER);

  SelectObject(dc, game.small.get());
  RECT bottom = {client.left, client.top + 90, client.right, client.top + 120};
  DrawTextW(dc, game.footer.c_str(), -1, &bottom, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

LRESULT afterChange(HWND window, int nitro) {
  InvalidateRect(window, nullptr, TRUE);
  return nitro;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  GameWindow* game = gameOf(window);
  if (game == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      SetTimer(window, kRepaintTimer, kRepaintPeriodMs, nullptr);
      SetTimer(window, kFrameTimer, kFramePeriodMs, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kFrameTimer) {
        game->memory.refreshCopy();
        return 0;
      }
      if (game->memory.readNitro() != game->shownNitro) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      onPaint(window, *game);
      return 0;
    case WM_CHAR:
      if (wParam == 'n' || wParam == 'N') return afterChange(window, game->memory.useNitro());
      if (wParam == 'r' || wParam == 'R') return afterChange(window, game->memory.refill());
      return 0;
    case kUseNitro:
      return afterChange(window, game->memory.useNitro());
    case kRefill:
      return afterChange(window, game->memory.refill());
    case kReadNitro:
      return game->memory.readNitro();
    case kReadCopy:
      return game->memory.readCopy();
    case kDetachCopy:
      game->memory.detachCopy();
      return game->memory.readCopy();
    case kNitroAddress:
      return static_cast<LRESULT>(game->memory.nitroAddress());
    case kPutNitro:
      return afterChange(window, game->memory.putNitro(static_cast<uint8_t>(wParam)));
    case kUnmapNitroPage:
      return afterChange(window, game->memory.unmapNitroPage());
    case kDenyAccess:
      return static_cast<LRESULT>(setOwnAccess(kListOnlyAccess));
    case kGrantAccess:
      return static_cast<LRESULT>(setOwnAccess(kFullAccess));
    case WM_DESTROY:
      KillTimer(window, kRepaintTimer);
      KillTimer(window, kFrameTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int runGameWindow(HINSTANCE instance, StandInMemory& memory, const std::wstring& footer) {
  // Before the window: a test waits for the window as the sign that the game is up.
  if (const std::optional<std::string> access = startAccessFromCommandLine()) {
    if (setOwnAccess(*access) != 0) return kExitNoAccessList;
  }
  GameWindow game{memory, footer};
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kGameWindowClass;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, kGameWindowClass, kGameCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                kLeft, kTop, kWidth, kHeight, nullptr, nullptr, instance, &game);
  if (window == nullptr) return kExitNoWindow;

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace stand_in
