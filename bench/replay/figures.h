// What a set of replayed searches shows, as key value lines (key_lines.h).
#pragma once

#include <string>
#include <vector>

#include "bench/key_lines.h"
#include "bench/replay/search_run.h"

namespace replay {

// Adds the figures of one scenario's searches, each key prefixed "NAME.".
void addFigures(KeyLines& lines, const std::string& name, const std::vector<SearchResult>& results);

}  // namespace replay
