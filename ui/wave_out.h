// The system's sound output for whole WAVE blocks, through one waveOut
// device that stays open between blocks.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class WaveOutDevice {
 public:
  WaveOutDevice() = default;
  ~WaveOutDevice() { close(); }
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  // Opens the device for blocks in this "fmt " chunk's format and sounds
  // silence for a while: the sound server's stream starts now, not on the
  // first block, whose start it would swallow under Wine.
  void warmUp(std::span<const std::byte> format, uint32_t ms);

  // Cuts off what is sounding and starts the block's PCM data, which must
  // stay in place until the next call; an empty block only stops. Returns
  // at once. A block the device cannot play sounds nothing.
  void play(std::span<const std::byte> block);

 private:
  void stop();
  void close();
  bool open(std::span<const std::byte> format);
  void queue(std::span<const std::byte> samples);

  HWAVEOUT device_ = nullptr;
  std::vector<std::byte> format_;  // the "fmt " chunk the device was opened with
  WAVEHDR header_{};
  bool queued_ = false;  // header_ is prepared and handed to the device
  std::vector<std::byte> silence_;  // what warmUp sounds
};
