#include "bench/capture/capture_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace capture {
namespace {

constexpr uint32_t kSize = 64;

// A capture of four frames 100 ms apart; frame k sets byte k to k + 1.
class SmallCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "capture_file_test_" + std::to_string(::getpid()) + ".vcap";
    Writer writer;
    ASSERT_TRUE(writer.open(path_, {kSize, 0x1000}));
    std::vector<uint8_t> before(kSize, 0), now(kSize, 0);
    writer.writeFirst(0, now.data());
    for (uint8_t k = 1; k < 4; ++k) {
      now[k] = k + 1;
      EXPECT_EQ(writer.writeChanges(k * 100000u, before.data(), now.data()), 1u);
      before = now;
    }
    ASSERT_TRUE(writer.close());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  static std::vector<uint8_t> firstWindow(const Capture& capture) { return capture.frames[0].runs[0].bytes; }

  std::string path_;
};

TEST_F(SmallCapture, ReadWholeGivesEveryFrameAsWritten) {
  Capture capture;
  std::string why;
  ASSERT_TRUE(readCapture(path_, capture, why)) << why;
  ASSERT_EQ(capture.frames.size(), 4u);
  EXPECT_EQ(capture.header.sourceAddress, 0x1000u);
  EXPECT_EQ(firstWindow(capture), std::vector<uint8_t>(kSize, 0));
  ASSERT_EQ(capture.frames[2].runs.size(), 1u);
  EXPECT_EQ(capture.frames[2].timeUs, 200000u);
  EXPECT_EQ(capture.frames[2].runs[0].offset, 2u);
  EXPECT_EQ(capture.frames[2].runs[0].bytes, std::vector<uint8_t>{3});
}

TEST_F(SmallCapture, ASpanStartsFromTheWindowAsItWasThen) {
  struct Case {
    Span span;
    uint64_t firstUs;              // the first frame's time
    std::vector<uint8_t> changed;  // bytes 1-3 of the first frame
    std::vector<uint64_t> laterUs;
  };
  const Case cases[] = {
      {{0, 150000}, 0, {0, 0, 0}, {100000}},
      {{150000, 250000}, 100000, {2, 0, 0}, {200000}},
      {{200000, UINT64_MAX}, 200000, {2, 3, 0}, {300000}},
      {{900000, UINT64_MAX}, 300000, {2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    Capture capture;
    std::string why;
    ASSERT_TRUE(readCapture(path_, capture, why, c.span)) << why;
    EXPECT_EQ(capture.frames[0].timeUs, c.firstUs) << c.span.fromUs;
    const std::vector<uint8_t> window = firstWindow(capture);
    EXPECT_EQ(std::vector<uint8_t>(window.begin() + 1, window.begin() + 4), c.changed) << c.span.fromUs;
    std::vector<uint64_t> later;
    for (size_t f = 1; f < capture.frames.size(); ++f) later.push_back(capture.frames[f].timeUs);
    EXPECT_EQ(later, c.laterUs) << c.span.fromUs;
  }
}

TEST(ReadCapture, RefusesWhatIsNoCapture) {
  const std::string path = ::testing::TempDir() + "capture_file_test_not_" + std::to_string(::getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("VCAX not a capture", file);
  std::fclose(file);
  Capture capture;
  std::string why;
  EXPECT_FALSE(readCapture(path, capture, why));
  EXPECT_NE(why.find("not a capture"), std::string::npos) << why;
  std::remove(path.c_str());
  EXPECT_FALSE(readCapture(path, capture, why));
}

}  // namespace
}  // namespace capture
