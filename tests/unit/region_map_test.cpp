// The kept map of the game's layout: the watch and the narrowing read only
// where it holds memory readable, a failed read makes it ask again, and each
// watch tick's slice finds any change within a bounded number of ticks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/readable_memory.h"
#include "engine/scan.h"
#include "engine/scoped_game_handle.h"
#include "engine/watch.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
// Islands eight pages apart, each: a readable page with a candidate, a
// readable page without one, a free page, a readable page with a candidate.
// The two candidates are near enough to be read in one stretch, which the
// map cuts at the free page; the islands are too far apart for that. With
// the free memory between them, four regions an island, many more than one
// tick's slice asks about.
constexpr uint32_t kIslands = 150;
constexpr uint32_t kIslandStride = 8 * kPage;
constexpr uint32_t kFirstIsland = 0x02900000;
constexpr uint32_t kCandidateOffset = 0x10;

constexpr uint32_t island(uint32_t i) { return kFirstIsland + i * kIslandStride; }
// The island's readable page without a candidate, and its free page.
constexpr uint32_t plainPage(uint32_t i) { return island(i) + kPage; }
constexpr uint32_t freePage(uint32_t i) { return island(i) + 2 * kPage; }
constexpr int32_t firstCandidateOn(uint32_t i) {
  return static_cast<int32_t>(island(i) + kCandidateOffset);
}
constexpr int32_t lastCandidateOn(uint32_t i) {
  return static_cast<int32_t>(island(i) + 3 * kPage + kCandidateOffset);
}

// Regions of the window: four an island, and the free rest after the last one.
constexpr uint32_t kWindowRegions = 4 * kIslands + 1;
// Ticks in which every region of the window has been asked about once more,
// whatever the slice's starting point; a change may add a region or two.
constexpr uint32_t kRefreshTicks = (kWindowRegions + 4) / kRegionQueriesPerTick + 2;

bool holdsReadable(const RegionMap& map, uint32_t page) {
  std::vector<AddressRange> parts;
  map.readableParts({page, page + kPage}, parts);
  return !parts.empty() && parts.front().begin == page && parts.front().end == page + kPage;
}

bool inside(const std::vector<AddressRange>& parts, uint32_t begin, uint32_t end) {
  for (const AddressRange& part : parts) {
    if (part.begin <= begin && end <= part.end) return true;
  }
  return false;
}

class RegionMapTest : public ::testing::Test {
 protected:
  void start(ReadRules rules) {
    memory = FakeGameMemory(rules);
    state = stateWithGame();
    for (uint32_t i = 0; i < kIslands; ++i) {
      memory.setPages(island(i), 2, PageKind::Readable);
      memory.setPages(island(i) + 3 * kPage, 1, PageKind::Readable);
      memory.setByte(static_cast<uint32_t>(firstCandidateOn(i)), 2);
      memory.setByte(static_cast<uint32_t>(lastCandidateOn(i)), 2);
    }
    ASSERT_TRUE(firstPass(state, memory, 2));
    ASSERT_EQ(state.candidates.size(), 2 * kIslands);
    memory.resetCalls();
  }
  void watch(uint32_t ticks) {
    for (uint32_t t = 0; t < ticks; ++t) onWatchTick(state, memory);
  }
  bool readReached(uint32_t page) const {
    for (const auto& [address, size] : memory.blockReads) {
      if (address < page + kPage && page < address + size) return true;
    }
    return false;
  }

  FakeGameMemory memory{ReadRules::Windows};
  TrainerState state;
};

// The layout is kept: a tick asks about its slice only, not about every region.
TEST_F(RegionMapTest, ATickAsksAboutItsSliceOnly) {
  start(ReadRules::Wine);
  ASSERT_GT(kWindowRegions, 4 * kRegionQueriesPerTick);
  for (int tick = 0; tick < 30; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    memory.resetCalls();
    watch(1);
    EXPECT_LE(memory.calls.queryRegion, int64_t{kRegionQueriesPerTick});
    // The slice stops short only where it reaches the window's end.
    EXPECT_GT(memory.calls.queryRegion, 0);
    EXPECT_EQ(memory.calls.opens, 1);
  }
  EXPECT_EQ(state.candidates.size(), 2 * kIslands);
  expectHandlesReleased(memory);
}

// A read that fails where the map holds memory readable shows the map is
// stale there: the stretch is asked about at once, so the next tick does not
// read it, long before the slice would have come round to it.
TEST_F(RegionMapTest, AFailedReadMakesTheMapAskAgainAtOnce) {
  struct Case {
    const char* name;
    ReadRules rules;
    PageKind becomes;
  };
  const Case cases[] = {
      {"freed, Windows", ReadRules::Windows, PageKind::Free},
      {"freed, Wine", ReadRules::Wine, PageKind::Free},
      {"decommitted, Windows", ReadRules::Windows, PageKind::Reserved},
      {"no access, Windows", ReadRules::Windows, PageKind::NoAccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.rules);
    // Far behind the slice, which starts at the window's first region.
    const uint32_t changed = plainPage(kIslands - 3);
    memory.setPages(changed, 1, c.becomes);
    watch(1);
    EXPECT_FALSE(holdsReadable(state.regionMap, changed));
    memory.resetCalls();
    watch(2);
    EXPECT_FALSE(readReached(changed)) << "read again after it failed";
    EXPECT_EQ(state.candidates.size(), 2 * kIslands) << "its neighbours are still read";
    expectHandlesReleased(memory);
  }
}

// Where the read does not fail (Wine reads guard and no-access pages), only
// the slice tells: within the refresh bound the map learns of the change,
// and from then on no read reaches the page; the guard stays on.
TEST_F(RegionMapTest, APageThatBecameAGuardPageIsNeverReadOnceAskedAgain) {
  for (const PageKind becomes : {PageKind::Guard, PageKind::NoAccess}) {
    SCOPED_TRACE(becomes == PageKind::Guard ? "guard" : "no access");
    start(ReadRules::Wine);
    const uint32_t changed = plainPage(kIslands / 2);
    memory.setPages(changed, 1, becomes);
    watch(kRefreshTicks);
    EXPECT_FALSE(holdsReadable(state.regionMap, changed));
    memory.resetCalls();
    watch(2 * kRefreshTicks);
    EXPECT_TRUE(memory.touchedPages.empty()) << "a read reached the page after the map knew";
    EXPECT_FALSE(readReached(changed));
    EXPECT_EQ(memory.pageKind(changed), becomes);
    EXPECT_EQ(state.candidates.size(), 2 * kIslands);
  }
}

// Memory the game commits after the first pass is in the map within the
// refresh bound, wherever it lies in the window.
TEST_F(RegionMapTest, NewMemoryIsFoundWithinTheRefreshBound) {
  struct Case {
    const char* name;
    uint32_t page;
  };
  const Case cases[] = {
      {"the window's first page", pageStart(kFirstScannedAddress)},
      {"between two islands", island(40) + 5 * kPage},
      {"an island's free page", freePage(70)},
      {"after the last island", island(kIslands - 1) + 20 * kPage},
      {"the window's last page", pageStart(kFirstScannedAddress + kScanLength - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(ReadRules::Windows);
    ASSERT_FALSE(holdsReadable(state.regionMap, c.page));
    memory.setPages(c.page, 1, PageKind::Readable);
    watch(kRefreshTicks);
    EXPECT_TRUE(holdsReadable(state.regionMap, c.page));
    EXPECT_LE(memory.calls.queryRegion, int64_t{kRefreshTicks} * kRegionQueriesPerTick);
  }
}

// Whatever changed since the map was asked, a narrowing reads only where the
// map holds memory readable: not an island's free page, which lies between
// its two candidates, whatever the game has made of it since.
TEST_F(RegionMapTest, NothingOutsideTheMapIsRead) {
  const std::pair<const char*, PageKind> cases[] = {
      {"still free", PageKind::Free},
      {"committed readable since", PageKind::Readable},
      {"made a guard page since", PageKind::Guard},
  };
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    for (const auto& [name, becomes] : cases) {
      SCOPED_TRACE(std::string(rulesName(rules)) + ", the free pages " + name);
      start(rules);
      std::vector<AddressRange> held;
      state.regionMap.readableParts(state.regionMap.window(), held);
      for (uint32_t i = 0; i < kIslands; ++i) memory.setPages(freePage(i), 1, becomes);
      ASSERT_TRUE(narrowPass(state, memory, 2));
      EXPECT_EQ(state.candidates.size(), 2 * kIslands);
      for (const auto& [address, size] : memory.blockReads) {
        EXPECT_TRUE(inside(held, address, address + size))
            << "a read of 0x" << std::hex << size << " bytes from 0x" << address;
      }
      EXPECT_TRUE(memory.touchedPages.empty());
      EXPECT_EQ(memory.calls.queryRegion, 0);
    }
  }
}

// The map is of one game: the game's next start, which has the same
// identifier but another start time, has its layout asked for afresh.
TEST_F(RegionMapTest, AnotherGamesMapIsBuiltAgain) {
  start(ReadRules::Windows);
  state.gameProcess.startTime += 1;
  watch(1);
  EXPECT_GE(memory.calls.queryRegion, int64_t{kWindowRegions});
  EXPECT_TRUE(state.regionMap.describes(state.gameProcess,
                                        {kFirstScannedAddress, kFirstScannedAddress + kScanLength}));
}

}  // namespace
