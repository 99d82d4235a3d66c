// The vector compare against the byte-by-byte loop it stands for, over
// buffers whose matches fall on and around its 16- and 32-byte steps, for
// single values and ranges of them (the unsigned wrap at either end of the
// byte's values included).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/byte_match.h"
#include "tests/unit/test_support.h"

namespace {

struct Values {
  uint8_t lowest, highest;
};

CandidateList plainMatches(const std::vector<uint8_t>& bytes, size_t offset, size_t size,
                           Values values, uint32_t firstAddress, CandidateList out) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = bytes[offset + i];
    if (byte >= values.lowest && byte <= values.highest) {
      out.push_back(static_cast<int32_t>(firstAddress + i));
    }
  }
  return out;
}

// One value that matches the fills and one that does not; the first pass's
// ranges (a count and the one below it); ranges that reach 0 or 255, where
// a compare that wrapped or took the bytes signed would go wrong.
const Values kValues[] = {{2, 2}, {3, 3}, {1, 2}, {2, 3}, {0, 1},
                          {0, 0}, {0, 255}, {127, 128}, {200, 255}, {255, 255}};

struct Fill {
  const char* name;
  uint8_t (*byteAt)(size_t index, std::mt19937& random);
};

const Fill kFills[] = {
    {"no byte matches", [](size_t, std::mt19937&) { return uint8_t{0}; }},
    {"every byte matches", [](size_t, std::mt19937&) { return uint8_t{2}; }},
    {"every other byte matches", [](size_t i, std::mt19937&) { return uint8_t(i % 2 == 0 ? 2 : 3); }},
    {"step edges match",
     [](size_t i, std::mt19937&) {
       const size_t at = i % 32;
       return uint8_t(at == 0 || at == 15 || at == 16 || at == 31 ? 2 : 1);
     }},
    {"game-like, one byte in twenty",
     [](size_t, std::mt19937& random) { return uint8_t(random() % 20 == 0 ? 2 : random() % 4 * 64); }},
    {"any byte value", [](size_t, std::mt19937& random) { return uint8_t(random()); }},
};

TEST(AppendMatches, FindsWhatTheByteLoopFinds) {
  std::mt19937 random(7);
  for (const Fill& fill : kFills) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = fill.byteAt(i, random);
    // Sizes on both sides of the 32-byte steps, from starts that are not
    // 16-byte aligned, for the value that matches and one that does not.
    for (const size_t offset : {size_t{0}, size_t{1}, size_t{13}}) {
      for (const size_t size : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 96, 255, 287}) {
        for (const Values values : kValues) {
          SCOPED_TRACE(std::string(fill.name) + ", offset " + std::to_string(offset) + ", size " +
                       std::to_string(size) + ", values " + std::to_string(values.lowest) +
                       ".." + std::to_string(values.highest));
          const uint32_t firstAddress = 0x02830001 + static_cast<uint32_t>(offset);
          CandidateList found{0x02800000};  // appended to, never replaced
          appendMatches(bytes.data() + offset, size, values.lowest, values.highest, firstAddress,
                        found);
          EXPECT_TRUE(sameCandidates(
              found, plainMatches(bytes, offset, size, values, firstAddress, {0x02800000})));
        }
      }
    }
  }
}

// Long runs, where the room made for the results is checked once every few
// thousand bytes: sizes around those steps, and every byte matching, the most
// a stretch can need; a range of two values matching bytes of both.
TEST(AppendMatches, KeepsEveryMatchOfLongDenseRuns) {
  for (const size_t size : {4095, 4096, 4097, 8192 + 45, 100000}) {
    for (const size_t every : {1, 3}) {
      for (const Values values : {Values{2, 2}, Values{1, 2}}) {
        SCOPED_TRACE("size " + std::to_string(size) + ", one byte in " + std::to_string(every) +
                     ", values " + std::to_string(values.lowest) + ".." +
                     std::to_string(values.highest));
        std::vector<uint8_t> bytes(size, 1);
        for (size_t i = 0; i < bytes.size(); i += every) bytes[i] = 2;
        CandidateList found{0x02800000};
        appendMatches(bytes.data(), bytes.size(), values.lowest, values.highest, 0x02900000,
                      found);
        EXPECT_TRUE(sameCandidates(
            found, plainMatches(bytes, 0, bytes.size(), values, 0x02900000, {0x02800000})));
      }
    }
  }
}

}  // namespace
