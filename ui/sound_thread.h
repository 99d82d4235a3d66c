// The thread that owns the sound device: every call into the sound system
// runs there, never on the window's thread, since any of them may block for
// as long as the sound server does not answer (30 s for a stopped one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "ui/wave_out.h"

// How often a device that could not be opened, or that died, is tried
// again, and how often an idle device is asked whether it still works (a
// sound server that was restarted leaves it dead).
inline constexpr uint32_t kSoundRetryPeriodMs = 3000;
// At exit, how long the window waits for the thread to close the device.
inline constexpr uint32_t kSoundExitWaitMs = 1000;

class SoundThread {
 public:
  // Starts the thread, which opens the output at once in the format of this
  // "fmt " chunk and sounds a moment of silence on it: the sound server's
  // stream starts now, not on the first cue, whose start it would swallow
  // under Wine.
  SoundThread(std::unique_ptr<WaveOutput> output, std::span<const std::byte> format,
              uint32_t retryPeriodMs = kSoundRetryPeriodMs);
  // Stops what sounds and closes the device. Waits kSoundExitWaitMs at most:
  // a thread held by a stalled sound server is left to end with the process.
  ~SoundThread();
  SoundThread(const SoundThread&) = delete;
  SoundThread& operator=(const SoundThread&) = delete;

  // Returns at once. The thread then cuts off what sounds and plays the
  // whole WAVE block; a block it has not started yet is replaced. Nothing
  // sounds while the device is not open.
  void play(std::vector<std::byte> block);

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
  std::thread thread_;
};
