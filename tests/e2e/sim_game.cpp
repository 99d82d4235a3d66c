// A stand-in for the racing game, run under the image name "nfs.dat": its
// memory (sim_game_memory.h) and a window showing the nitro count.
//
//   nfs.dat [SEED]     SEED (decimal) fixes the layout, the counter's address
//                      and every decoy byte; without it the tick count is used.
//
// Keys in its window: N uses one nitro, R refills. A test drives it with the
// messages of sim_game_protocol.h instead.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <memory>

#include "tests/e2e/sim_game_memory.h"
#include "tests/e2e/sim_game_protocol.h"

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintPeriodMs = 50;  // the lock writes from outside; show them soon
constexpr int kLeft = 460, kTop = 50, kWidth = 320, kHeight = 170;
constexpr int kExitNoMemory = 3;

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
  explicit GameWindow(uint64_t seed) : memory(seed), seed(seed) {}
  sim_game::GameMemory memory;
  uint64_t seed;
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

  wchar_t line[64];
  std::swprintf(line, 64, L"Nitro: %d", game.shownNitro);
  HGDIOBJ old = SelectObject(dc, game.big.get());
  RECT top = {client.left, client.top + 10, client.right, client.top + 80};
  DrawTextW(dc, line, -1, &top, DT_CENTER | DT_SINGLELINE | DT_VCENTER);

  SelectObject(dc, game.small.get());
  std::swprintf(line, 64, L"N: use nitro    R: refill    seed %llu",
                static_cast<unsigned long long>(game.seed));
  RECT bottom = {client.left, client.top + 90, client.right, client.top + 120};
  DrawTextW(dc, line, -1, &bottom, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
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
      return 0;
    case WM_TIMER:
      if (game->memory.readNitro() != game->shownNitro) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      onPaint(window, *game);
      return 0;
    case WM_CHAR:
      if (wParam == 'n' || wParam == 'N') return afterChange(window, game->memory.useNitro());
      if (wParam == 'r' || wParam == 'R') return afterChange(window, game->memory.refill());
      return 0;
    case sim_game::kUseNitro:
      return afterChange(window, game->memory.useNitro());
    case sim_game::kRefill:
      return afterChange(window, game->memory.refill());
    case sim_game::kReadNitro:
      return game->memory.readNitro();
    case sim_game::kNitroAddress:
      return static_cast<LRESULT>(game->memory.nitroAddress());
    case WM_DESTROY:
      KillTimer(window, kRepaintTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

uint64_t seedFromCommandLine() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> args(CommandLineToArgvW(GetCommandLineW(), &count),
                                                     &LocalFree);
  return args && count > 1 ? std::wcstoull(args.get()[1], nullptr, 10) : GetTickCount();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  auto game = std::make_unique<GameWindow>(seedFromCommandLine());
  if (!game->memory.ok()) return kExitNoMemory;

  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = sim_game::kWindowClass;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, sim_game::kWindowClass, sim_game::kCaption,
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                nullptr, nullptr, instance, game.get());
  if (window == nullptr) return kExitNoMemory;

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
