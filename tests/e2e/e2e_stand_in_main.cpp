// nfs.dat for the end-to-end tests and the demo: the stand-in game's memory
// (e2e_stand_in_layout.h) behind a window showing the nitro count.
//
//   nfs.dat [SEED] [--deny-access] [--copy | --frame-copy] [--heap]
//                      SEED (decimal) fixes the layout, the counter's address
//                      and every decoy byte; without it the tick count is used.
//                      With --deny-access other processes may only list the
//                      game, as when it runs as administrator
//                      (tests/support/process_access.h). With --copy the game
//                      keeps a copy of its counter, as for a display; with
//                      --frame-copy one it refreshes from the counter every
//                      frame (16 ms), a frame behind it. With --heap its
//                      memory moves as a running game's heap does
//                      (HeapFields) instead of churning with every change of
//                      the counter.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_stand_in_layout.h"
#include "tests/support/game_window.h"

namespace {

constexpr int kExitNoMemory = 3;

struct CommandLine {
  uint64_t seed;
  bool copy;
  bool frameCopy;
  bool heap;
};

CommandLine readCommandLine() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> args(CommandLineToArgvW(GetCommandLineW(), &count),
                                                     &LocalFree);
  CommandLine line{args && count > 1 ? std::wcstoull(args.get()[1], nullptr, 10) : GetTickCount(),
                   false, false};
  for (int i = 2; args && i < count; ++i) {
    line.copy |= std::wcscmp(args.get()[i], L"--copy") == 0;
    line.frameCopy |= std::wcscmp(args.get()[i], L"--frame-copy") == 0;
    line.heap |= std::wcscmp(args.get()[i], L"--heap") == 0;
  }
  return line;
}

// Steps the heap's fields until the process ends.
DWORD WINAPI moveHeapFields(void* fields) {
  for (;;) {
    Sleep(e2e_stand_in::kHeapStepMs);
    static_cast<e2e_stand_in::HeapFields*>(fields)->step();
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const CommandLine line = readCommandLine();
  const uint64_t seed = line.seed;
  const std::vector<stand_in::Piece> pieces = e2e_stand_in::piecesFor(seed);
  stand_in::StandInMemory memory(
      e2e_stand_in::layoutFor(seed, pieces, line.copy, line.frameCopy, line.heap));
  if (!memory.ok()) return kExitNoMemory;
  std::optional<e2e_stand_in::HeapFields> fields;
  if (line.heap) {
    fields.emplace(memory, pieces, seed);
    CloseHandle(CreateThread(nullptr, 0, moveHeapFields, &*fields, 0, nullptr));
  }
  return stand_in::runGameWindow(instance, memory,
                                 L"N: use nitro    R: refill    seed " + std::to_wstring(seed));
}
