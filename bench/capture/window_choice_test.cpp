#include "bench/capture/window_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace capture {
namespace {

TEST(AddUpdatedBytes, CountsAPageUnlessMuchOfItWasWrittenAnew) {
  struct Case {
    const char* what;
    uint32_t changed;   // bytes of the page changed, from its start
    uint32_t counted;
  };
  const Case cases[] = {
      {"still", 0, 0},
      {"a few fields", 3, 3},
      {"a quarter", kRewrittenBytes, kRewrittenBytes},
      {"one byte more than a quarter", kRewrittenBytes + 1, 0},
      {"the whole page", kPage, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> before(kPage, 7), now(kPage, 7);
    for (uint32_t i = 0; i < c.changed; ++i) now[i] = 8;
    uint32_t count = 5;  // counts add up over reads
    addUpdatedBytes(before.data(), now.data(), 1, &count);
    EXPECT_EQ(count, 5 + c.counted) << c.what;
  }
}

TEST(AddUpdatedBytes, JudgesEachPageOnItsOwn) {
  std::vector<uint8_t> before(3 * kPage, 0), now(3 * kPage, 0);
  for (uint32_t i = 0; i < kPage; ++i) now[i] = 1;  // page 0 written anew
  now[kPage + 10] = 1;                              // page 1: two bytes
  now[2 * kPage - 1] = 1;
  now[2 * kPage] = 1;                               // page 2: one, at its start
  std::vector<uint32_t> counts(3, 0);
  addUpdatedBytes(before.data(), now.data(), 3, counts.data());
  EXPECT_EQ(counts, (std::vector<uint32_t>{0, 2, 1}));
}

TEST(BusiestWindow, TakesTheBusiestStretchThatOneMappingHolds) {
  // The first mapping is the busiest but too short for the window; in the
  // second the busiest two pages are its pages 2 and 3.
  const std::vector<Mapping> mappings = {{0x10000, 0x10000 + 1 * kPage}, {0x40000, 0x40000 + 5 * kPage}};
  const std::vector<std::vector<uint32_t>> counts = {{900}, {1, 0, 5, 4, 6}};
  const std::optional<WindowChoice> choice = busiestWindow(mappings, counts, 2);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->begin, 0x40000u + 3 * kPage);
  EXPECT_EQ(choice->changedBytes, 10u);
}

TEST(BusiestWindow, NoneWhenNoMappingIsLongEnough) {
  const std::vector<Mapping> mappings = {{0x10000, 0x10000 + 2 * kPage}, {0x40000, 0x40000 + 3 * kPage}};
  EXPECT_FALSE(busiestWindow(mappings, {{1, 1}, {1, 1, 1}}, 4).has_value());
}

TEST(BusiestWindow, AStillHeapStillHasAWindow) {
  const std::vector<Mapping> mappings = {{0x40000, 0x40000 + 3 * kPage}};
  const std::optional<WindowChoice> choice = busiestWindow(mappings, {{0, 0, 0}}, 3);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->begin, 0x40000u);
}

}  // namespace
}  // namespace capture
