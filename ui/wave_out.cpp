#include "ui/wave_out.h"

#include <cstring>

bool WaveOutDevice::open(std::span<const std::byte> format) {
  close();
  if (format.size() < 16) return false;
  WAVEFORMATEX opening{};
  std::memcpy(&opening, format.data(), 16);  // PCM: the fields up to cbSize
  opening.cbSize = 0;
  // Kept open from here on. Under Wine each open is a new stream of the
  // sound server: Wine counts its blocks played by its own clock, so what
  // the server did not take while the stream was starting is skipped, and a
  // close disconnects the stream with the rest of the block still unplayed.
  if (waveOutOpen(&device_, WAVE_MAPPER, &opening, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return false;
  }
  return true;
}

bool WaveOutDevice::start(std::span<const std::byte> samples) {
  if (device_ == nullptr || started_) return false;
  header_ = {};
  // The device only reads the data.
  header_.lpData = reinterpret_cast<LPSTR>(const_cast<std::byte*>(samples.data()));
  header_.dwBufferLength = static_cast<DWORD>(samples.size());
  if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
  if (waveOutWrite(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device_, &header_, sizeof header_);
    return false;
  }
  started_ = true;
  return true;
}

bool WaveOutDevice::stop() {
  if (device_ == nullptr) return false;
  // Marks the header done at once, so it can be unprepared and its block
  // freed. Under Wine a device whose sound server went away fails here,
  // started or not, and a started header stays with it until it is closed.
  if (waveOutReset(device_) != MMSYSERR_NOERROR) return false;
  if (!started_) return true;
  if (waveOutUnprepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
  started_ = false;
  return true;
}

void WaveOutDevice::close() {
  if (device_ == nullptr) return;
  waveOutReset(device_);
  if (started_) waveOutUnprepareHeader(device_, &header_, sizeof header_);
  started_ = false;
  waveOutClose(device_);
  device_ = nullptr;
}

std::unique_ptr<WaveOutput> systemWaveOutput() { return std::make_unique<WaveOutDevice>(); }
