// Holds the scan's two clever parts against their plain forms, each part
// timed alone on what it works on under Wine: the compare loop over the
// bytes of the stand-in's committed pieces, the search over the candidates
// of a narrowing. The plain forms live here only; the engine knows none.
//
//   bench_forms PID [REPS]
// PID is the Windows process id of a running bench_target. Each part and its
// plain form run interleaved, REPS times each (default 31). It prints "key
// value" lines (bench/key_lines.h): first what each key means, then the
// medians in ms, the ratios and the checks ("check.NAME ok", or "FAILED" and
// exit code 3).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/key_lines.h"
#include "bench/win/samples.h"
#include "bench/win/scanned_range.h"
#include "engine/byte_match.h"
#include "engine/readable_memory.h"
#include "engine/scan.h"
#include "engine/scan_search.h"
#include "engine/scoped_game_handle.h"
#include "platform/game_memory_win32.h"
#include "platform/process_times.h"
#include "platform/win_handle.h"

namespace {

using bench::kLowestFound;
using bench::kValue;
using bench::sizeOf;

// The compare loop's plain form: one byte at a time.
void plainAppendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                        uint32_t firstAddress, CandidateList& out) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] >= lowest && bytes[i] <= highest) {
      out.push_back(static_cast<int32_t>(firstAddress + i));
    }
  }
}

// The search's plain form: one candidate at a time.
size_t linearFirstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
  while (from < candidates.size() && static_cast<uint32_t>(candidates[from]) < address) ++from;
  return from;
}

// The committed pieces' bytes, one after the other, as the first pass reads them.
struct ReadPieces {
  std::vector<AddressRange> pieces;
  std::vector<uint8_t> bytes;
};

std::optional<ReadPieces> readPieces(const ScopedGameHandle& game) {
  ReadPieces read{bench::committedPieces(game), {}};
  size_t total = 0;
  for (const AddressRange& piece : read.pieces) total += sizeOf(piece);
  read.bytes.resize(total);
  size_t at = 0;
  for (const AddressRange& piece : read.pieces) {
    const size_t size = sizeOf(piece);
    if (game.memory().readBlock(game.handle(), piece.begin, read.bytes.data() + at, size) != size) {
      return std::nullopt;
    }
    at += size;
  }
  return read;
}

template <class Compare>
CandidateList matchesOf(const ReadPieces& read, Compare compare) {
  CandidateList found;
  size_t at = 0;
  for (const AddressRange& piece : read.pieces) {
    compare(read.bytes.data() + at, sizeOf(piece), kLowestFound, kValue, piece.begin, found);
    at += sizeOf(piece);
  }
  return found;
}

// The lookups a narrowing makes in its candidates, page by page: the
// candidates a page's read holds (from, to), and the next page that holds
// one. The narrowing reads up to 32 pages at once and so asks for fewer
// bounds than this; the walk to the next page is the same. Returns the
// candidates the pages held, which must be all of them.
template <class Search>
size_t lookUpPages(const CandidateList& candidates, Search search) {
  size_t held = 0;
  for (size_t i = 0; i < candidates.size();) {
    const uint32_t page = pageStart(static_cast<uint32_t>(candidates[i]));
    const size_t from = search(candidates, i, page);
    const size_t to = search(candidates, from, page + kPageSize);
    held += to - from;
    i = search(candidates, i + 1, page + kPageSize);
  }
  return held;
}

// Runs a and b reps times, in turns, so that drift of the machine hits both alike.
template <class A, class B>
void interleaved(int reps, Samples& aTimes, A a, Samples& bTimes, B b) {
  for (int r = 0; r < reps; ++r) {
    if (r % 2 == 0) {
      aTimes.add(timeMs(a));
      bTimes.add(timeMs(b));
    } else {
      bTimes.add(timeMs(b));
      aTimes.add(timeMs(a));
    }
  }
}

bool check(KeyLines& lines, const std::string& name, const std::string& what, bool ok) {
  lines.add("check." + name, what, ok ? "ok" : "FAILED");
  return ok;
}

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
  const ScopedGameHandle game(memory, target);
  const std::optional<ReadPieces> read = game.isOpen() ? readPieces(game) : std::nullopt;
  if (!read) {
    std::fprintf(stderr, "cannot read the target's committed pieces\n");
    return 1;
  }
  bool allOk = true;
  KeyLines lines;
  lines.add("runs", "runs of each figure", reps);

  // M and Mp: the compare loop and its plain form.
  Samples m, mp;
  CandidateList found, plainFound;
  interleaved(
      reps, m, [&] { found = matchesOf(*read, appendMatches); },  //
      mp, [&] { plainFound = matchesOf(*read, plainAppendMatches); });
  allOk &= check(lines, "M", "M and Mp found the same candidates",
                 !found.empty() && found == plainFound);
  lines.add("M", "appendMatches, the scan's compare loop, over the committed pieces' bytes, median ms",
            m.median(), 3);
  lines.add("Mp", "the plain byte loop over the same bytes, median ms", mp.median(), 3);
  lines.add("Mp/M", "the plain loop against the compare loop", mp.median() / m.median(), 3);

  // S<n> and Sl<n>: the search and its plain form.
  for (const size_t count : {size_t{10000}, size_t{200000}}) {
    const CandidateList candidates = bench::spreadOver(read->pieces, count);
    Samples s, sl;
    size_t held = 0, linearHeld = 0;
    interleaved(
        reps, s, [&] { held = lookUpPages(candidates, firstAtOrAbove); },  //
        sl, [&] { linearHeld = lookUpPages(candidates, linearFirstAtOrAbove); });
    const std::string n = std::to_string(count), search = "S" + n, linear = "Sl" + n;
    allOk &= check(lines, search, search + " and " + linear + " found every candidate",
                   held == candidates.size() && linearHeld == candidates.size());
    lines.add(search, "firstAtOrAbove: a narrowing's lookups in " + n +
                      " candidates spread over the pieces, median ms", s.median(), 3);
    lines.add(linear, "the same lookups by a linear search, median ms", sl.median(), 3);
    lines.add(linear + "/" + search, "the linear search against firstAtOrAbove", sl.median() / s.median(), 3);
  }
  lines.print();
  return allOk ? 0 : 3;
}
