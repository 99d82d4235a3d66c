// nfs.dat for the platform and window tests: a console stand-in over the
// memory of platform_game_layout.h (see tests/support/console_stand_in.h).
#include "tests/support/console_stand_in.h"
#include "tests/win/platform_game_layout.h"

int main() { return stand_in::runConsoleStandIn(platform_game::kLayout); }
