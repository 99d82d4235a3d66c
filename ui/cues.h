// The cue player: plays the WAVE blocks embedded in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/trainer_state.h"

// The cue's complete RIFF WAVE block inside the program's image; empty when
// the resource is missing. The memory lives as long as the program.
std::span<const std::byte> cueBlock(Cue cue);

// The "fmt " and "data" chunks' contents of a RIFF WAVE block; nothing when
// the block is not such a file.
struct WaveParts {
  std::span<const std::byte> format;
  std::span<const std::byte> samples;
};
std::optional<WaveParts> waveParts(std::span<const std::byte> block);

// One RIFF WAVE block that sounds the PCM data of the given blocks one after
// the other, in the format of the first, then silenceAfterMs of silence
// (whole frames, rounded down); empty when a block is not such a file or its
// format differs from the first one's.
std::vector<std::byte> joinWaveBlocks(std::span<const std::span<const std::byte>> blocks,
                                      uint32_t silenceAfterMs = 0);

// What the cue player hands to the system's player for the cue blocks of
// one event: them joined, then a second of silence. Whatever of a block's
// end a sound output drops or plays again when the next block starts is
// silence then, not the cue.
inline constexpr uint32_t kCueSilenceAfterMs = 1000;
std::vector<std::byte> cueSoundBlock(std::span<const std::span<const std::byte>> blocks);

// Hands a whole WAVE block to the system's player and returns at once; the
// block must stay in place until the next call, which cuts it off. An empty
// block only stops what is sounding.
using WaveOutput = std::function<void(std::span<const std::byte> block)>;
// The system's player: one waveOut device, opened and started at once and
// kept open (ui/wave_out.h).
WaveOutput systemWaveOutput();

// The cues asked for while one event is handled sound one after the other,
// each to its end (the locking press's chime, then the lock cue); the cues of
// a later event cut off what is still sounding.
class CuePlayer {
 public:
  explicit CuePlayer(WaveOutput output = systemWaveOutput()) : output_(std::move(output)) {}
  // Stops the block that is still sounding before it is freed.
  ~CuePlayer();
  CuePlayer(const CuePlayer&) = delete;
  CuePlayer& operator=(const CuePlayer&) = delete;

  void request(Cue cue) { requested_.push_back(cue); }
  // Plays what was requested since the last call, if anything.
  void playRequested();

 private:
  WaveOutput output_;
  std::vector<Cue> requested_;
  std::vector<std::byte> playing_;  // the block the system's player reads
};
