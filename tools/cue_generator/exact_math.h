// Sine and exponential from + - * / only.
//
// The generated cues are committed and a test rebuilds them byte for byte, so
// the synthesis must not depend on how a particular C library rounds sin()
// or exp(). Plain IEEE arithmetic gives the same bits everywhere.
#pragma once

// sin(2 pi turns) for any finite turns.
inline double sineOfTurns(double turns) {
  double x = turns - static_cast<double>(static_cast<long long>(turns));  // (-1, 1)
  if (x >= 0.5) x -= 1.0;
  if (x < -0.5) x += 1.0;
  // Fold into a quarter turn either side of zero, where the series is short.
  if (x > 0.25) x = 0.5 - x;
  if (x < -0.25) x = -0.5 - x;
  const double theta = x * 6.283185307179586;
  const double theta2 = theta * theta;
  // Taylor series to theta^15: error below 1e-11 over [-pi/2, pi/2].
  double term = theta;
  double sum = theta;
  for (int n = 2; n <= 14; n += 2) {
    term *= -theta2 / static_cast<double>(n * (n + 1));
    sum += term;
  }
  return sum;
}

// e^(-x) for x >= 0.
inline double expNegative(double x) {
  int halvings = 0;
  while (x > 0.0625) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 10; ++n) {
    term *= -x / static_cast<double>(n);
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

// Raised-cosine ramp: 0 at progress 0, 1 at progress 1, flat at both ends.
inline double smoothRamp(double progress) {
  if (progress <= 0.0) return 0.0;
  if (progress >= 1.0) return 1.0;
  const double s = sineOfTurns(progress * 0.25);
  return s * s;
}
