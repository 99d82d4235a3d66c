// What makes a float or double of a game's memory a clock: over two steps it
// grew by 0.5 to 2 times the wall time that passed, both steps by the same
// amount within 2 %, and it is neither tiny nor huge. The live check of the
// capture and the check of a capture's frames hold fields to the same rule.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace capture {

// The field's value at bytes, or nullopt when it is no finite number.
inline std::optional<double> fieldValue(const uint8_t* bytes, bool isDouble) {
  double value;
  if (isDouble) {
    std::memcpy(&value, bytes, sizeof value);
  } else {
    float single;
    std::memcpy(&single, bytes, sizeof single);
    value = single;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Three values read step1 and step2 seconds apart.
inline bool growsLikeClock(double v0, double v1, double v2, double step1, double step2) {
  constexpr double kLowestRate = 0.5;
  constexpr double kHighestRate = 2.0;
  constexpr double kStepsAgree = 0.02;
  // Values this small move too little in a step to tell a clock by.
  constexpr double kSmallestClock = 1.0;
  constexpr double kLargestClock = 1e7;
  if (v0 < kSmallestClock || v2 > kLargestClock) return false;
  const double rate1 = (v1 - v0) / step1;
  const double rate2 = (v2 - v1) / step2;
  return rate1 >= kLowestRate && rate1 <= kHighestRate &&
         std::fabs(rate2 - rate1) <= kStepsAgree * rate1;
}

}  // namespace capture
