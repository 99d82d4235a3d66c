#include "bench/replay/plan_file.h"

#include <cstdio>

namespace replay {

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Right:
      return "right";
    case Outcome::Wrong:
      return "wrong";
    case Outcome::Never:
      break;
  }
  return "never";
}

bool writePlan(const std::string& path, const std::string& scenario, const Search& search,
               const SearchResult& result) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "scenario %s\nseed %llu\nstart_us %llu\nnitro_offset %u\n", scenario.c_str(),
               static_cast<unsigned long long>(search.seed),
               static_cast<unsigned long long>(search.startUs), search.nitroOffset);
  if (search.copyOffset) {
    std::fprintf(file, "copy_offset %u\n", *search.copyOffset);
  } else {
    std::fprintf(file, "copy_offset none\n");
  }
  for (const ScriptEvent& event : search.events) {
    std::fprintf(file, "event %lld %s\n", static_cast<long long>(event.timeMs),
                 event.kind == EventKind::Use ? "use" : "restart");
  }
  for (const Press& press : search.presses) {
    std::fprintf(file, "press %lld %u %d\n", static_cast<long long>(press.timeMs), press.reported,
                 press.late ? 1 : 0);
  }
  std::fprintf(file, "native_outcome %s\nnative_presses %d\nnative_counts ", outcomeName(result.outcome),
               result.presses);
  for (size_t i = 0; i < result.counts.size(); ++i) {
    std::fprintf(file, "%s%d", i ? "," : "", result.counts[i]);
  }
  std::fprintf(file, "\n");
  return std::fclose(file) == 0;
}

}  // namespace replay
