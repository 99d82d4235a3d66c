// What a listener can tell the cues apart by, measured from their samples:
// when they sound, how loud, at which pitch, and how well they carry over an
// engine's roar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr double kMeasureRate = 22050.0;

// The left and right channels of interleaved 16-bit stereo, averaged, as a
// share of full scale.
std::vector<double> monoOf(const std::vector<int16_t>& interleaved);

// RMS over consecutive windows of windowFrames frames.
std::vector<double> windowLevels(const std::vector<double>& mono, size_t windowFrames);

// Seconds from the first to the end of the last 10 ms window within 30 dB of
// the loudest one: how long the cue is heard.
double soundingSeconds(const std::vector<double>& mono);

// Start times in seconds of the strokes: the level over 20 ms windows jumping
// up from the quieter of the two windows before.
std::vector<double> strokeOnsets(const std::vector<double>& mono);

// The loudest RMS over 100 ms: how loud the cue sounds at its loudest.
double loudest100ms(const std::vector<double>& mono);

// The RMS of the whole cue, its silences included: how loud it sounds as a
// whole.
double rmsOf(const std::vector<double>& mono);

// The first seconds of the cue, or all of it when it is shorter.
std::vector<double> firstSeconds(const std::vector<double>& mono, double seconds);

// Power spectrum of the samples, zero-padded to a power of two; bin i is at
// i * binHz.
struct Spectrum {
  std::vector<double> power;
  double binHz = 0.0;

  // The power of the bins from lowHz up to highHz.
  double bandPower(double lowHz, double highHz) const;
  // The frequency of the strongest bin from lowHz up.
  double strongestHz(double lowHz) const;
};
Spectrum spectrumOf(const std::vector<double>& mono);

// An engine at full throttle: a firing tone at fundamentalHz with harmonics
// falling as 1/k and a wobble in its speed, over low rumbling noise; frames
// frames at the given RMS. The same samples on every run.
std::vector<double> engineNoise(size_t frames, double fundamentalHz, double rms);

// The cue mixed into noise: the power the cue adds in the third of an octave
// around its strongest partial, against the noise's own power there, in dB.
double bandSnrDb(const std::vector<double>& cue, const std::vector<double>& noise);
