// The cue player: sounds the WAVE blocks embedded in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/trainer_state.h"
#include "ui/sound_thread.h"

// The cue's complete RIFF WAVE block inside the program's image; empty when
// the resource is missing. The memory lives as long as the program.
std::span<const std::byte> cueBlock(Cue cue);

// What the cue player hands to the sound thread for the cue blocks of one
// event: them joined, then a second of silence. Whatever of a block's end a
// sound output drops or plays again when the next block starts is silence
// then, not the cue.
inline constexpr uint32_t kCueSilenceAfterMs = 1000;
std::vector<std::byte> cueSoundBlock(std::span<const std::span<const std::byte>> blocks);

// The cues asked for while one event is handled sound one after the other,
// each to its end (the locking press's chime, then the lock cue); the cues of
// a later event cut off what is still sounding, or replace it if it has not
// started yet. Nothing here waits for the sound system: the device is the
// sound thread's.
class CuePlayer {
 public:
  explicit CuePlayer(std::unique_ptr<WaveOutput> output,
                     uint32_t retryPeriodMs = kSoundRetryPeriodMs);

  void request(Cue cue) { requested_.push_back(cue); }
  // Hands what was requested since the last call, if anything, to the sound
  // thread, and returns at once.
  void playRequested();

 private:
  std::vector<Cue> requested_;
  SoundThread sound_;
};
