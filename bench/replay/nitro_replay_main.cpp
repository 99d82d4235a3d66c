// Replays the search for the nitro byte over a capture of a real game's
// memory (tools/capture-game.sh), through the engine's own handlers, for
// thousands of scripted searches in each scenario, and prints what they show
// (figures.h). Every search follows from its seed: the same arguments give
// the same figures.
//
//   nitro_replay CAPTURE [--searches N] [--seed S] [--threads T]
//                [--lead SECONDS] [--scenario NAME] [--plans DIR K [OUTCOME]]
//     --lead       the tool has had the game this long before each race
//                  starts (default 0: the first press comes 0.2-2 s after
//                  the game was found)
//     --scenario   one scenario only (default: all of them)
//     --plans      also writes the first K searches of each scenario run
//                  (of those whose outcome is OUTCOME: right, wrong or
//                  never) as plan files into DIR, for the replay under Wine
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/capture/capture_file.h"
#include "bench/key_lines.h"
#include "bench/replay/figures.h"
#include "bench/replay/frame_cursor.h"
#include "bench/replay/plan_file.h"
#include "bench/replay/race_script.h"
#include "bench/replay/search_run.h"

namespace {

struct Scenario {
  const char* name;
  replay::ScriptOptions options;
  const char* meaning;
};

const Scenario kScenarios[] = {
    {"right", {0.0, false}, "every report right"},
    {"late_quarter", {0.25, false}, "one late report in a quarter of the searches"},
    {"late_all", {1.0, false}, "one late report in every search"},
    {"copy", {0.0, true}, "a copy of the nitro, every report right"},
    {"copy_late_quarter", {0.25, true}, "a copy of the nitro, one late report in a quarter of the searches"},
};

std::vector<replay::SearchResult> runAll(const replay::Frames& frames, const replay::ScriptOptions& options,
                                         uint64_t seed, int searches, int threads) {
  std::vector<replay::SearchResult> results(static_cast<size_t>(searches));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      replay::FrameCursor cursor(frames);
      for (int i = t; i < searches; i += threads) {
        // The same seeds in every scenario, so that they differ only in it.
        const replay::Search search = replay::makeSearch(seed + static_cast<uint64_t>(i), options,
                                                         frames.windowSize(), frames.lastTimeUs());
        results[static_cast<size_t>(i)] = replay::runSearch(frames, cursor, search);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return results;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nitro_replay CAPTURE [--searches N] [--seed S] [--threads T] "
                         "[--lead SECONDS] [--scenario NAME] [--plans DIR K]\n");
    return 2;
  }
  int searches = 2000, threads = 4, plans = 0;
  uint64_t seed = 21;
  double leadSeconds = 0;
  std::string only, planDir, planOutcome;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--searches" && hasValue) {
      searches = std::atoi(argv[++i]);
    } else if (arg == "--seed" && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--threads" && hasValue) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--lead" && hasValue) {
      leadSeconds = std::atof(argv[++i]);
    } else if (arg == "--scenario" && hasValue) {
      only = argv[++i];
    } else if (arg == "--plans" && i + 2 < argc) {
      planDir = argv[++i];
      plans = std::atoi(argv[++i]);
      if (i + 1 < argc && argv[i + 1][0] != '-') planOutcome = argv[++i];
    } else {
      std::fprintf(stderr, "nitro_replay: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }

  capture::Capture capture;
  std::string why;
  if (!capture::readCapture(argv[1], capture, why)) {
    std::fprintf(stderr, "nitro_replay: %s\n", why.c_str());
    return 1;
  }
  const replay::Frames frames(capture);

  KeyLines lines;
  lines.add("capture_frames", "frames in the capture", frames.count());
  lines.add("capture_seconds", "seconds the capture covers", frames.lastTimeUs() / 1e6, 1);
  lines.add("seed", "first search's seed; search i has seed + i in every scenario", std::to_string(seed));
  lines.add("lead_s", "seconds the tool had the game before each race started", leadSeconds, 1);
  bool ran = false;
  for (const Scenario& scenario : kScenarios) {
    if (!only.empty() && only != scenario.name) continue;
    ran = true;
    lines.add(std::string(scenario.name) + ".scenario", "what the scenario's searches have in common", scenario.meaning);
    replay::ScriptOptions options = scenario.options;
    options.leadMs = static_cast<int64_t>(leadSeconds * 1000);
    const std::vector<replay::SearchResult> results = runAll(frames, options, seed, searches, threads);
    replay::addFigures(lines, scenario.name, results);
    int written = 0;
    for (size_t i = 0; i < results.size() && written < plans; ++i) {
      if (!planOutcome.empty() && planOutcome != replay::outcomeName(results[i].outcome)) continue;
      const replay::Search search = replay::makeSearch(seed + i, options, frames.windowSize(),
                                                       frames.lastTimeUs());
      const std::string path = planDir + "/" + scenario.name + "-" + std::to_string(written++) + ".plan";
      if (!replay::writePlan(path, scenario.name, search, results[i])) {
        std::fprintf(stderr, "nitro_replay: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  if (!ran) {
    std::fprintf(stderr, "nitro_replay: no scenario named %s\n", only.c_str());
    return 2;
  }
  lines.print();
  return 0;
}
