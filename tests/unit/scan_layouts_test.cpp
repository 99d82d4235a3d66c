// The block scan and the narrowing against one-byte reads of the pages the
// system reports readable, over named memory layouts that put matches on the
// edges that matter: the ends of the range, page boundaries next to
// unreadable memory, guard pages, block reads that stop short. No read may
// reach a no-access or guard page, though Wine would give their bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scan.h"
#include "tests/support/scanned_range.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/reference_scan.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
constexpr uint32_t kPagesToLastScanned = (scanned::kLast - scanned::kBase) / kPage + 1;

// Under either system's rules only the pages reported readable are read.
bool readableUnder(PageKind kind, ReadRules) { return kind == PageKind::Readable; }

// A run of pages of one kind, with n written at the given offsets of each
// page that holds bytes.
struct PageRun {
  uint32_t pages;
  PageKind kind;
};

void buildRuns(FakeGameMemory& memory, uint32_t start, const std::vector<PageRun>& runs,
               const std::vector<uint32_t>& offsets, uint8_t n) {
  uint32_t page = start;
  for (const PageRun& run : runs) {
    memory.setPages(page, run.pages, run.kind);
    for (uint32_t k = 0; k < run.pages; ++k, page += kPage) {
      if (run.kind != PageKind::Readable && run.kind != PageKind::NoAccess &&
          run.kind != PageKind::Guard) {
        continue;
      }
      for (const uint32_t offset : offsets) memory.setByte(page + offset, n);
    }
  }
}

CandidateList expectedOfRuns(uint32_t start, const std::vector<PageRun>& runs,
                             const std::vector<uint32_t>& offsets, ReadRules rules) {
  CandidateList found;
  uint32_t page = start;
  for (const PageRun& run : runs) {
    for (uint32_t k = 0; k < run.pages; ++k, page += kPage) {
      if (!readableUnder(run.kind, rules)) continue;
      for (const uint32_t offset : offsets) found.push_back(static_cast<int32_t>(page + offset));
    }
  }
  return found;
}

struct Layout {
  const char* name;
  std::function<void(FakeGameMemory&, uint8_t n)> build;
  // What a first pass for n finds. Every row is also held against the
  // one-byte reference reading.
  std::function<CandidateList(ReadRules)> expected;
};

const uint32_t kGapStart = 0x02D00000;
const std::vector<PageRun> kGapRuns = {{3, PageKind::Readable}, {2, PageKind::Reserved},
                                       {1, PageKind::Readable}, {5, PageKind::Free},
                                       {2, PageKind::NoAccess}, {4, PageKind::Readable}};
const uint32_t kIslandStart = 0x02E00000;
const std::vector<PageRun> kIslandRuns = {{3, PageKind::NoAccess}, {1, PageKind::Readable},
                                          {3, PageKind::NoAccess}, {2, PageKind::Readable},
                                          {1, PageKind::Free},     {1, PageKind::Readable}};
// A thread stack as games have them: guard pages below the committed top,
// beside readable data; and one guard page between two readable runs, inside
// the gap a narrowing would read across.
const uint32_t kGuardStart = 0x02E80000;
const std::vector<PageRun> kGuardRuns = {{2, PageKind::Readable}, {1, PageKind::Guard},
                                         {3, PageKind::Readable}, {4, PageKind::Reserved},
                                         {2, PageKind::Guard},    {5, PageKind::Readable},
                                         {1, PageKind::Guard},    {1, PageKind::NoAccess},
                                         {2, PageKind::Readable}};
// Unbacked pages inside regions reported readable: at a region's start and
// end, alone, across a 64 KiB boundary, and past the first 1 MiB read.
const uint32_t kUnbackedStart = 0x02B80000;
const std::vector<PageRun> kUnbackedRuns = {
    {1, PageKind::Unbacked}, {20, PageKind::Readable}, {1, PageKind::Unbacked},
    {25, PageKind::Readable}, {3, PageKind::Unbacked}, {230, PageKind::Readable},
    {1, PageKind::Unbacked}, {10, PageKind::Readable}, {2, PageKind::Unbacked},
    {1, PageKind::Free},     {6, PageKind::Unbacked}};
const std::vector<uint32_t> kEdgeOffsets = {0, 0x7FF, 0xFFF};

const uint32_t kStopStart = 0x02B00000;
const uint32_t kStopPages = 40;
const std::vector<uint32_t> kStops = {kStopStart + 0x1234, kStopStart + 0x7FFF,
                                      kStopStart + 0x8000, kStopStart + 0x10001,
                                      kStopStart + 0x1F800, kStopStart + 0x27FFF};

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> rows = {
      {"MatchAtScanBaseItselfIsNotScanned",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kBase, 1, PageKind::Readable);
         m.setByte(scanned::kBase, n);
       },
       [](ReadRules) { return CandidateList{}; }},
      {"MatchOnFirstScannedByte",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kBase, 1, PageKind::Readable);
         m.setByte(scanned::kBase, n);
         m.setByte(scanned::kFirst, n);
       },
       [](ReadRules) { return CandidateList{int32_t{scanned::kFirst}}; }},
      {"MatchOnLastScannedByteAndJustBeyond",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kLast - kPage, 2, PageKind::Readable);
         m.setByte(scanned::kLast - 1, n);
         m.setByte(scanned::kLast, n);
         m.setByte(scanned::kLast + 1, n);
       },
       [](ReadRules) { return CandidateList{int32_t{scanned::kLast - 1}, int32_t{scanned::kLast}}; }},
      {"LastScannedByteAfterNoAccessPage",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kLast - kPage, 1, PageKind::NoAccess);
         m.fillBytes(scanned::kLast - kPage, kPage, n);
         m.setPages(scanned::kLast, 1, PageKind::Readable);
         m.setByte(scanned::kLast, n);
       },
       [](ReadRules) { return CandidateList{int32_t{scanned::kLast}}; }},
      {"ReadablePageThenNoAccessPage",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(0x02A00000, 1, PageKind::Readable);
         m.setByte(0x02A00000, n);
         m.setByte(0x02A00FFF, n);
         m.setPages(0x02A01000, 1, PageKind::NoAccess);
         m.fillBytes(0x02A01000, kPage, n);
       },
       [](ReadRules) { return CandidateList{0x02A00000, 0x02A00FFF}; }},
      {"ReadablePageThenGuardPage",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(0x02A00000, 1, PageKind::Readable);
         m.setByte(0x02A00FFF, n);
         m.setPages(0x02A01000, 1, PageKind::Guard);
         m.fillBytes(0x02A01000, kPage, n);
         m.setPages(0x02A02000, 1, PageKind::Readable);
         m.setByte(0x02A02000, n);
       },
       [](ReadRules) { return CandidateList{0x02A00FFF, 0x02A02000}; }},
      {"ReadablePageThenFreePage",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(0x02A00000, 1, PageKind::Readable);
         m.setByte(0x02A00FFF, n);
         m.setPages(0x02A02000, 1, PageKind::Readable);
         m.setByte(0x02A02000, n);
       },
       [](ReadRules) { return CandidateList{0x02A00FFF, 0x02A02000}; }},
      {"ReadablePageThenReservedPages",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(0x02A00000, 1, PageKind::Readable);
         m.setByte(0x02A00FFF, n);
         m.setPages(0x02A01000, 16, PageKind::Reserved);
         m.setPages(0x02A11000, 1, PageKind::Readable);
         m.setByte(0x02A11000, n);
       },
       [](ReadRules) { return CandidateList{0x02A00FFF, 0x02A11000}; }},
      {"BlockReadsStopMidPage",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(kStopStart, kStopPages, PageKind::Readable);
         for (uint32_t a = kStopStart; a < kStopStart + kStopPages * kPage; a += 97) m.setByte(a, n);
         for (const uint32_t stop : kStops) {
           m.setByte(stop - 1, n);
           m.setByte(stop, n);
           m.stopBlockReadsAt(stop);
         }
       },
       [](ReadRules) {
         std::vector<bool> hit(kStopPages * kPage, false);
         for (uint32_t a = 0; a < hit.size(); a += 97) hit[a] = true;
         for (const uint32_t stop : kStops) hit[stop - kStopStart - 1] = hit[stop - kStopStart] = true;
         CandidateList found;
         for (uint32_t a = 0; a < hit.size(); ++a) {
           if (hit[a]) found.push_back(static_cast<int32_t>(kStopStart + a));
         }
         return found;
       }},
      {"NothingReadable", [](FakeGameMemory&, uint8_t) {},
       [](ReadRules) { return CandidateList{}; }},
      {"NoAccessPagesThroughoutRange",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kBase, kPagesToLastScanned, PageKind::NoAccess);
         m.setByte(scanned::kFirst, n);
         m.setByte(0x02C00000, n);
         m.setByte(scanned::kLast, n);
       },
       [](ReadRules) { return CandidateList{}; }},
      {"UncommittedGapsBetweenReadableRuns",
       [](FakeGameMemory& m, uint8_t n) { buildRuns(m, kGapStart, kGapRuns, kEdgeOffsets, n); },
       [](ReadRules rules) { return expectedOfRuns(kGapStart, kGapRuns, kEdgeOffsets, rules); }},
      {"ReadableIslandsBetweenNoAccessPages",
       [](FakeGameMemory& m, uint8_t n) {
         buildRuns(m, kIslandStart, kIslandRuns, kEdgeOffsets, n);
       },
       [](ReadRules rules) { return expectedOfRuns(kIslandStart, kIslandRuns, kEdgeOffsets, rules); }},
      {"GuardPagesBesideReadableRuns",
       [](FakeGameMemory& m, uint8_t n) { buildRuns(m, kGuardStart, kGuardRuns, kEdgeOffsets, n); },
       [](ReadRules rules) { return expectedOfRuns(kGuardStart, kGuardRuns, kEdgeOffsets, rules); }},
      {"PagesThatFailThoughReportedReadable",
       [](FakeGameMemory& m, uint8_t n) {
         buildRuns(m, kUnbackedStart, kUnbackedRuns, kEdgeOffsets, n);
       },
       [](ReadRules rules) {
         return expectedOfRuns(kUnbackedStart, kUnbackedRuns, kEdgeOffsets, rules);
       }},
      {"WholeRangeReadableMatchesOnEveryPageEdge",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(scanned::kBase, kPagesToLastScanned, PageKind::Readable);
         for (uint32_t page = scanned::kBase; page <= scanned::kLast; page += kPage) {
           m.setByte(page, n);
           m.setByte(page + kPage - 1, n);
         }
       },
       [](ReadRules) {
         CandidateList found{int32_t{scanned::kBase + kPage - 1}};
         for (uint32_t page = scanned::kBase + kPage; page < scanned::kLast; page += kPage) {
           found.push_back(static_cast<int32_t>(page));
           found.push_back(static_cast<int32_t>(page + kPage - 1));
         }
         found.push_back(int32_t{scanned::kLast});
         return found;
       }},
      {"RegionFromBelowRangeToBeyondIt",
       [](FakeGameMemory& m, uint8_t n) {
         m.setPages(0x02800000, (0x03100000 - 0x02800000) / kPage, PageKind::Readable);
         for (const uint32_t a : {scanned::kBase - 1, scanned::kBase, scanned::kFirst,
                                  scanned::kLast, scanned::kEnd}) {
           m.setByte(a, n);
         }
       },
       [](ReadRules) { return CandidateList{int32_t{scanned::kFirst}, int32_t{scanned::kLast}}; }},
  };
  return rows;
}

using LayoutCase = std::tuple<size_t, ReadRules, uint8_t>;

class ScanLayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  const Layout& layout() const { return layouts()[std::get<0>(GetParam())]; }
  ReadRules rules() const { return std::get<1>(GetParam()); }
  uint8_t n() const { return std::get<2>(GetParam()); }
};

// Changes the memory under a list of candidates: every second one gets a
// byte no count holds, and the page of the middle one becomes a guard page.
void disturb(FakeGameMemory& memory, const CandidateList& candidates) {
  for (size_t i = 1; i < candidates.size(); i += 2) {
    const uint32_t address = static_cast<uint32_t>(candidates[i]);
    if (memory.storedByte(address)) memory.setByte(address, 200);
  }
  if (candidates.empty()) return;
  const uint32_t middle = static_cast<uint32_t>(candidates[candidates.size() / 2]);
  if (memory.pageKind(middle) == PageKind::Readable) {
    memory.setPages(middle & ~(kPage - 1), 1, PageKind::Guard);
  }
}

// A count a nitro at n can move to: one used, or 3 after a restart from 1.
uint8_t nextCount(uint8_t n) { return n == 1 ? 3 : static_cast<uint8_t>(n - 1); }

void expectNoForbiddenRead(const FakeGameMemory& memory) {
  for (const FakeGameMemory::ForbiddenRead& read : memory.touchedPages) {
    ADD_FAILURE() << "a read from 0x" << std::hex << read.address << " reached the "
                  << (read.kind == PageKind::Guard ? "guard" : "no-access") << " page 0x"
                  << read.page;
  }
}

TEST_P(ScanLayoutTest, BlockScanAndNarrowingMatchOneByteReads) {
  for (const bool queriesFail : {false, true}) {
    SCOPED_TRACE(queriesFail ? "queryRegion fails" : "queryRegion answers");
    FakeGameMemory referenceMemory(rules());
    layout().build(referenceMemory, n());
    referenceMemory.failRegionQueries(queriesFail);
    const auto references = referenceFirstPass(referenceMemory, kGameRecord);
    const CandidateList& reference = references[n() - 1];
    // Where the system cannot describe the memory, nothing is read.
    ASSERT_TRUE(sameCandidates(reference,
                               queriesFail ? CandidateList{} : layout().expected(rules())))
        << "the fake's one-byte reads disagree with the layout";

    FakeGameMemory memory(rules());
    layout().build(memory, n());
    memory.failRegionQueries(queriesFail);

    // The bytes of n are found by a report of n, and, since nothing watched
    // them before this first pass, by a late report of n + 1 (the count may
    // have been used just before the press); a report of n - 1 finds none
    // of them.
    for (const int other : {n() - 1, n() + 1}) {
      if (other < 1 || other > 3) continue;
      SCOPED_TRACE("first pass for " + std::to_string(other));
      const CandidateList wanted = other == n() + 1 ? reference : CandidateList{};
      ASSERT_TRUE(sameCandidates(references[other - 1], wanted))
          << "the one-byte reads disagree with the rule";
      TrainerState otherState = stateWithGame();
      firstPass(otherState, memory, static_cast<uint8_t>(other));
      EXPECT_TRUE(sameCandidates(otherState.candidates, wanted));
      expectCountMatchesList(otherState);
    }

    TrainerState state = stateWithGame();
    firstPass(state, memory, n());
    EXPECT_TRUE(sameCandidates(state.candidates, reference)) << "first pass";
    expectCountMatchesList(state);

    // Narrow twice: for n after some bytes changed, then for the count a
    // nitro moves to next, which some of the survivors now hold.
    disturb(memory, state.candidates);
    // The game changed its layout; what follows holds once the kept map has
    // been asked again (region_map_test covers the reads before that).
    state.regionMap.forget();
    CandidateList kept = referenceNarrowPass(memory, kGameRecord, state.candidates, n());
    narrowPass(state, memory, n());
    EXPECT_TRUE(sameCandidates(state.candidates, kept)) << "narrowing for n";
    expectCountMatchesList(state);

    const uint8_t next = nextCount(n());
    for (size_t i = 0; i < state.candidates.size(); i += 2) {
      const uint32_t address = static_cast<uint32_t>(state.candidates[i]);
      if (memory.storedByte(address)) memory.setByte(address, next);
    }
    kept = referenceNarrowPass(memory, kGameRecord, state.candidates, next);
    narrowPass(state, memory, next);
    EXPECT_TRUE(sameCandidates(state.candidates, kept)) << "narrowing for the next count";
    expectCountMatchesList(state);
    expectHandlesReleased(memory);
    expectNoForbiddenRead(memory);
  }
}

std::vector<size_t> layoutIndices() {
  std::vector<size_t> indices(layouts().size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScanLayoutTest,
    ::testing::Combine(::testing::ValuesIn(layoutIndices()),
                       ::testing::Values(ReadRules::Windows, ReadRules::Wine),
                       ::testing::Values(uint8_t{1}, uint8_t{2}, uint8_t{3})),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      return std::string(layouts()[std::get<0>(info.param)].name) + "_" +
             rulesName(std::get<1>(info.param)) + "_n" +
             std::to_string(std::get<2>(info.param));
    });

}  // namespace
