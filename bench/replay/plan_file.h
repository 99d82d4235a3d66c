// One search written out for the replay under Wine: what the stand-in game
// plays (where the nitro and its copy lie, when the count changes), when the
// player presses which key, and what the native replay saw, as key value
// lines; the keys event and press repeat, one line each.
//
//   start_us T  nitro_offset N  copy_offset C|none
//   event MS use|restart        press MS COUNT LATE(0|1)
//   native_outcome right|wrong|never  native_presses K  native_counts C1,C2,...
#pragma once

#include <string>

#include "bench/replay/race_script.h"
#include "bench/replay/search_run.h"

namespace replay {

bool writePlan(const std::string& path, const std::string& scenario, const Search& search,
               const SearchResult& result);

const char* outcomeName(Outcome outcome);

}  // namespace replay

namespace replay {

// A plan as read back: the search, and the native replay's outcome.
struct Plan {
  Search search;
  std::string nativeOutcome;
  int nativePresses = 0;
};

// False when the file cannot be read or a line is broken.
bool readPlan(const std::string& path, Plan& plan);

}  // namespace replay
