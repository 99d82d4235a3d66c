// The committed cue files, read as the program's sound player will read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/cues/cue_expectations.h"
#include "tests/support/riff_chunks.h"

namespace {

constexpr double kFullScale = 32768.0;
constexpr size_t kChannels = 2;
constexpr size_t kFrameBytes = 4;

class CueFileTest : public ::testing::TestWithParam<CueExpectation> {
 protected:
  void SetUp() override {
    bytes_ = readWholeFile(committedCuePath(GetParam()));
    ASSERT_FALSE(bytes_.empty()) << "cannot read " << committedCuePath(GetParam());
    ASSERT_GE(bytes_.size(), 12u);
    top_ = scanChunks(bytes_, 12, bytes_.size());
  }

  // The payload of the one top-level chunk with this id.
  const RiffChunk* chunk(const std::string& id) const {
    const RiffChunk* found = nullptr;
    for (const RiffChunk& c : top_.chunks) {
      if (c.id != id) continue;
      if (found != nullptr) return nullptr;  // a second one makes the file ambiguous
      found = &c;
    }
    return found;
  }

  // Samples of the "data" chunk, interleaved left, right.
  std::vector<int16_t> samples() const {
    std::vector<int16_t> out;
    const RiffChunk* data = chunk("data");
    if (data == nullptr) return out;
    for (size_t i = 0; i + 1 < data->size; i += 2) {
      out.push_back(static_cast<int16_t>(readU16(bytes_, data->payloadOffset + i)));
    }
    return out;
  }

  std::vector<uint8_t> bytes_;
  ChunkScan top_;
};

TEST_P(CueFileTest, IsAWaveFormOfTheExpectedWholeSize) {
  EXPECT_EQ(bytes_.size(), GetParam().wholeSize);
  EXPECT_EQ(readTag(bytes_, 0), "RIFF");
  EXPECT_EQ(readU32(bytes_, 4), bytes_.size() - 8) << "RIFF size field must cover the rest";
  EXPECT_EQ(readTag(bytes_, 8), "WAVE");
}

TEST_P(CueFileTest, ChunksFillTheFileInTheExpectedOrder) {
  ASSERT_EQ(top_.error, "");
  std::vector<std::string> order;
  for (const RiffChunk& c : top_.chunks) order.push_back(c.id);
  EXPECT_EQ(order, GetParam().chunkOrder);
}

TEST_P(CueFileTest, FormatIsStereo16BitPcmAt22050Hz) {
  const RiffChunk* format = chunk("fmt ");
  ASSERT_NE(format, nullptr);
  ASSERT_EQ(format->size, 16u);
  const size_t at = format->payloadOffset;
  EXPECT_EQ(readU16(bytes_, at + 0), 1) << "format tag (PCM)";
  EXPECT_EQ(readU16(bytes_, at + 2), 2) << "channels";
  EXPECT_EQ(readU32(bytes_, at + 4), 22050u) << "samples per second";
  EXPECT_EQ(readU32(bytes_, at + 8), 88200u) << "bytes per second";
  EXPECT_EQ(readU16(bytes_, at + 12), 4) << "block align";
  EXPECT_EQ(readU16(bytes_, at + 14), 16) << "bits per sample";
}

TEST_P(CueFileTest, DataSizeAndFrameCountAgree) {
  const RiffChunk* data = chunk("data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->size, GetParam().dataSize);
  EXPECT_EQ(data->size % kFrameBytes, 0u) << "data must hold whole frames";
  if (const RiffChunk* fact = chunk("fact")) {
    ASSERT_EQ(fact->size, 4u);
    EXPECT_EQ(readU32(bytes_, fact->payloadOffset), data->size / kFrameBytes)
        << "fact must give the number of sample frames";
  }
}

TEST_P(CueFileTest, ListChunkIsAnInfoListNamingTheCue) {
  const RiffChunk* list = chunk("LIST");
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->size, 4u);
  ASSERT_EQ(readTag(bytes_, list->payloadOffset), "INFO");
  const ChunkScan entries =
      scanChunks(bytes_, list->payloadOffset + 4, list->payloadOffset + list->size);
  ASSERT_EQ(entries.error, "");
  ASSERT_FALSE(entries.chunks.empty());
  std::string name;
  for (const RiffChunk& entry : entries.chunks) {
    ASSERT_GT(entry.size, 0u) << entry.id;
    // INFO texts are NUL-terminated strings.
    EXPECT_EQ(bytes_[entry.payloadOffset + entry.size - 1], 0) << entry.id << " lacks its NUL";
    if (entry.id == "INAM") {
      name.assign(reinterpret_cast<const char*>(&bytes_[entry.payloadOffset]), entry.size - 1);
    }
  }
  EXPECT_EQ(name, GetParam().infoName);
}

TEST_P(CueFileTest, BothChannelsAreAudibleAndDoNotClip) {
  const std::vector<int16_t> all = samples();
  ASSERT_FALSE(all.empty());
  for (size_t channel = 0; channel < kChannels; ++channel) {
    double sumOfSquares = 0.0;
    int peak = 0;
    for (size_t i = channel; i < all.size(); i += kChannels) {
      sumOfSquares += static_cast<double>(all[i]) * all[i];
      peak = std::max(peak, std::abs(static_cast<int>(all[i])));
    }
    const double rms = std::sqrt(sumOfSquares / static_cast<double>(all.size() / kChannels));
    EXPECT_GT(rms / kFullScale, 0.03) << "channel " << channel << " is close to silence";
    EXPECT_LT(peak / kFullScale, 0.9) << "channel " << channel << " reaches full scale";
  }
}

TEST_P(CueFileTest, StartsAndEndsOnSilenceSoItDoesNotClick) {
  const std::vector<int16_t> all = samples();
  const size_t edgeSamples = 11 * kChannels;  // 0.5 ms
  ASSERT_GT(all.size(), 2 * edgeSamples);
  const int limit = static_cast<int>(0.02 * kFullScale);
  for (size_t i = 0; i < edgeSamples; ++i) {
    EXPECT_LE(std::abs(static_cast<int>(all[i])), limit) << "sample " << i << " at the start";
    const size_t fromEnd = all.size() - 1 - i;
    EXPECT_LE(std::abs(static_cast<int>(all[fromEnd])), limit)
        << "sample " << fromEnd << " at the end";
  }
}

// The chime and the lock cue are two strokes, the failure cue three buzzes:
// the level over 20 ms windows jumps up once for each.
TEST_P(CueFileTest, SoundsItsStrokes) {
  const std::vector<int16_t> all = samples();
  const size_t windowSamples = 441 * kChannels;
  std::vector<double> levels;
  for (size_t at = 0; at + windowSamples <= all.size(); at += windowSamples) {
    double sum = 0.0;
    for (size_t i = at; i < at + windowSamples; ++i) sum += static_cast<double>(all[i]) * all[i];
    levels.push_back(std::sqrt(sum / windowSamples));
  }
  ASSERT_FALSE(levels.empty());
  const double loudest = *std::max_element(levels.begin(), levels.end());
  int onsets = 0;
  bool rising = false;
  for (size_t w = 0; w < levels.size(); ++w) {
    // Before the first window there is silence.
    const double before = w >= 2 ? std::min(levels[w - 1], levels[w - 2]) : 0.0;
    const bool jump = levels[w] > 1.5 * before && levels[w] > 0.1 * loudest;
    if (jump && !rising) ++onsets;
    rising = jump;
  }
  EXPECT_EQ(onsets, GetParam().strokes);
}

INSTANTIATE_TEST_SUITE_P(Cues, CueFileTest, ::testing::ValuesIn(kCueExpectations),
                         [](const auto& info) { return std::string(info.param.cueName); });

}  // namespace
