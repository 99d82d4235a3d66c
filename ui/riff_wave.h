// Reading and writing RIFF WAVE blocks of PCM data, and PCM silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace riff {

// The "fmt " and "data" chunks' contents of a RIFF WAVE block; nothing when
// the block is not such a file.
struct WaveParts {
  std::span<const std::byte> format;
  std::span<const std::byte> samples;
};
std::optional<WaveParts> waveParts(std::span<const std::byte> block);

// ms milliseconds of silence in the PCM format of this "fmt " chunk, whole
// frames (rounded down); nothing when the chunk gives no frame size.
std::optional<std::vector<std::byte>> pcmSilence(std::span<const std::byte> format, uint32_t ms);

// How long the PCM samples sound in this format, in milliseconds; 0 when the
// chunk gives no rate.
uint32_t pcmDurationMs(std::span<const std::byte> format, size_t sampleBytes);

// One RIFF WAVE block that sounds the PCM data of the given blocks one after
// the other, in the format of the first, then silenceAfterMs of silence
// (pcmSilence); empty when a block is not such a file or its format differs
// from the first one's.
std::vector<std::byte> joinWaveBlocks(std::span<const std::span<const std::byte>> blocks,
                                      uint32_t silenceAfterMs = 0);

}  // namespace riff
