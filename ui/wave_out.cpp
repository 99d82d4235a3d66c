#include "ui/wave_out.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ui/cues.h"

void WaveOutDevice::warmUp(std::span<const std::byte> format, uint32_t ms) {
  stop();
  if (!open(format)) return;
  const WAVEFORMATEX* opened = reinterpret_cast<const WAVEFORMATEX*>(format_.data());
  const size_t bytes = static_cast<size_t>(opened->nAvgBytesPerSec) * ms / 1000;
  const size_t frames = opened->nBlockAlign == 0 ? 0 : bytes / opened->nBlockAlign;
  silence_.assign(frames * opened->nBlockAlign,
                  opened->wBitsPerSample == 8 ? std::byte{0x80} : std::byte{0});
  queue(silence_);
}

void WaveOutDevice::play(std::span<const std::byte> block) {
  stop();
  if (block.empty()) return;
  const std::optional<WaveParts> wave = waveParts(block);
  if (!wave || !open(wave->format)) return;
  queue(wave->samples);
}

bool WaveOutDevice::open(std::span<const std::byte> format) {
  if (format.size() < 16) return false;
  if (device_ != nullptr && std::ranges::equal(format_, format)) return true;
  close();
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
  format_.assign(format.begin(), format.end());
  return true;
}

void WaveOutDevice::queue(std::span<const std::byte> samples) {
  header_ = {};
  // The device only reads the data.
  header_.lpData = reinterpret_cast<LPSTR>(const_cast<std::byte*>(samples.data()));
  header_.dwBufferLength = static_cast<DWORD>(samples.size());
  if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) return;
  if (waveOutWrite(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device_, &header_, sizeof header_);
    return;
  }
  queued_ = true;
}

void WaveOutDevice::stop() {
  if (!queued_) return;
  // Marks the header done at once, so it can be unprepared and its block freed.
  waveOutReset(device_);
  waveOutUnprepareHeader(device_, &header_, sizeof header_);
  queued_ = false;
}

void WaveOutDevice::close() {
  if (device_ == nullptr) return;
  stop();
  waveOutClose(device_);
  device_ = nullptr;
  format_.clear();
}
