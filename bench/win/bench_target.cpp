// The benchmark's stand-in for a running game (tests/support/console_stand_in.h).
//
//   bench_target [holes]
// Sets up the memory of bench_layout.h, with "holes" the holed variant.
#include <cstring>

#include "bench/win/bench_layout.h"
#include "tests/support/console_stand_in.h"

int main(int argc, char** argv) {
  const bool withHoles = argc > 1 && std::strcmp(argv[1], "holes") == 0;
  return stand_in::runConsoleStandIn(withHoles ? bench::kHoledTarget : bench::kTarget);
}
