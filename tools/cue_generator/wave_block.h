// Builds a complete RIFF WAVE file in memory: 16-bit stereo PCM at 22,050 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t kChannels = 2;
inline constexpr uint32_t kSampleRate = 22050;
inline constexpr uint16_t kBitsPerSample = 16;
inline constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

// One entry of the INFO list, e.g. id "INAM" with the cue's name.
struct InfoEntry {
  char id[5];
  std::string text;  // stored with its terminating NUL
};

struct WaveContents {
  std::vector<int16_t> samples;  // interleaved left, right
  bool withFactChunk = false;    // "fact" (frame count) between "fmt " and "data"
  std::vector<InfoEntry> info;   // written as a trailing "LIST" "INFO" chunk
};

// Chunk order: "fmt ", optional "fact", "data", "LIST". Odd-sized chunks get
// the pad byte RIFF requires.
std::vector<uint8_t> makeWaveBlock(const WaveContents& contents);
