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
//
// It prints "key value" lines (bench/key_lines.h), read by key: first what
// each key means, then the figures. A figure's key names its median in ms,
// KEY.min and KEY.max its fastest and slowest run; "check.NAME ok" says that
// a figure did the work it was meant to ("FAILED" and exit code 3 if not).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/key_lines.h"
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

void addFigure(KeyLines& lines, const std::string& key, const std::string& what,
               const Samples& s, double scale = 1) {
  lines.add(key, what + ", median ms", s.median() * scale, 3);
  lines.add(key + ".min", "the same, fastest run", s.min() * scale, 3);
  lines.add(key + ".max", "the same, slowest run", s.max() * scale, 3);
}

bool check(KeyLines& lines, const std::string& name, const std::string& what, bool ok) {
  lines.add("check." + name, what, ok ? "ok" : "FAILED");
  return ok;
}

// Where the time of a pass goes: reps runs through TimedGameMemory, each
// part's median. The parts' medians need not add up to the total's.
template <typename Pass>
void addTrace(KeyLines& lines, const std::string& of, const TrainerState& start,
              GameMemory& memory, int reps, Pass&& pass) {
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
  const std::string key = "trace-" + of;
  lines.add(key, of + " again, each call to the game timed: the whole pass, median ms",
            total.median(), 3);
  lines.add(key + ".open_close", "its open and close of the game, median ms", openClose.median(), 3);
  lines.add(key + ".queries", "its VirtualQueryEx calls", queryCalls);
  lines.add(key + ".queries_ms", "their time, median ms", queries.median(), 3);
  lines.add(key + ".reads", "its block reads", readCalls);
  lines.add(key + ".read_bytes", "the bytes they asked for", static_cast<double>(readBytes));
  lines.add(key + ".failed_reads", "the block reads that failed", failedReads);
  lines.add(key + ".reads_ms", "the block reads' time, median ms", reads.median(), 3);
  lines.add(key + ".rest_ms", "the rest (compare, allocations), median ms", rest.median(), 3);
}

TrainerState stateFor(const ProcessRecord& record) {
  TrainerState state;
  state.scanLength = kScanLength;
  state.gameProcess = record;
  return state;
}

// A state with these candidates after a first pass: it holds what that pass
// left (the layout it asked for, the buffer it read into), as a press after
// the first finds it.
TrainerState narrowingStateFor(const ProcessRecord& record, GameMemory& memory,
                               const CandidateList& candidates) {
  TrainerState scratch = stateFor(record);
  firstPass(scratch, memory, kValue);
  TrainerState state = stateFor(record);
  state.regionMap = std::move(scratch.regionMap);
  state.readBuffer = std::move(scratch.readBuffer);
  state.candidates = candidates;
  state.candidateCount = static_cast<int32_t>(candidates.size());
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
  KeyLines lines;
  lines.add("value", "the byte value every figure scans for", kValue);
  lines.add("reps", "runs of each figure", reps);
  lines.add("C64.reps", "runs of the one-byte reads, C64 and C", byteReps);

  int queries = 0;
  const std::vector<AddressRange> spans = committedPiecesCounted(memory, *target, queries);
  uint64_t committedBytes = 0;
  lines.add("pieces", "committed pieces of the range on the plain target", spans.size());
  for (size_t i = 0; i < spans.size(); ++i) {
    committedBytes += sizeOf(spans[i]);
    char range[32];
    std::snprintf(range, sizeof range, "%08X-%08X", spans[i].begin, spans[i].end);
    lines.add("piece" + std::to_string(i + 1), "that piece's addresses, BEGIN-END (end not in it), hex",
              range);
  }
  lines.add("committed_bytes", "the bytes of those pieces", static_cast<double>(committedBytes));
  lines.add("Q.calls", "the VirtualQueryEx calls of the walk that finds them", queries);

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
  allOk &= check(lines, "A", "A read the whole range in one call", wholeRead);
  allOk &= check(lines, "F", "F read every committed piece whole", piecesRead);
  allOk &= check(lines, "Q", "Q found the same pieces every time", samePieces);
  const CandidateList expected = matchesIn(whole, kFirst, {kFirst, kEnd});
  allOk &= check(lines, "B", "B found exactly the matches of the whole-range read",
                 firstPassResult == expected);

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
  allOk &= check(lines, "Mc", "memchr found as many bytes of the value",
                 memchrMatches == expectedOfValue);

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
  allOk &= check(lines, "C64", "C found in its sample what B found there",
                 sampleMatches == countIn(firstPassResult, sample));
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
    TrainerState start = narrowingStateFor(*target, memory, spreadOver(spans, count));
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
    const std::string n = std::to_string(d.count);
    allOk &= check(lines, "D" + n, "D" + n + " kept exactly the candidates that still hold the value",
                   survivors == wanted);
    allOk &= check(lines, "P" + n, "P" + n + " read every page that holds a candidate", pagesRead);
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
    const std::string key = "W" + std::to_string(list.size());
    allOk &= check(lines, key, key + " kept every candidate of the unchanged target", keptAll);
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
    const std::string key = h.key;
    allOk &= check(lines, key + ".holes", key + "'s holes are exactly its unreadable pages",
                   h.unreadablePages == holeBytes / kPage);
    allOk &= check(lines, key + ".edges",
                   key + "'s holes fail one-byte reads, their neighbours do not", edgesOk);
    allOk &= check(lines, key, key + " found exactly what page-wise reads find",
                   h.result == h.truth);
  }
  const ScopedGameHandle& holedGame = holedRuns[0].game;
  const CandidateList& holedTruth = holedRuns[0].truthOfValue;
  const std::vector<AddressRange> holedSpans = committedPieces(holedGame);

  // ED: narrowing 10,000 candidates spread over the holed target's pieces.
  Samples ed;
  CandidateList holedNarrowed;
  const CandidateList holedStart = spreadOver(holedSpans, 10000);
  for (int r = 0; r < reps; ++r) {
    TrainerState state = narrowingStateFor(*holed, memory, holedStart);
    ed.add(timeMs([&] { narrowPass(state, memory, kValue); }));
    holedNarrowed = std::move(state.candidates);
  }
  CandidateList holedNarrowTruth;
  std::set_intersection(holedStart.begin(), holedStart.end(), holedTruth.begin(), holedTruth.end(),
                        std::back_inserter(holedNarrowTruth));
  allOk &= check(lines, "ED", "ED kept exactly what page-wise reads of the holed target keep",
                 holedNarrowed == holedNarrowTruth);

  // What one read costs: by its length, and when it fails, by where.
  struct SingleRead {
    const char* key;
    const char* what;
    const ScopedGameHandle& from;
    AddressRange range;
    Samples ms;
  };
  SingleRead singleReads[] = {
      {"Ef.4k", "one read that fails: 4 KiB, unreadable", holedGame, {0x02850000, 0x02851000}, {}},
      {"Ef.64k", "one read that fails: 64 KiB, unreadable", holedGame, {0x02A50000, 0x02A60000}, {}},
      {"Ef.64k_first", "one read that fails: 64 KiB, its first page unreadable", holedGame,
       {0x02850000, 0x02860000}, {}},
      {"Ef.64k_last", "one read that fails: 64 KiB, its last page unreadable", holedGame,
       {0x02841000, 0x02851000}, {}},
      {"Ef.16k_last", "one read that fails: 16 KiB, its last page unreadable", holedGame,
       {0x0284D000, 0x02851000}, {}},
      {"R.4k", "one read that succeeds: 4 KiB", game, {0x02860000, 0x02861000}, {}},
      {"R.16k", "one read that succeeds: 16 KiB", game, {0x02860000, 0x02864000}, {}},
      {"R.64k", "one read that succeeds: 64 KiB", game, {0x02840000, 0x02850000}, {}},
      {"R.128k", "one read that succeeds: 128 KiB", game, {0x02830000, 0x02850000}, {}},
      {"R.196k", "one read that succeeds: 196 KiB (a whole piece)", game, {0x02830000, 0x02861000},
       {}},
      {"R.328k", "one read that succeeds: 328 KiB (a whole piece)", game, {0x02A40000, 0x02A92000},
       {}},
  };
  {
    std::vector<uint8_t> buffer(0x60000);
    for (int r = 0; r < reps; ++r) {
      for (SingleRead& read : singleReads) {
        read.ms.add(timeMs([&] { readAll(read.from, read.range, buffer.data()); }));
      }
    }
  }

  addFigure(lines, "A", "one ReadProcessMemory of the whole range (8,192,000 bytes)", a);
  addFigure(lines, "B", "firstPass (open, VirtualQueryEx walk, block reads, compare)", b);
  addFigure(lines, "F", "one read per committed piece (pieces known beforehand)", f);
  addFigure(lines, "Fn", "the same reads into memory new to the run", fn);
  addFigure(lines, "Q", "VirtualQueryEx walk of the range alone", q);
  addFigure(lines, "O", "OpenProcess + creation-time check + CloseHandle alone", o);
  addFigure(lines, "M", "appendMatches alone over the committed bytes", m);
  addFigure(lines, "Mc", "memchr (every match) over the same bytes", mc);
  addFigure(lines, "C64", "one-byte reads of 65,536 addresses (measured)", c);
  addFigure(lines, "C", "one-byte reads of 8,192,000 addresses (EXTRAPOLATED x125 from C64)", c,
            perAddress);
  for (const Narrowing& d : narrowings) {
    const std::string n = std::to_string(d.count);
    addFigure(lines, "D" + n, "narrowPass, " + n + " candidates", d.pass);
    addFigure(lines, "P" + n,
              "reading their " + std::to_string(d.pageCount) + " pages once (" +
                  std::to_string(d.readCount) + " reads)",
              d.pages);
  }
  addFigure(lines, "E", "firstPass, unreadable stretches reported no-access", holedRuns[0].pass);
  addFigure(lines, "Eu", "firstPass, the same stretches reported readable", holedRuns[1].pass);
  addFigure(lines, "ED", "narrowPass, 10000 candidates, target with unreadable stretches", ed);
  for (const Watched& w : watched) {
    const std::string n = std::to_string(w.start.candidates.size());
    addFigure(lines, "W" + n, "onWatchTick, " + n + " candidates, their history read before",
              w.tick);
  }
  for (const SingleRead& read : singleReads) addFigure(lines, read.key, read.what, read.ms);

  lines.add("B.candidates", "the matches B found", firstPassResult.size());
  lines.add("A.candidates", "the matches in the whole-range read", expected.size());
  lines.add("C64.candidates", "the matches C64 found in its sample", sampleMatches);
  lines.add("C64.candidates_of_B", "B's matches in that sample", countIn(firstPassResult, sample));
  for (const Holed& h : holedRuns) {
    const std::string key = h.key;
    lines.add(key + ".candidates", "the matches " + key + " found", h.result.size());
    lines.add(key + ".page_wise_candidates", "the matches page-wise reads find on its target",
              h.truth.size());
    lines.add(key + ".unreadable_pages", "its target's unreadable pages", h.unreadablePages);
  }
  for (const Narrowing& d : narrowings) {
    const std::string key = "D" + std::to_string(d.count);
    lines.add(key + ".survivors", "the candidates " + key + " kept", d.survivors);
  }

  auto first = [](TrainerState& state, GameMemory& m) { firstPass(state, m, kValue); };
  addTrace(lines, "B", stateFor(*target), memory, reps, first);
  for (const Narrowing& d : narrowings) {
    TrainerState state = narrowingStateFor(*target, memory, d.start);
    state.candidateHistory.assign(d.start.size(), CandidateHistory{});
    addTrace(lines, "D" + std::to_string(d.count), state, memory, reps,
             [](TrainerState& s, GameMemory& m) { narrowPass(s, m, kValue); });
  }
  for (const Watched& w : watched) {
    addTrace(lines, "W" + std::to_string(w.start.candidates.size()), w.start, memory, reps,
             [](TrainerState& s, GameMemory& m) { onWatchTick(s, m); });
  }
  addTrace(lines, "E", stateFor(*holed), memory, reps, first);
  addTrace(lines, "Eu", stateFor(*unseen), memory, reps, first);

  // Ratios: the median of one figure against that of another.
  lines.add("B/A", "first pass against one read of the whole range", b.median() / a.median(), 2);
  lines.add("B/F", "first pass against reading the committed pieces", b.median() / f.median(), 2);
  lines.add("B/(F+Q)", "first pass against the pieces plus finding them",
            b.median() / (f.median() + q.median()), 2);
  lines.add("B/(Fn+Q)", "the same, the pieces read into memory new to the run",
            b.median() / (fn.median() + q.median()), 2);
  lines.add("C/B", "one-byte reads (extrapolated) against the first pass",
            c.median() * perAddress / b.median(), 2);
  for (const Narrowing& d : narrowings) {
    lines.add("D/P" + std::to_string(d.count), "narrowing against reading its pages once",
              d.pass.median() / d.pages.median(), 2);
  }
  lines.add("E/B", "first pass with holes against without", holedRuns[0].pass.median() / b.median(),
            2);
  lines.add("Eu/B", "first pass with holes the walk cannot see against without",
            holedRuns[1].pass.median() / b.median(), 2);
  lines.add("ED/D10000", "narrowing with holes against without",
            ed.median() / narrowings.front().pass.median(), 2);
  for (const Watched& w : watched) {
    lines.add("W" + std::to_string(w.start.candidates.size()) + "/period",
              "the watch's tick against its period (kWatchPeriodMs)",
              w.tick.median() / kWatchPeriodMs, 2);
  }
  lines.print();
  return allOk ? 0 : 3;
}
