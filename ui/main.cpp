// Veltrane: keeps the game's nitro count at three.
#include <windows.h>

#include "engine/trainer_state.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "ui/main_window.h"
#include "ui/message_loop.h"
#include "ui/single_copy.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  const SingleCopy copy;
  if (!copy.isFirst()) {
    showRunningCopy(MainWindow::className());
    return 0;
  }
  // Everything the window reaches lives here, for the whole run.
  TrainerState state;
  Win32GameMemory memory;
  Win32ProcessList processes;
  MainWindow window(state, memory, processes);
  if (!window.create(instance, showCommand)) return 1;
  window.onWindowCreated();
  // The game, once found, is held until it exits; its exit goes to the engine.
  return runMessageLoop([&] { return processes.heldGame(); }, [&] { window.reportGameExit(); });
}
