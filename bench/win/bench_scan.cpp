// Times the tool's first pass and narrowing under Wine against the platform's
// own limits and against reading every address with a one-byte read.
//
//   bench_scan PID HOLED_PID UNSEEN_PID [REPS]
// The Windows process ids of three running bench_target processes: plain,
// started with "holes", and with "unseen-holes". Every figure is the median of
// REPS runs (default 15; the one-byte reads, C, at most 3: they are the
// slowest figure by far), and
// the runs of the compared figures are interleaved so that drift of the
// machine hits them alike.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "bench/win/bench_layout.h"
#include "bench/win/samples.h"
#include "bench/win/scanned_range.h"
#include "bench/win/timed_game_memory.h"
#include "engine/byte_match.h"
#include "engine/readable_memory.h"
#include "engine/scoped_game_handle.h"
#include "engine/scan.h"
#include "engine/watch.h"
#include "platform/game_memory_win32.h"
#include "platform/process_times.h"
#include "platform/win_handle.h"

namespace {

using bench::committedPieces;
using bench::kEnd;
using bench::kFirst;
using bench::firstPassFinds;
using bench::kLowestFound;
using bench::kValue;
using bench::sizeOf;
using bench::spreadOver;

constexpr uint32_t kPage = kPageSize;
constexpr uint32_t kSampleSize = 0x10000;  // addresses read one byte at a time

std::optional<ProcessRecord> recordOf(DWORD pid) {
  WinHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  const std::optional<uint64_t> start = processStartTime(process.get());
  if (!start) return std::nullopt;
  return ProcessRecord{static_cast<int32_t>(pid), "bench_target.exe", *start};
}

// The committed pieces of the target as committedPieces finds them, what a
// reader that knows the layout would read, and how many VirtualQueryEx calls
// the walk took.
std::vector<AddressRange> committedPiecesCounted(GameMemory& memory, const ProcessRecord& target,
                                                 int& queries) {
  TimedGameMemory counted(memory);
  const ScopedGameHandle game(counted, target);
  std::vector<AddressRange> pieces = committedPieces(game);
  queries = counted.queries.calls;
  return pieces;
}

bool readAll(const ScopedGameHandle& game, AddressRange range, uint8_t* out) {
  return game.memory().readBlock(game.handle(), range.begin, out, sizeOf(range)) == sizeOf(range);
}

CandidateList matchesIn(const std::vector<uint8_t>& bytes, uint32_t base, AddressRange within) {
  CandidateList found;
  for (uint32_t a = within.begin; a < within.end; ++a) {
    if (firstPassFinds(bytes[a - base])) found.push_back(static_cast<int32_t>(a));
  }
  return found;
}

size_t countIn(const CandidateList& list, AddressRange range) {
  return static_cast<size_t>(std::count_if(list.begin(), list.end(), [&](int32_t a) {
    return static_cast<uint32_t>(a) >= range.begin && static_cast<uint32_t>(a) < range.end;
  }));
}

// The pages that hold the candidates, consecutive pages joined.
std::vector<AddressRange> pagesHolding(const CandidateList& list) {
  std::vector<AddressRange> runs;
  for (const int32_t candidate : list) {
    const uint32_t page = static_cast<uint32_t>(candidate) & ~(kPage - 1);
    if (!runs.empty() && page < runs.back().end) continue;
    if (!runs.empty() && page == runs.back().end) {
      runs.back().end = page + kPage;
    } else {
      runs.push_back({page, page + kPage});
    }
  }
  return runs;
}

void printRow(const char* key, const char* what, const Samples& s) {
  std::printf("%-5s %-62s %10.3f %10.3f %10.3f %4zu\n", key, what, s.median(), s.min(), s.max(),
              s.count());
}

void printRatio(const char* key, const char* what, double ratio) {
  std::printf("%-9s %-62s %12.2f\n", key, what, ratio);
}

// Every key the lines below use, once, so that they read without
// bench/README.md. Each line starts with "key": tools/bench-wine.sh finds a
// figure by the key that starts its row.
void printLegend() {
  const char* const keys[][2] = {
      {"A", "one read of the whole range"},
      {"B", "firstPass, the tool's first pass over the range"},
      {"F", "one read per committed piece, the pieces known beforehand"},
      {"Fn", "F's reads into memory new to the run"},
      {"Q", "the VirtualQueryEx walk that finds the pieces"},
      {"O", "opening and closing the game, creation-time check included"},
      {"M", "the compare loop (appendMatches) over the committed bytes"},
      {"Mc", "memchr over the same bytes"},
      {"C64", "one-byte reads of a sample at the start of the range"},
      {"C", "one-byte reads of every address, extrapolated from C64"},
      {"D<n>", "narrowPass over n candidates spread over the pieces; D: either"},
      {"P<n>", "one read per run of the pages that hold D<n>'s candidates"},
      {"E", "firstPass on the target whose unreadable stretches are reported no-access"},
      {"Eu", "firstPass on the target whose same stretches are reported readable"},
      {"ED", "narrowPass over 10000 candidates on E's target"},
      {"W<n>", "one tick of the watch (onWatchTick) over n candidates, their history read before"},
      {"Ef", "one read that fails (where, in its line)"},
      {"R", "one read that succeeds (its length, in its line)"},
      {"trace-X", "X again, each call to the game timed: open+close, queries, reads, the rest"},
      {"X/Y", "the median of X against the median of Y"},
  };
  std::printf("\n");
  for (const auto& key : keys) std::printf("key %-9s %s\n", key[0], key[1]);
}

bool check(bool ok, const char* what) {
  std::printf("check %-60s %s\n", what, ok ? "ok" : "FAILED");
  return ok;
}

// Where the time of a pass goes: reps runs through TimedGameMemory, each
// part's median. The parts' medians need not add up to the total's.
template <typename Pass>
void printBreakdown(const char* key, const TrainerState& start, GameMemory& memory, int reps,
                    Pass&& pass) {
  Samples total, openClose, queries, reads, rest;
  int queryCalls = 0, readCalls = 0, failedReads = 0;
  uint64_t readBytes = 0;
  for (int r = 0; r < reps; ++r) {
    TrainerState state = start;
    TimedGameMemory timed(memory);
    const double ms = timeMs([&] { pass(state, timed); });
    total.add(ms);
    openClose.add(timed.opens.ms + timed.closes.ms);
    queries.add(timed.queries.ms);
    reads.add(timed.blockReads.ms);
    rest.add(ms - timed.opens.ms - timed.closes.ms - timed.queries.ms - timed.blockReads.ms);
    queryCalls = timed.queries.calls;
    readCalls = timed.blockReads.calls;
    readBytes = timed.blockReads.bytes;
    failedReads = timed.failedBlockReads;
  }
  std::printf("%-15s %.3f ms: open+close %.3f, %d VirtualQueryEx %.3f, %d reads of %llu bytes "
              "(%d failed) %.3f, the rest %.3f\n",
              key, total.median(), openClose.median(), queryCalls, queries.median(), readCalls,
              static_cast<unsigned long long>(readBytes), failedReads, reads.median(),
              rest.median());
}

TrainerState stateFor(const ProcessRecord& record) {
  TrainerState state;
  state.scanLength = kScanLength;
  state.gameProcess = record;
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_scan PID HOLED_PID UNSEEN_PID [REPS]\n");
    return 2;
  }
  const int reps = argc > 4 ? std::max(1, std::atoi(argv[4])) : 15;
  const int byteReps = std::max(1, std::min(reps, 3));
  const std::optional<ProcessRecord> target = recordOf(std::strtoul(argv[1], nullptr, 10));
  const std::optional<ProcessRecord> holed = recordOf(std::strtoul(argv[2], nullptr, 10));
  const std::optional<ProcessRecord> unseen = recordOf(std::strtoul(argv[3], nullptr, 10));
  if (!target || !holed || !unseen) {
    std::fprintf(stderr, "cannot open the targets\n");
    return 1;
  }
  Win32GameMemory memory;
  ScopedGameHandle game(memory, *target);
  if (!game.isOpen()) {
    std::fprintf(stderr, "cannot open the target\n");
    return 1;
  }
  bool allOk = true;

  int queries = 0;
  const std::vector<AddressRange> spans = committedPiecesCounted(memory, *target, queries);
  uint64_t committedBytes = 0;
  for (const AddressRange& s : spans) {
    committedBytes += sizeOf(s);
    std::printf("region %08X %08X\n", s.begin, s.end);
  }
  std::printf("committed %zu pieces, %llu bytes, %d VirtualQueryEx calls\n", spans.size(),
              static_cast<unsigned long long>(committedBytes), queries);

  // B, F, Q and O, interleaved.
  std::vector<uint8_t> whole(kScanLength);
  Samples a, b, f, fn, q, o;
  CandidateList firstPassResult;
  bool wholeRead = true, piecesRead = true, samePieces = true;
  // Each repetition runs the steps in the next of their orders, so that drift
  // of the machine and what one step leaves behind hit every figure alike (a
  // rotation would always put the same step before each).
  const std::function<void()> steps[] = {
      [&] {
        TrainerState state = stateFor(*target);
        b.add(timeMs([&] { firstPass(state, memory, kValue); }));
        firstPassResult = std::move(state.candidates);
      },
      [&] {
        f.add(timeMs([&] {
          for (const AddressRange& s : spans) {
            piecesRead = readAll(game, s, whole.data() + (s.begin - kFirst)) && piecesRead;
          }
        }));
      },
      [&] {
        std::vector<AddressRange> found;
        q.add(timeMs([&] { found = committedPieces(game); }));
        samePieces = samePieces && found.size() == spans.size() &&
                     std::equal(found.begin(), found.end(), spans.begin(),
                                [](AddressRange x, AddressRange y) {
                       return x.begin == y.begin && x.end == y.end;
                     });
      },
      [&] { o.add(timeMs([&] { memory.closeGame(memory.openGame(*target)); })); },
      // F into memory new to the run, as a pass's own buffer is: the pages
      // the reads fill for the first time are part of what a read costs.
      [&] {
        fn.add(timeMs([&] {
          const std::unique_ptr<uint8_t[]> fresh =
              std::make_unique_for_overwrite<uint8_t[]>(committedBytes);
          size_t at = 0;
          for (const AddressRange& s : spans) {
            piecesRead = readAll(game, s, fresh.get() + at) && piecesRead;
            at += sizeOf(s);
          }
        }));
      },
  };
  int order[] = {0, 1, 2, 3, 4};
  static_assert(std::size(order) == std::size(steps));
  for (int r = 0; r < reps; ++r) {
    for (const int step : order) steps[step]();
    std::next_permutation(std::begin(order), std::end(order));
  }
  // The whole-range read runs on its own: interleaved with the others it
  // made them slower for longer than one step (B among them), which no
  // rotation evens out.
  for (int r = 0; r < reps; ++r) {
    a.add(timeMs([&] { wholeRead = readAll(game, {kFirst, kEnd}, whole.data()) && wholeRead; }));
  }
  allOk &= check(wholeRead, "A read the whole range in one call");
  allOk &= check(piecesRead, "F read every committed piece whole");
  allOk &= check(samePieces, "Q found the same pieces every time");
  const CandidateList expected = matchesIn(whole, kFirst, {kFirst, kEnd});
  allOk &= check(firstPassResult == expected, "B found exactly the matches of the whole-range read");

  // M: the compare loop alone over the committed bytes, and memchr over them.
  Samples m, mc;
  size_t memchrMatches = 0;
  for (int r = 0; r < reps; ++r) {
    CandidateList found;
    m.add(timeMs([&] {
      for (const AddressRange& s : spans) {
        appendMatches(whole.data() + (s.begin - kFirst), sizeOf(s), kLowestFound, kValue, s.begin,
                      found);
      }
    }));
    size_t hits = 0;
    mc.add(timeMs([&] {
      for (const AddressRange& s : spans) {
        const uint8_t* at = whole.data() + (s.begin - kFirst);
        const uint8_t* end = at + sizeOf(s);
        while ((at = static_cast<const uint8_t*>(std::memchr(at, kValue, end - at))) != nullptr) {
          ++hits;
          ++at;
        }
      }
    }));
    memchrMatches = hits;
  }
  // memchr looks for kValue alone: the floor of a search for one value.
  const size_t expectedOfValue = static_cast<size_t>(std::count_if(
      expected.begin(), expected.end(),
      [&](int32_t a) { return whole[static_cast<uint32_t>(a) - kFirst] == kValue; }));
  allOk &= check(memchrMatches == expectedOfValue, "memchr found as many bytes of the value");

  // C: one-byte reads of a sample at the start of the range.
  const AddressRange sample{kFirst, kFirst + kSampleSize};
  Samples c;
  size_t sampleMatches = 0;
  for (int r = 0; r < byteReps; ++r) {
    size_t found = 0;
    c.add(timeMs([&] {
      for (uint32_t address = sample.begin; address < sample.end; ++address) {
        const std::optional<uint8_t> byte = memory.readByte(game.handle(), static_cast<int32_t>(address));
        if (byte && firstPassFinds(*byte)) ++found;
      }
    }));
    sampleMatches = found;
  }
  allOk &= check(sampleMatches == countIn(firstPassResult, sample),
                 "C found in its sample what B found there");
  const double perAddress = double(kScanLength) / double(kSampleSize);

  // D: narrowing candidates spread over the committed pieces.
  struct Narrowing {
    size_t count;
    Samples pass, pages;
    CandidateList start;
    size_t pageCount = 0, readCount = 0, survivors = 0;
  };
  std::vector<Narrowing> narrowings;
  for (const size_t count : {size_t{10000}, size_t{200000}}) {
    Narrowing d{count, {}, {}, {}};
    bool pagesRead = true;
    TrainerState start = stateFor(*target);
    start.candidates = spreadOver(spans, count);
    start.candidateCount = static_cast<int32_t>(start.candidates.size());
    // One history per candidate, as the watch leaves them before the press.
    start.candidateHistory.assign(start.candidates.size(), CandidateHistory{});
    d.count = start.candidates.size();
    const std::vector<AddressRange> runs = pagesHolding(start.candidates);
    d.readCount = runs.size();
    for (const AddressRange& run : runs) d.pageCount += sizeOf(run) / kPage;
    std::vector<uint8_t> buffer(kScanLength + kPage);
    CandidateList survivors;
    auto narrow = [&] {
      TrainerState state = start;
      d.pass.add(timeMs([&] { narrowPass(state, memory, kValue); }));
      survivors = std::move(state.candidates);
    };
    auto readPages = [&] {
      d.pages.add(timeMs([&] {
        for (const AddressRange& run : runs) {
          pagesRead = readAll(game, run, buffer.data() + (run.begin - kScanBase)) && pagesRead;
        }
      }));
    };
    for (int r = 0; r < reps; ++r) {
      if (r % 2 == 0) {
        narrow();
        readPages();
      } else {
        readPages();
        narrow();
      }
    }
    CandidateList wanted;
    for (const int32_t candidate : start.candidates) {
      if (whole[static_cast<uint32_t>(candidate) - kFirst] == kValue) wanted.push_back(candidate);
    }
    d.survivors = survivors.size();
    d.start = start.candidates;
    allOk &= check(survivors == wanted, "D kept exactly the candidates that still hold the value");
    allOk &= check(pagesRead, "P read every page that holds a candidate");
    narrowings.push_back(std::move(d));
  }

  // W: one tick of the watch over the first pass's candidates, and over one
  // in fifty of them, as many as a second press may leave. The target's
  // bytes do not change, so every tick keeps them all; the start has been
  // watched once already, as every tick after the first finds it.
  CandidateList someFound;
  for (size_t i = 0; i < firstPassResult.size(); i += 50) someFound.push_back(firstPassResult[i]);
  struct Watched {
    TrainerState start;
    Samples tick;
  };
  std::vector<Watched> watched;
  for (const CandidateList& list : {firstPassResult, someFound}) {
    Watched w{stateFor(*target), {}};
    w.start.gameFound = 1;
    w.start.candidates = list;
    w.start.candidateCount = static_cast<int32_t>(list.size());
    onWatchTick(w.start, memory);
    bool keptAll = w.start.candidates == list;
    for (int r = 0; r < reps; ++r) {
      TrainerState state = w.start;
      w.tick.add(timeMs([&] { onWatchTick(state, memory); }));
      keptAll = keptAll && state.candidates == list;
    }
    allOk &= check(keptAll, "W kept every candidate of the unchanged target");
    watched.push_back(std::move(w));
  }

  // E and Eu: the first pass over the targets whose pieces have unreadable
  // stretches, reported no-access (E) or as readable as the rest (Eu).
  struct Holed {
    const char* key;
    const ProcessRecord& record;
    ScopedGameHandle game;
    Samples pass;
    CandidateList result, truth;
    CandidateList truthOfValue;  // of truth, the bytes of kValue: what a narrowing keeps
    size_t unreadablePages = 0;
  };
  Holed holedRuns[] = {{"E", *holed, {memory, *holed}, {}, {}, {}},
                       {"Eu", *unseen, {memory, *unseen}, {}, {}, {}}};
  for (Holed& h : holedRuns) {
    for (int r = 0; r < reps; ++r) {
      TrainerState state = stateFor(h.record);
      h.pass.add(timeMs([&] { firstPass(state, memory, kValue); }));
      h.result = std::move(state.candidates);
    }
    // The outcome a one-byte read gives, page by page: a page reads whole or not at all.
    std::vector<uint8_t> page(kPage);
    for (uint32_t p = kScanBase; p < kEnd; p += kPage) {
      if (!readAll(h.game, {p, p + kPage}, page.data())) {
        ++h.unreadablePages;
        continue;
      }
      for (uint32_t a = std::max(p, kFirst); a < std::min(p + kPage, kEnd); ++a) {
        if (firstPassFinds(page[a - p])) h.truth.push_back(static_cast<int32_t>(a));
        if (page[a - p] == kValue) h.truthOfValue.push_back(static_cast<int32_t>(a));
      }
    }
    bool edgesOk = true;
    uint32_t holeBytes = 0;
    for (const bench::Span& hole : bench::kHoles) {
      holeBytes += hole.size;
      const auto readable = [&](uint32_t a) {
        return memory.readByte(h.game.handle(), static_cast<int32_t>(a)).has_value();
      };
      edgesOk &= readable(hole.base - 1) && !readable(hole.base) &&
                 !readable(hole.base + hole.size - 1) && readable(hole.base + hole.size);
    }
    char what[96];
    std::snprintf(what, sizeof what, "%s's holes are exactly its unreadable pages", h.key);
    allOk &= check(h.unreadablePages == holeBytes / kPage, what);
    std::snprintf(what, sizeof what, "%s's holes fail one-byte reads, their neighbours do not", h.key);
    allOk &= check(edgesOk, what);
    std::snprintf(what, sizeof what, "%s found exactly what page-wise reads find", h.key);
    allOk &= check(h.result == h.truth, what);
  }
  const ScopedGameHandle& holedGame = holedRuns[0].game;
  const CandidateList& holedTruth = holedRuns[0].truthOfValue;
  const std::vector<AddressRange> holedSpans = committedPieces(holedGame);

  // ED: narrowing 10,000 candidates spread over the holed target's pieces.
  Samples ed;
  CandidateList holedNarrowed;
  const CandidateList holedStart = spreadOver(holedSpans, 10000);
  for (int r = 0; r < reps; ++r) {
    TrainerState state = stateFor(*holed);
    state.candidates = holedStart;
    state.candidateCount = static_cast<int32_t>(holedStart.size());
    ed.add(timeMs([&] { narrowPass(state, memory, kValue); }));
    holedNarrowed = std::move(state.candidates);
  }
  CandidateList holedNarrowTruth;
  std::set_intersection(holedStart.begin(), holedStart.end(), holedTruth.begin(), holedTruth.end(),
                        std::back_inserter(holedNarrowTruth));
  allOk &= check(holedNarrowed == holedNarrowTruth,
                 "ED kept exactly what page-wise reads of the holed target keep");

  // What one read costs: by its length, and when it fails, by where.
  struct SingleRead {
    const char* key;
    const char* what;
    const ScopedGameHandle& from;
    AddressRange range;
    Samples ms;
  };
  SingleRead singleReads[] = {
      {"Ef", "one read: 4 KiB, unreadable", holedGame, {0x02850000, 0x02851000}, {}},
      {"Ef", "one read: 64 KiB, unreadable", holedGame, {0x02A50000, 0x02A60000}, {}},
      {"Ef", "one read: 64 KiB, its first page unreadable", holedGame, {0x02850000, 0x02860000}, {}},
      {"Ef", "one read: 64 KiB, its last page unreadable", holedGame, {0x02841000, 0x02851000}, {}},
      {"Ef", "one read: 16 KiB, its last page unreadable", holedGame, {0x0284D000, 0x02851000}, {}},
      {"R", "one read: 4 KiB", game, {0x02860000, 0x02861000}, {}},
      {"R", "one read: 16 KiB", game, {0x02860000, 0x02864000}, {}},
      {"R", "one read: 64 KiB", game, {0x02840000, 0x02850000}, {}},
      {"R", "one read: 128 KiB", game, {0x02830000, 0x02850000}, {}},
      {"R", "one read: 196 KiB (a whole piece)", game, {0x02830000, 0x02861000}, {}},
      {"R", "one read: 328 KiB (a whole piece)", game, {0x02A40000, 0x02A92000}, {}},
  };
  {
    std::vector<uint8_t> buffer(0x60000);
    for (int r = 0; r < reps; ++r) {
      for (SingleRead& read : singleReads) {
        read.ms.add(timeMs([&] { readAll(read.from, read.range, buffer.data()); }));
      }
    }
  }

  std::printf("\nvalue scanned for: %u; %d repetitions (one-byte reads: %d)\n", kValue, reps,
              byteReps);
  printLegend();
  std::printf("%-5s %-62s %10s %10s %10s %4s\n", "key", "figure", "median ms", "min", "max", "runs");
  printRow("A", "one ReadProcessMemory of the whole range (8,192,000 bytes)", a);
  printRow("B", "firstPass (open, VirtualQueryEx walk, block reads, compare)", b);
  printRow("F", "one read per committed piece (pieces known beforehand)", f);
  printRow("Fn", "the same reads into memory new to the run", fn);
  printRow("Q", "VirtualQueryEx walk of the range alone", q);
  printRow("O", "OpenProcess + creation-time check + CloseHandle alone", o);
  printRow("M", "appendMatches alone over the committed bytes", m);
  printRow("Mc", "memchr (every match) over the same bytes", mc);
  printRow("C64", "one-byte reads of 65,536 addresses (measured)", c);
  std::printf("%-5s %-62s %10.1f %10.1f %10.1f %4zu\n", "C",
              "one-byte reads of 8,192,000 addresses (EXTRAPOLATED x125)", c.median() * perAddress,
              c.min() * perAddress, c.max() * perAddress, c.count());
  for (const Narrowing& d : narrowings) {
    char what[96];
    std::snprintf(what, sizeof what, "narrowPass, %zu candidates", d.count);
    char key[16];
    std::snprintf(key, sizeof key, "D%zu", d.count);
    printRow(key, what, d.pass);
    std::snprintf(what, sizeof what, "reading their %zu pages once (%zu reads)", d.pageCount,
                  d.readCount);
    std::snprintf(key, sizeof key, "P%zu", d.count);
    printRow(key, what, d.pages);
  }
  printRow("E", "firstPass, unreadable stretches reported no-access", holedRuns[0].pass);
  printRow("Eu", "firstPass, the same stretches reported readable", holedRuns[1].pass);
  printRow("ED", "narrowPass, 10000 candidates, target with unreadable stretches", ed);
  for (const Watched& w : watched) {
    char key[16];
    std::snprintf(key, sizeof key, "W%zu", w.start.candidates.size());
    char what[96];
    std::snprintf(what, sizeof what, "onWatchTick, %zu candidates", w.start.candidates.size());
    printRow(key, what, w.tick);
  }
  for (const SingleRead& read : singleReads) printRow(read.key, read.what, read.ms);

  std::printf("\ncandidates: B %zu (whole-range read %zu, C sample %zu of B's %zu there)\n",
              firstPassResult.size(), expected.size(), sampleMatches,
              countIn(firstPassResult, sample));
  for (const Holed& h : holedRuns) {
    std::printf("candidates: %s %zu (page-wise %zu, %zu unreadable pages)\n", h.key,
                h.result.size(), h.truth.size(), h.unreadablePages);
  }
  for (const Narrowing& d : narrowings) {
    std::printf("candidates: D %zu in, %zu survive\n", d.count, d.survivors);
  }

  std::printf("\neach pass traced, medians of %d runs:\n", reps);
  auto first = [](TrainerState& state, GameMemory& m) { firstPass(state, m, kValue); };
  printBreakdown("trace-B", stateFor(*target), memory, reps, first);
  for (const Narrowing& d : narrowings) {
    char key[24];
    std::snprintf(key, sizeof key, "trace-D%zu", d.count);
    TrainerState state = stateFor(*target);
    state.candidates = d.start;
    state.candidateCount = static_cast<int32_t>(d.start.size());
    state.candidateHistory.assign(d.start.size(), CandidateHistory{});
    printBreakdown(key, state, memory, reps,
                   [](TrainerState& s, GameMemory& m) { narrowPass(s, m, kValue); });
  }
  for (const Watched& w : watched) {
    char key[24];
    std::snprintf(key, sizeof key, "trace-W%zu", w.start.candidates.size());
    printBreakdown(key, w.start, memory, reps,
                   [](TrainerState& s, GameMemory& m) { onWatchTick(s, m); });
  }
  printBreakdown("trace-E", stateFor(*holed), memory, reps, first);
  printBreakdown("trace-Eu", stateFor(*unseen), memory, reps, first);

  std::printf("\n");
  printRatio("B/A", "first pass against one read of the whole range", b.median() / a.median());
  printRatio("B/F", "first pass against reading the committed pieces", b.median() / f.median());
  printRatio("B/(F+Q)", "first pass against the pieces plus finding them",
             b.median() / (f.median() + q.median()));
  printRatio("B/(Fn+Q)", "the same, the pieces read into memory new to the run",
             b.median() / (fn.median() + q.median()));
  printRatio("C/B", "one-byte reads (extrapolated) against the first pass",
             c.median() * perAddress / b.median());
  for (const Narrowing& d : narrowings) {
    char key[16];
    std::snprintf(key, sizeof key, "D/P%zu", d.count);
    printRatio(key, "narrowing against reading its pages once", d.pass.median() / d.pages.median());
  }
  printRatio("E/B", "first pass with holes against without", holedRuns[0].pass.median() / b.median());
  printRatio("Eu/B", "first pass with holes the walk cannot see against without",
             holedRuns[1].pass.median() / b.median());
  printRatio("ED/D10000", "narrowing with holes against without",
             ed.median() / narrowings.front().pass.median());
  for (const Watched& w : watched) {
    char key[24];
    std::snprintf(key, sizeof key, "W%zu/period", w.start.candidates.size());
    printRatio(key, "the watch's tick against its period (kWatchPeriodMs)",
               w.tick.median() / kWatchPeriodMs);
  }
  return allOk ? 0 : 3;
}
