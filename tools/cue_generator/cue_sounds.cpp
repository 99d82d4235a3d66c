#include "tools/cue_generator/cue_sounds.h"

#include <algorithm>
#include <span>

#include "tools/cue_generator/exact_math.h"
#include "tools/cue_generator/wave_block.h"

namespace {

// One mode of a struck body: its frequency as a multiple of the stroke's
// fundamental, its starting level and how fast it dies away.
struct Partial {
  double ratio;
  double amplitude;
  double decaySeconds;  // time constant of the exponential decay
};

struct Stroke {
  double startSeconds;
  double fundamentalHz;
  double gainLeft;
  double gainRight;
  std::span<const Partial> partials;
  double noiseLevel = 0.0;  // strike noise, as a share of the first partial
  double lengthSeconds = 0.0;  // a held tone is let go after this; 0 lets it ring out
};

// Long enough to hide the onset step, short enough to keep a struck attack.
constexpr double kAttackSeconds = 0.004;
constexpr double kNoiseDecaySeconds = 0.004;
// A held tone is let go this smoothly: no click, yet a clear end.
constexpr double kReleaseSeconds = 0.02;
// Partials above this would fold back below the Nyquist frequency.
constexpr double kHighestPartialHz = 10000.0;

class StereoMix {
 public:
  explicit StereoMix(uint32_t frameCount) : left_(frameCount), right_(frameCount) {}

  void add(const Stroke& stroke) {
    const auto first = static_cast<uint32_t>(stroke.startSeconds * kSampleRate);
    uint32_t noiseState = 0x9E3779B9u;  // fixed seed: every run makes the same bytes
    for (uint32_t frame = first; frame < left_.size(); ++frame) {
      const double t = static_cast<double>(frame - first) / kSampleRate;
      if (stroke.lengthSeconds > 0.0 && t >= stroke.lengthSeconds) break;
      double value = 0.0;
      for (const Partial& partial : stroke.partials) {
        const double hz = stroke.fundamentalHz * partial.ratio;
        if (hz >= kHighestPartialHz) continue;
        value += partial.amplitude * expNegative(t / partial.decaySeconds) * sineOfTurns(hz * t);
      }
      if (stroke.noiseLevel > 0.0) {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        const double noise = static_cast<double>(static_cast<int32_t>(noiseState)) / 2147483648.0;
        value += stroke.noiseLevel * expNegative(t / kNoiseDecaySeconds) * noise;
      }
      value *= smoothRamp(t / kAttackSeconds);
      if (stroke.lengthSeconds > 0.0) value *= smoothRamp((stroke.lengthSeconds - t) / kReleaseSeconds);
      left_[frame] += stroke.gainLeft * value;
      right_[frame] += stroke.gainRight * value;
    }
  }

  // Fades the last fadeSeconds to silence, scales the loudest sample to
  // peakLevel (a share of full scale) and rounds to 16 bits.
  std::vector<int16_t> finish(double fadeSeconds, double peakLevel) {
    const size_t frames = left_.size();
    const auto fadeFrames = static_cast<size_t>(fadeSeconds * kSampleRate);
    for (size_t i = 0; i < fadeFrames && i < frames; ++i) {
      // The last frame gets gain 0, so the cue ends exactly on silence.
      const double gain = smoothRamp(static_cast<double>(i) / static_cast<double>(fadeFrames));
      left_[frames - 1 - i] *= gain;
      right_[frames - 1 - i] *= gain;
    }
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      peak = std::max({peak, left_[i], -left_[i], right_[i], -right_[i]});
    }
    const double scale = peak > 0.0 ? peakLevel * 32767.0 / peak : 0.0;
    std::vector<int16_t> samples;
    samples.reserve(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
      samples.push_back(toSample(left_[i] * scale));
      samples.push_back(toSample(right_[i] * scale));
    }
    return samples;
  }

 private:
  static int16_t toSample(double value) {
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
  }

  std::vector<double> left_;
  std::vector<double> right_;
};

// A small tuned bell: near-harmonic, upper partials fading first.
constexpr Partial kChimePartials[] = {
    {1.0, 1.00, 0.42},
    {2.0, 0.30, 0.20},
    {3.0, 0.10, 0.12},
    {4.16, 0.05, 0.06},
};

// A struck steel bar: inharmonic upper modes give the clang and die within
// a tenth of a second, the fundamental rings on.
constexpr Partial kBarPartials[] = {
    {1.00, 1.00, 1.2},
    {2.76, 0.45, 0.09},
    {5.40, 0.25, 0.05},
    {8.93, 0.12, 0.03},
};

// A buzzer: odd harmonics of a held tone that barely sags, so it is heard as
// a flat electric "wrong" rather than a bell or a clang.
constexpr Partial kBuzzPartials[] = {
    {1.0, 1.00, 2.0},
    {3.0, 0.30, 1.0},
    {5.0, 0.15, 0.6},
    {7.0, 0.08, 0.4},
};

}  // namespace

std::vector<int16_t> synthesizePassDoneChime(uint32_t frameCount) {
  StereoMix mix(frameCount);
  // E5 then C5, the first a little to the left and the second to the right.
  mix.add({.startSeconds = 0.0, .fundamentalHz = 659.26, .gainLeft = 1.0, .gainRight = 0.8,
           .partials = kChimePartials});
  mix.add({.startSeconds = 0.42, .fundamentalHz = 523.25, .gainLeft = 0.8, .gainRight = 1.0,
           .partials = kChimePartials});
  return mix.finish(0.15, 0.5);  // soft: the loudest sample at half of full scale
}

std::vector<int16_t> synthesizeLockStrokes(uint32_t frameCount) {
  StereoMix mix(frameCount);
  // A bolt shot home: a short damped strike, then the bar struck again and
  // left to ring. Two strokes within a fifth of a second, below the chime,
  // so the locking press is told from any other at once.
  mix.add({.startSeconds = 0.0, .fundamentalHz = 493.88, .gainLeft = 1.0, .gainRight = 1.0,
           .partials = kBarPartials, .noiseLevel = 0.8, .lengthSeconds = 0.08});
  mix.add({.startSeconds = 0.2, .fundamentalHz = 493.88, .gainLeft = 1.0, .gainRight = 1.0,
           .partials = kBarPartials, .noiseLevel = 0.8});
  return mix.finish(0.15, 0.75);
}

std::vector<int16_t> synthesizeFailedBuzzes(uint32_t frameCount) {
  StereoMix mix(frameCount);
  // Three held buzzes on B5, evenly spaced: above an engine's roar and its
  // first harmonics, above the chime and the lock strokes, and three even
  // beats against their two decaying strokes.
  for (double start : {0.0, 0.4, 0.8}) {
    mix.add({.startSeconds = start, .fundamentalHz = 987.77, .gainLeft = 1.0, .gainRight = 1.0,
             .partials = kBuzzPartials, .lengthSeconds = 0.3});
  }
  return mix.finish(0.05, 0.26);
}
