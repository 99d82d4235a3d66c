#include "bench/replay/plan_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
  std::fprintf(file, "scenario %s\nseed %llu\nstart_us %llu\nend_ms %lld\nnitro_offset %u\n", scenario.c_str(),
               static_cast<unsigned long long>(search.seed),
               static_cast<unsigned long long>(search.startUs), static_cast<long long>(search.endMs),
               search.nitroOffset);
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

bool readPlan(const std::string& path, Plan& plan) {
  std::ifstream file(path);
  if (!file) return false;
  plan.search.endMs = kScriptMs;  // a plan from before leads ends where the script did
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "seed") {
      fields >> plan.search.seed;
    } else if (key == "start_us") {
      fields >> plan.search.startUs;
    } else if (key == "end_ms") {
      fields >> plan.search.endMs;
    } else if (key == "nitro_offset") {
      fields >> plan.search.nitroOffset;
    } else if (key == "copy_offset") {
      std::string value;
      fields >> value;
      if (value != "none") plan.search.copyOffset = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "event") {
      ScriptEvent event;
      std::string kind;
      fields >> event.timeMs >> kind;
      event.kind = kind == "use" ? EventKind::Use : EventKind::Restart;
      plan.search.events.push_back(event);
    } else if (key == "press") {
      Press press;
      unsigned reported = 0;
      int late = 0;
      fields >> press.timeMs >> reported >> late;
      press.reported = static_cast<uint8_t>(reported);
      press.late = late != 0;
      plan.search.presses.push_back(press);
    } else if (key == "native_outcome") {
      fields >> plan.nativeOutcome;
    } else if (key == "native_presses") {
      fields >> plan.nativePresses;
    }
    if (fields.fail()) return false;
  }
  return true;
}

}  // namespace replay
