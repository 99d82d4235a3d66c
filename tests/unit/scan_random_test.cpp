// The block scan and the narrowing against one-byte reads over random page
// layouts and contents (fixed seeds, so a failure repeats). Each layout is
// read under one rule set, and a quarter of them with queryRegion failing.
//
// The narrowings keep what the nitro rules keep (candidate_history.h, whose
// own table tests them) given the one-byte reads: here the reads are held,
// the rules are taken as they are. No read may reach a no-access or guard
// page.
//
// One layout in fifteen spans the whole scanned range. The others give the state
// a shorter scanLength, which ends the scan at an arbitrary offset inside a
// page and keeps the one-byte reference reading (a call for every byte of
// the range) affordable.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "engine/scan.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/reference_scan.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
// A page before the scanned range and two after, so runs cross its ends.
constexpr uint32_t kLayoutStart = kScanBase - kPage;

constexpr int kBatches = 10;
constexpr int kLayoutsPerBatch = 30;

class Layout {
 public:
  explicit Layout(uint32_t seed)
      : random_(seed),
        scanLength_(chance(15) ? kScanLength : static_cast<int32_t>(1 + below(0x100000))),
        layoutEnd_((kScanBase + static_cast<uint32_t>(scanLength_)) / kPage * kPage + 3 * kPage) {}

  int32_t scanLength() const { return scanLength_; }

  void build(FakeGameMemory& memory) {
    uint32_t page = kLayoutStart;
    while (page < layoutEnd_) {
      const uint32_t length = runLength();
      const PageKind kind = pick({{PageKind::Free, 30},
                                  {PageKind::Reserved, 15},
                                  {PageKind::NoAccess, 10},
                                  {PageKind::Guard, 5},
                                  {PageKind::Readable, 40},
                                  {PageKind::Unbacked, 5}});
      const uint32_t pages = std::min(length, (layoutEnd_ - page) / kPage);
      memory.setPages(page, pages, kind);
      if (kind == PageKind::NoAccess || kind == PageKind::Guard || kind == PageKind::Readable) {
        for (uint32_t k = 0; k < pages; ++k) fillPage(memory, page + k * kPage);
      }
      page += pages * kPage;
    }
    const int stops = below(4) == 0 ? below(6) : 0;
    for (int i = 0; i < stops; ++i) memory.stopBlockReadsAt(anyAddress());
  }

  // Rewrites some candidates' bytes and changes the kind of some pages.
  void disturb(FakeGameMemory& memory, const CandidateList& candidates) {
    for (const int32_t candidate : candidates) {
      const uint32_t address = static_cast<uint32_t>(candidate);
      if (below(3) == 0 && memory.storedByte(address)) memory.setByte(address, value());
    }
    const int changes = below(6);
    for (int i = 0; i < changes && !candidates.empty(); ++i) {
      const uint32_t address = static_cast<uint32_t>(candidates[below(candidates.size())]);
      memory.setPages(address & ~(kPage - 1), 1 + below(3),
                      pick({{PageKind::Free, 1},
                            {PageKind::Reserved, 1},
                            {PageKind::NoAccess, 1},
                            {PageKind::Guard, 1},
                            {PageKind::Readable, 2},
                            {PageKind::Unbacked, 1}}));
    }
  }

  uint8_t count() { return static_cast<uint8_t>(1 + below(3)); }
  bool chance(int inEvery) { return below(inEvery) == 0; }

 private:
  uint32_t below(size_t bound) {
    return static_cast<uint32_t>(std::uniform_int_distribution<size_t>(0, bound - 1)(random_));
  }
  PageKind pick(std::initializer_list<std::pair<PageKind, int>> weights) {
    int total = 0;
    for (const auto& [kind, weight] : weights) total += weight;
    int roll = static_cast<int>(below(total));
    for (const auto& [kind, weight] : weights) {
      if (roll < weight) return kind;
      roll -= weight;
    }
    return PageKind::Free;
  }
  // Mostly short runs, now and then a long one.
  uint32_t runLength() { return chance(10) ? 16 + below(400) : 1 + below(12); }
  // Nitro-like counts most of the time, anything now and then.
  uint8_t value() { return chance(4) ? static_cast<uint8_t>(below(256)) : static_cast<uint8_t>(below(5)); }
  uint32_t anyAddress() { return kLayoutStart + below(layoutEnd_ - kLayoutStart); }

  // Sparse: a page holds a handful of set bytes, rarely a dense mess, and
  // matches cluster on page edges often enough to matter.
  void fillPage(FakeGameMemory& memory, uint32_t page) {
    if (chance(50)) {
      for (uint32_t i = 0; i < kPage; ++i) memory.setByte(page + i, static_cast<uint8_t>(below(4)));
      return;
    }
    const int bytes = below(8);
    for (int i = 0; i < bytes; ++i) memory.setByte(page + below(kPage), value());
    if (chance(4)) memory.setByte(page, value());
    if (chance(4)) memory.setByte(page + kPage - 1, value());
  }

  std::mt19937 random_;
  int32_t scanLength_;
  uint32_t layoutEnd_;
};

class RandomLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomLayoutTest, BlockScanAndNarrowingMatchOneByteReads) {
  for (int i = 0; i < kLayoutsPerBatch; ++i) {
    const uint32_t seed = static_cast<uint32_t>(GetParam() * 1000 + i);
    Layout layout(seed);
    const ReadRules rules = seed % 2 == 0 ? ReadRules::Windows : ReadRules::Wine;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + rulesName(rules));
    FakeGameMemory memory(rules);
    layout.build(memory);
    memory.failRegionQueries(layout.chance(4));

    const auto reference = referenceFirstPass(memory, kGameRecord, layout.scanLength());
    for (const uint8_t n : {1, 2, 3}) {
      SCOPED_TRACE("first pass for " + std::to_string(n) + " over " +
                   std::to_string(layout.scanLength()) + " addresses");
      TrainerState state = stateWithGame();
      state.scanLength = layout.scanLength();
      firstPass(state, memory, n);
      ASSERT_TRUE(sameCandidates(state.candidates, reference[n - 1]));
      expectCountMatchesList(state);
    }

    // Two narrowings of one list, the memory changing before each.
    const uint8_t n = layout.count();
    TrainerState state = stateWithGame();
    state.scanLength = layout.scanLength();
    firstPass(state, memory, n);
    std::map<int32_t, CandidateHistory> histories;
    for (const int32_t candidate : state.candidates) recordRead(histories[candidate], n);
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("narrowing " + std::to_string(round));
      layout.disturb(memory, state.candidates);
      // The layout changed; the narrowing sees it once the kept map has been
      // asked again (region_map_test covers the reads before that).
      state.regionMap.forget();
      // No watch between: a late report reaches only a change the press itself sees.
      const uint8_t reported = layout.chance(2) ? n : layout.count();
      const std::vector<std::optional<uint8_t>> reads =
          referenceReads(memory, kGameRecord, state.candidates);
      CandidateList kept;
      for (size_t c = 0; c < reads.size(); ++c) {
        CandidateHistory& history = histories[state.candidates[c]];
        if (reads[c] && recordRead(history, *reads[c]) && fitsReport(history, reported, 0)) {
          kept.push_back(state.candidates[c]);
        }
      }
      narrowPass(state, memory, reported);
      ASSERT_TRUE(sameCandidates(state.candidates, kept));
      expectCountMatchesList(state);
    }
    expectHandlesReleased(memory);
    EXPECT_TRUE(memory.touchedPages.empty())
        << memory.touchedPages.size() << " reads reached a no-access or guard page, the first from 0x"
        << std::hex << memory.touchedPages.front().address;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomLayoutTest, ::testing::Range(0, kBatches));

}  // namespace
