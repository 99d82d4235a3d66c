// A stand-in game without a window, driven over its stdin and stdout.
//
// It sets up the layout, prints "ready WINPID LINUXPID" (or "error STEP CODE"
// and ends with 1), then runs about 60 frames a second, as a game does, while
// it answers commands read from stdin, one a line:
//   read ADDRESS   the byte it holds there (two hex digits), or "none"
//   exit           ends the program; so does the end of stdin
#pragma once

#include "tests/support/stand_in_layout.h"

namespace stand_in {

// The whole program; returns its exit code.
int runConsoleStandIn(const Layout& layout);

}  // namespace stand_in
