// The three cues must be told apart by ear in a race, over the game's engine:
// each one's pitch, length, rhythm and level, measured from the committed
// files, held against the other two's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "tests/cues/cue_expectations.h"
#include "tests/cues/cue_measures.h"
#include "tests/support/riff_chunks.h"

namespace {

// An engine's roar: its firing tone sits between these as the revs change.
constexpr double kEngineLowHz = 100.0;
constexpr double kEngineHighHz = 300.0;

struct Measured {
  std::vector<double> mono;
  double soundingSeconds = 0.0;
  std::vector<double> onsets;
  double loudest100ms = 0.0;
  double rms = 0.0;
  double strongestHz = 0.0;
  double shareBelowEngineTop = 0.0;  // of the cue's power, below kEngineHighHz
  double worstEngineSnrDb = 0.0;     // over engine speeds across the roar's band
};

std::vector<int16_t> dataSamples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples;
  for (const RiffChunk& chunk : scanChunks(bytes, 12, bytes.size()).chunks) {
    if (chunk.id != "data") continue;
    for (size_t i = 0; i + 1 < chunk.size; i += 2) {
      samples.push_back(static_cast<int16_t>(readU16(bytes, chunk.payloadOffset + i)));
    }
  }
  return samples;
}

Measured measure(const CueExpectation& cue) {
  Measured m;
  m.mono = monoOf(dataSamples(readWholeFile(committedCuePath(cue))));
  if (m.mono.empty()) return m;
  m.soundingSeconds = soundingSeconds(m.mono);
  m.onsets = strokeOnsets(m.mono);
  m.loudest100ms = loudest100ms(m.mono);
  m.rms = rmsOf(m.mono);
  const Spectrum spectrum = spectrumOf(m.mono);
  m.strongestHz = spectrum.strongestHz(50.0);
  m.shareBelowEngineTop = spectrum.bandPower(0.0, kEngineHighHz) / spectrum.bandPower(0.0, kMeasureRate / 2);
  m.worstEngineSnrDb = 1000.0;
  for (double engineHz = kEngineLowHz; engineHz <= kEngineHighHz; engineHz += 20.0) {
    // The engine a little quieter than the cues at their loudest.
    const std::vector<double> engine = engineNoise(m.mono.size(), engineHz, 0.1);
    m.worstEngineSnrDb = std::min(m.worstEngineSnrDb, bandSnrDb(m.mono, engine));
  }
  return m;
}

class CueCharacterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const CueExpectation& cue : kCueExpectations) {
      const Measured& m = measured_[cue.cueName] = measure(cue);
      // The figures, for whoever changes a sound (ctest -V shows them).
      std::printf("%-12s %5.0f Hz strongest, heard %.2f s, loudest 100 ms %.1f dBFS, RMS %.1f dBFS, "
                  "%zu strokes, band SNR over an engine at worst %+.1f dB\n",
                  cue.cueName, m.strongestHz, m.soundingSeconds, 20.0 * std::log10(m.loudest100ms),
                  20.0 * std::log10(m.rms), m.onsets.size(), m.worstEngineSnrDb);
    }
  }
  static const Measured& of(const std::string& name) { return measured_.at(name); }

  static std::map<std::string, Measured> measured_;
};

std::map<std::string, Measured> CueCharacterTest::measured_;

const char* const kOthers[] = {"PassDoneCue", "LockedCue"};

double semitones(double high, double low) { return 12.0 * std::log2(high / low); }

double decibels(double a, double b) { return 20.0 * std::log10(a / b); }

TEST_F(CueCharacterTest, EveryCueSoundsAboveTheEngine) {
  for (const CueExpectation& cue : kCueExpectations) {
    SCOPED_TRACE(cue.cueName);
    const Measured& m = of(cue.cueName);
    ASSERT_FALSE(m.mono.empty()) << "cannot read " << cue.committedPath;
    EXPECT_GT(m.strongestHz, 1.5 * kEngineHighHz) << "its strongest partial is in the engine's band";
    EXPECT_LT(m.shareBelowEngineTop, 0.01) << "its power lies in the engine's band";
  }
}

TEST_F(CueCharacterTest, FailureCueSitsAboveTheOtherTwo) {
  const Measured& failed = of("FailedCue");
  for (const char* other : kOthers) {
    SCOPED_TRACE(other);
    EXPECT_GE(semitones(failed.strongestHz, of(other).strongestHz), 5.0)
        << failed.strongestHz << " Hz against " << of(other).strongestHz << " Hz";
  }
  // The chime and the lock cue are told apart by their rhythm and timbre too
  // (below), but never by those alone: not the same note.
  EXPECT_GE(std::abs(semitones(of("PassDoneCue").strongestHz, of("LockedCue").strongestHz)), 1.0);
}

TEST_F(CueCharacterTest, FailureCueCarriesBestOverAnEngine) {
  const Measured& failed = of("FailedCue");
  EXPECT_GE(failed.worstEngineSnrDb, 15.0);
  for (const CueExpectation& cue : kCueExpectations) {
    SCOPED_TRACE(cue.cueName);
    EXPECT_GE(of(cue.cueName).worstEngineSnrDb, 6.0) << "lost in the engine's roar";
  }
  for (const char* other : kOthers) {
    SCOPED_TRACE(other);
    EXPECT_GE(failed.worstEngineSnrDb, of(other).worstEngineSnrDb + 3.0)
        << "a press that failed must be the hardest cue to miss";
  }
}

// Each cue lasts long enough to be noticed in a race, and no two last so
// nearly the same that a shortened one could pass for another.
TEST_F(CueCharacterTest, LengthsStayApart) {
  EXPECT_GE(of("FailedCue").soundingSeconds, 1.0);
  for (size_t a = 0; a < kCueExpectations.size(); ++a) {
    for (size_t b = a + 1; b < kCueExpectations.size(); ++b) {
      const double first = of(kCueExpectations[a].cueName).soundingSeconds;
      const double second = of(kCueExpectations[b].cueName).soundingSeconds;
      SCOPED_TRACE(std::string(kCueExpectations[a].cueName) + " and " + kCueExpectations[b].cueName);
      EXPECT_GE(std::max(first, second) / std::min(first, second), 1.15) << first << " s, " << second << " s";
    }
  }
}

// Two strokes for the chime and the lock cue at different paces; three even
// beats for the failure cue.
TEST_F(CueCharacterTest, RhythmsStayApart) {
  const std::vector<double>& failed = of("FailedCue").onsets;
  ASSERT_EQ(failed.size(), 3u);
  const double firstGap = failed[1] - failed[0];
  const double secondGap = failed[2] - failed[1];
  EXPECT_NEAR(secondGap / firstGap, 1.0, 0.1) << "the beats are not even";
  for (const char* other : kOthers) {
    SCOPED_TRACE(other);
    ASSERT_EQ(of(other).onsets.size(), 2u);
  }
  const double chimeGap = of("PassDoneCue").onsets[1] - of("PassDoneCue").onsets[0];
  const double lockGap = of("LockedCue").onsets[1] - of("LockedCue").onsets[0];
  EXPECT_GE(std::max(chimeGap, lockGap) / std::min(chimeGap, lockGap), 1.2)
      << "the two strokes come at the same pace: " << chimeGap << " s, " << lockGap << " s";
}

// The locking press sounds the lock cue alone: the player, eyes on the race,
// must tell it from the chime of any other press before half a second is
// out, by its pitch and by its rhythm, and from the failure cue by its pitch.
TEST_F(CueCharacterTest, LockCueIsToldApartWithinItsFirstHalfSecond) {
  struct Case {
    const char* other;
    double semitonesApart;  // at least, between the strongest partials
    bool rhythmDiffers;     // a different number of strokes, or a pace 1.5 times apart
  };
  const Case cases[] = {
      {"PassDoneCue", 3.0, true},
      {"FailedCue", 5.0, false},
  };
  constexpr double kHalfSecond = 0.5;
  const std::vector<double> lock = firstSeconds(of("LockedCue").mono, kHalfSecond);
  ASSERT_FALSE(lock.empty());
  const double lockHz = spectrumOf(lock).strongestHz(50.0);
  const std::vector<double> lockStrokes = strokeOnsets(lock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    const std::vector<double> other = firstSeconds(of(c.other).mono, kHalfSecond);
    const double otherHz = spectrumOf(other).strongestHz(50.0);
    EXPECT_GE(std::abs(semitones(lockHz, otherHz)), c.semitonesApart)
        << lockHz << " Hz against " << otherHz << " Hz";
    if (!c.rhythmDiffers) continue;
    const std::vector<double> otherStrokes = strokeOnsets(other);
    if (lockStrokes.size() != otherStrokes.size()) continue;
    ASSERT_GE(lockStrokes.size(), 2u) << "one stroke each";
    const double lockGap = lockStrokes[1] - lockStrokes[0];
    const double otherGap = otherStrokes[1] - otherStrokes[0];
    EXPECT_GE(std::max(lockGap, otherGap) / std::min(lockGap, otherGap), 1.5)
        << "two strokes at the same pace: " << lockGap << " s, " << otherGap << " s";
  }
}

// As a whole the lock cue is as loud as the others: an answer quieter than
// the chime before it was the last thing a player heard of a lock.
TEST_F(CueCharacterTest, LockCueIsAsLoudAsTheOthers) {
  for (const char* other : {"PassDoneCue", "FailedCue"}) {
    SCOPED_TRACE(other);
    ASSERT_GT(of(other).rms, 0.0);
    ASSERT_GT(of("LockedCue").rms, 0.0);
    EXPECT_LE(std::abs(decibels(of("LockedCue").rms, of(other).rms)), 3.0)
        << "RMS " << 20.0 * std::log10(of("LockedCue").rms) << " against "
        << 20.0 * std::log10(of(other).rms) << " dBFS";
  }
}

// At their loudest the cues are equally loud, so none drowns out or hides
// behind another.
TEST_F(CueCharacterTest, LevelsStayTogether) {
  for (size_t a = 0; a < kCueExpectations.size(); ++a) {
    for (size_t b = a + 1; b < kCueExpectations.size(); ++b) {
      const double first = of(kCueExpectations[a].cueName).loudest100ms;
      const double second = of(kCueExpectations[b].cueName).loudest100ms;
      SCOPED_TRACE(std::string(kCueExpectations[a].cueName) + " and " + kCueExpectations[b].cueName);
      ASSERT_GT(first, 0.0);
      ASSERT_GT(second, 0.0);
      EXPECT_LE(std::abs(decibels(first, second)), 3.0);
    }
  }
}

}  // namespace
