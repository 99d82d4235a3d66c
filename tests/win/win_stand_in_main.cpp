// nfs.dat for the platform and window tests: a console stand-in over the
// memory of win_stand_in_layout.h (see tests/support/console_stand_in.h).
#include "tests/support/console_stand_in.h"
#include "tests/win/win_stand_in_layout.h"

int main() { return stand_in::runConsoleStandIn(win_stand_in::kLayout); }
