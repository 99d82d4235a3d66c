// Holds the scan's two clever parts against their plain forms, on the
// figures they exist for: the first pass (B) and narrowing (D) under Wine.
//
//   bench_forms PID [REPS]
// PID is the Windows process id of a running bench_target. The passes are
// built here twice more from engine/scan_passes.h, once with each part
// swapped for its plain form, and the three builds run interleaved, REPS
// times each (default 31).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/win/samples.h"
#include "bench/win/scanned_range.h"
#include "engine/byte_match.h"
#include "engine/scoped_game_handle.h"
#include "engine/readable_memory.h"
#include "engine/scan.h"
#include "engine/scan_passes.h"
#include "engine/scan_search.h"
#include "platform/game_memory_win32.h"
#include "platform/process_times.h"
#include "platform/win_handle.h"

// The passes built from one plain part each, the other as the engine has it.
struct PlainCompare {
  static void appendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                            uint32_t firstAddress, CandidateList& out) {
    for (size_t i = 0; i < size; ++i) {
      if (bytes[i] >= lowest && bytes[i] <= highest) {
        out.push_back(static_cast<int32_t>(firstAddress + i));
      }
    }
  }
  static size_t firstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
    return ::firstAtOrAbove(candidates, from, address);
  }
};

struct LinearSearch {
  static void appendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                            uint32_t firstAddress, CandidateList& out) {
    ::appendMatches(bytes, size, lowest, highest, firstAddress, out);
  }
  static size_t firstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
    while (from < candidates.size() && static_cast<uint32_t>(candidates[from]) < address) ++from;
    return from;
  }
};

namespace {

using bench::kValue;

struct Build {
  const char* name;
  bool (*first)(TrainerState&, GameMemory&, uint8_t);
  bool (*narrow)(TrainerState&, GameMemory&, uint8_t);
};

const Build kBuilds[] = {
    {"as built", firstPass, narrowPass},
    {"plain compare loop", firstPassWith<PlainCompare>, narrowPassWith<PlainCompare>},
    {"linear search", firstPassWith<LinearSearch>, narrowPassWith<LinearSearch>},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_forms PID [REPS]\n");
    return 2;
  }
  const DWORD pid = std::strtoul(argv[1], nullptr, 10);
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
  std::optional<uint64_t> start;
  {
    WinHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (process) start = processStartTime(process.get());
  }
  if (!start) {
    std::fprintf(stderr, "cannot open the target\n");
    return 1;
  }
  const ProcessRecord target{static_cast<int32_t>(pid), "bench_target.exe", *start};
  Win32GameMemory memory;
  CandidateList many, few;
  {
    const ScopedGameHandle game(memory, target);
    const std::vector<AddressRange> pieces = bench::committedPieces(game);
    many = bench::spreadOver(pieces, 200000);
    few = bench::spreadOver(pieces, 10000);
  }

  constexpr size_t kBuildCount = std::size(kBuilds);
  struct Figures {
    Samples b, d10000, d200000;
    CandidateList found, kept10000, kept200000;
  };
  std::vector<Figures> figures(kBuildCount);
  auto stateWith = [&](const CandidateList& candidates) {
    TrainerState state;
    state.scanLength = kScanLength;
    state.gameProcess = target;
    state.candidates = candidates;
    state.candidateCount = static_cast<int32_t>(candidates.size());
    // One history per candidate, as the watch leaves them before a press.
    state.candidateHistory.assign(candidates.size(), CandidateHistory{});
    return state;
  };
  size_t order[kBuildCount];
  for (size_t k = 0; k < kBuildCount; ++k) order[k] = k;
  for (int r = 0; r < reps; ++r) {
    // Every order in turn, so that no build always runs first or after the same one.
    std::next_permutation(std::begin(order), std::end(order));
    for (const size_t at : order) {
      const Build& build = kBuilds[at];
      Figures& f = figures[at];
      TrainerState first = stateWith({});
      f.b.add(timeMs([&] { build.first(first, memory, kValue); }));
      f.found = std::move(first.candidates);
      TrainerState narrowFew = stateWith(few);
      f.d10000.add(timeMs([&] { build.narrow(narrowFew, memory, kValue); }));
      f.kept10000 = std::move(narrowFew.candidates);
      TrainerState narrowMany = stateWith(many);
      f.d200000.add(timeMs([&] { build.narrow(narrowMany, memory, kValue); }));
      f.kept200000 = std::move(narrowMany.candidates);
    }
  }

  bool same = true;
  for (const Figures& f : figures) {
    same &= f.found == figures[0].found && f.kept10000 == figures[0].kept10000 &&
            f.kept200000 == figures[0].kept200000;
  }
  std::printf("check %-60s %s\n", "every build found and kept the same candidates",
              same ? "ok" : "FAILED");
  std::printf("\nB        firstPass over the whole range\n"
              "D10000   narrowPass over 10,000 candidates spread over the committed pieces\n"
              "D200000  narrowPass over 200,000 such candidates\n"
              "X/X      the column's figure against that of the build as it is\n");
  std::printf("\nmedians of %d runs, ms, and each against the build as it is\n", reps);
  std::printf("%-20s %9s %9s %9s %7s %7s %7s\n", "build", "B", "D10000", "D200000", "B/B", "D/D",
              "D/D");
  const Figures& built = figures[0];
  for (size_t k = 0; k < kBuildCount; ++k) {
    const Figures& f = figures[k];
    std::printf("%-20s %9.3f %9.3f %9.3f %7.2f %7.2f %7.2f\n", kBuilds[k].name, f.b.median(),
                f.d10000.median(), f.d200000.median(), f.b.median() / built.b.median(),
                f.d10000.median() / built.d10000.median(),
                f.d200000.median() / built.d200000.median());
  }
  return same ? 0 : 3;
}
