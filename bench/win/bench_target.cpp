// The benchmark's stand-in for a running game (tests/support/console_stand_in.h).
//
//   bench_target [holes | unseen-holes]
// Sets up the memory of bench_layout.h: plain, with holes reported no-access,
// or with holes reported as readable as the rest.
#include <cstring>

#include "bench/win/bench_layout.h"
#include "tests/support/console_stand_in.h"

int main(int argc, char** argv) {
  const char* variant = argc > 1 ? argv[1] : "";
  if (std::strcmp(variant, "holes") == 0) return stand_in::runConsoleStandIn(bench::kHoledTarget);
  if (std::strcmp(variant, "unseen-holes") == 0) {
    return stand_in::runConsoleStandIn(bench::kUnseenHolesTarget);
  }
  return stand_in::runConsoleStandIn(bench::kTarget);
}
