// A stand-in game with a window that shows its nitro count, for the tests
// that drive the tool as a player would.
//
// Keys in its window: N uses one nitro, R refills. A test sends the messages
// of game_window_protocol.h instead.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/stand_in_memory.h"

namespace stand_in {

// Shows the window and runs its message loop until it is closed; returns the
// program's exit code. footer is the small line under the count. The access
// list its command line asks for (process_access.h) is set before the window
// shows; a list that cannot be set ends the program with 4.
int runGameWindow(HINSTANCE instance, StandInMemory& memory, const std::wstring& footer);

}  // namespace stand_in
