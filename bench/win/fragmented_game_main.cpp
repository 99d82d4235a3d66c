// nfs.dat over fragmented memory (fragmented_layout.h), behind the stand-in
// game's window: what tools/watch-cost-wine.sh runs the tool beside.
#include <windows.h>

#include "bench/win/fragmented_layout.h"
#include "tests/support/game_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  stand_in::StandInMemory memory(bench::fragmented::kLayout);
  if (!memory.ok()) return 3;
  return stand_in::runGameWindow(instance, memory, L"N: use nitro    R: refill    fragmented");
}
