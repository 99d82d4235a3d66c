#include "tests/cues/cue_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kFullScale = 32768.0;

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t size = 2; size <= n; size *= 2) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(size));
    for (size_t start = 0; start < n; start += size) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < size / 2; ++k) {
        const std::complex<double> u = a[start + k];
        const std::complex<double> v = a[start + k + size / 2] * w;
        a[start + k] = u + v;
        a[start + k + size / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

std::vector<double> monoOf(const std::vector<int16_t>& interleaved) {
  std::vector<double> mono;
  mono.reserve(interleaved.size() / 2);
  for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
    mono.push_back((interleaved[i] + interleaved[i + 1]) / (2.0 * kFullScale));
  }
  return mono;
}

std::vector<double> windowLevels(const std::vector<double>& mono, size_t windowFrames) {
  std::vector<double> levels;
  for (size_t at = 0; at + windowFrames <= mono.size(); at += windowFrames) {
    double sum = 0.0;
    for (size_t i = at; i < at + windowFrames; ++i) sum += mono[i] * mono[i];
    levels.push_back(std::sqrt(sum / static_cast<double>(windowFrames)));
  }
  return levels;
}

double soundingSeconds(const std::vector<double>& mono) {
  constexpr size_t kWindow = 221;  // 10 ms
  const std::vector<double> levels = windowLevels(mono, kWindow);
  if (levels.empty()) return 0.0;
  const double threshold = *std::max_element(levels.begin(), levels.end()) * std::pow(10.0, -30.0 / 20.0);
  const auto first = std::find_if(levels.begin(), levels.end(), [&](double l) { return l >= threshold; });
  const auto last = std::find_if(levels.rbegin(), levels.rend(), [&](double l) { return l >= threshold; });
  const auto windows = static_cast<double>(levels.rend() - last - (first - levels.begin()));
  return windows * kWindow / kMeasureRate;
}

std::vector<double> strokeOnsets(const std::vector<double>& mono) {
  constexpr size_t kWindow = 441;  // 20 ms
  const std::vector<double> levels = windowLevels(mono, kWindow);
  std::vector<double> onsets;
  if (levels.empty()) return onsets;
  const double loudest = *std::max_element(levels.begin(), levels.end());
  bool rising = false;
  for (size_t w = 0; w < levels.size(); ++w) {
    // Before the first window there is silence.
    const double before = w >= 2 ? std::min(levels[w - 1], levels[w - 2]) : 0.0;
    const bool jump = levels[w] > 1.5 * before && levels[w] > 0.1 * loudest;
    if (jump && !rising) onsets.push_back(static_cast<double>(w * kWindow) / kMeasureRate);
    rising = jump;
  }
  return onsets;
}

double loudest100ms(const std::vector<double>& mono) {
  constexpr size_t kLength = 2205;
  constexpr size_t kStep = 221;
  double loudest = 0.0;
  for (size_t at = 0; at + kLength <= mono.size(); at += kStep) {
    double sum = 0.0;
    for (size_t i = at; i < at + kLength; ++i) sum += mono[i] * mono[i];
    loudest = std::max(loudest, std::sqrt(sum / kLength));
  }
  return loudest;
}

double rmsOf(const std::vector<double>& mono) {
  if (mono.empty()) return 0.0;
  double sum = 0.0;
  for (double v : mono) sum += v * v;
  return std::sqrt(sum / static_cast<double>(mono.size()));
}

std::vector<double> firstSeconds(const std::vector<double>& mono, double seconds) {
  const auto frames = std::min(mono.size(), static_cast<size_t>(seconds * kMeasureRate));
  return {mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(frames)};
}

double Spectrum::bandPower(double lowHz, double highHz) const {
  double sum = 0.0;
  const auto first = static_cast<size_t>(std::ceil(lowHz / binHz));
  for (size_t i = first; i < power.size() && static_cast<double>(i) * binHz <= highHz; ++i) sum += power[i];
  return sum;
}

double Spectrum::strongestHz(double lowHz) const {
  const auto first = static_cast<size_t>(std::ceil(lowHz / binHz));
  if (first >= power.size()) return 0.0;
  const auto strongest = std::max_element(power.begin() + static_cast<std::ptrdiff_t>(first), power.end());
  return static_cast<double>(strongest - power.begin()) * binHz;
}

Spectrum spectrumOf(const std::vector<double>& mono) {
  size_t n = 1;
  while (n < mono.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  std::copy(mono.begin(), mono.end(), a.begin());
  fft(a);
  Spectrum spectrum;
  spectrum.binHz = kMeasureRate / static_cast<double>(n);
  spectrum.power.reserve(n / 2);
  for (size_t i = 0; i < n / 2; ++i) spectrum.power.push_back(std::norm(a[i]));
  return spectrum;
}

std::vector<double> engineNoise(size_t frames, double fundamentalHz, double rms) {
  constexpr int kHarmonics = 40;
  uint32_t state = 0x2545F491u;
  auto uniform = [&state] {  // xorshift32, in [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  };
  std::vector<double> offsets;
  for (int k = 0; k < kHarmonics; ++k) offsets.push_back(uniform() * std::numbers::pi);
  std::vector<double> noise(frames);
  double turns = 0.0;   // of the fundamental
  double rumble = 0.0;  // white noise through a one-pole low pass near 300 Hz
  const double pole = std::exp(-2.0 * std::numbers::pi * 300.0 / kMeasureRate);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kMeasureRate;
    // The engine's speed wobbles by a few per cent, as under a driver's foot.
    const double hz = fundamentalHz * (1.0 + 0.03 * std::sin(2.0 * std::numbers::pi * 1.3 * t) +
                                       0.01 * std::sin(2.0 * std::numbers::pi * 7.0 * t));
    turns += hz / kMeasureRate;
    double tone = 0.0;
    for (int k = 1; k <= kHarmonics; ++k) {
      tone += std::sin(2.0 * std::numbers::pi * k * turns + offsets[k - 1]) / k;
    }
    rumble = pole * rumble + (1.0 - pole) * uniform();
    noise[i] = tone + 8.0 * rumble;
  }
  double sum = 0.0;
  for (double v : noise) sum += v * v;
  const double scale = rms / std::sqrt(sum / static_cast<double>(frames));
  for (double& v : noise) v *= scale;
  return noise;
}

double bandSnrDb(const std::vector<double>& cue, const std::vector<double>& noise) {
  std::vector<double> mixed(noise);
  for (size_t i = 0; i < mixed.size() && i < cue.size(); ++i) mixed[i] += cue[i];
  const double partialHz = spectrumOf(cue).strongestHz(50.0);
  const double low = partialHz / std::pow(2.0, 1.0 / 6.0);
  const double high = partialHz * std::pow(2.0, 1.0 / 6.0);
  const double noisePower = spectrumOf(noise).bandPower(low, high);
  const double added = spectrumOf(mixed).bandPower(low, high) - noisePower;
  if (added <= 0.0 || noisePower <= 0.0) return -100.0;
  return 10.0 * std::log10(added / noisePower);
}
