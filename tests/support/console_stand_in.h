// A stand-in game without a window, driven over its stdin and stdout.
//
// It sets up the layout and, when its command line asks for one, the access
// list of its process (process_access.h: --deny-access or --access SDDL),
// prints its ready line (ready_line.h; or "error STEP CODE" and ends with 1), then
// runs about 60 frames a second, as a game does, while it answers commands
// read from stdin, one a line (ADDRESS and VALUE in hex):
//   read ADDRESS         the byte it holds there (two hex digits), or "none"
//   write ADDRESS VALUE  puts the byte there: "ok", or "none" where it holds
//                        no memory
//   unmap ADDRESS        takes that 4 KiB page away (StandInMemory::unmapPage):
//                        "ok" or "error LINUXERROR"
//   access SDDL          sets its process's access list: "ok" or "error CODE"
//   exit                 ends the program; so does the end of stdin
#pragma once

#include "tests/support/stand_in_layout.h"

namespace stand_in {

// The whole program; returns its exit code.
int runConsoleStandIn(const Layout& layout);

}  // namespace stand_in
