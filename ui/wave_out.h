// The system's sound output, one waveOut device, behind the seam the sound
// thread plays through (ui/sound_thread.h).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <memory>
#include <span>

// One output device for PCM samples. Any call may block while the sound
// server does not answer, so only the sound thread calls it. A call that
// fails says the device is dead: it is closed and opened again later.
class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  // Opens the device for samples in this "fmt " chunk's format; false when
  // it cannot be opened.
  virtual bool open(std::span<const std::byte> format) = 0;
  // Starts the samples on the open device, which holds nothing else; they
  // must stay in place until stop() or close() has given them back. False
  // when the device took nothing.
  virtual bool start(std::span<const std::byte> samples) = 0;
  // Cuts off what was started, if anything, and gives the samples back;
  // false when the device failed (it may still hold them), which is how a
  // device that died while idle shows.
  virtual bool stop() = 0;
  // Closes the device; what it held is given back.
  virtual void close() = 0;
};

class WaveOutDevice final : public WaveOutput {
 public:
  WaveOutDevice() = default;
  ~WaveOutDevice() override { close(); }
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  bool open(std::span<const std::byte> format) override;
  bool start(std::span<const std::byte> samples) override;
  bool stop() override;
  void close() override;

 private:
  HWAVEOUT device_ = nullptr;
  WAVEHDR header_{};
  bool started_ = false;  // header_ is prepared and handed to the device
};

// The system's default output device.
std::unique_ptr<WaveOutput> systemWaveOutput();
