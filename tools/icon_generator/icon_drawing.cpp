#include "tools/icon_generator/icon_drawing.h"

#include <algorithm>
#include <cmath>

namespace {

struct Color {
  double r, g, b;
};

// Samples per pixel along each axis: edges anti-aliased at every size.
constexpr int kSamples = 8;

// The rounded square, in units of the icon's width.
constexpr double kMargin = 0.04;
constexpr double kCorner = 0.2;

bool inRoundedSquare(double x, double y) {
  const double low = kMargin + kCorner;
  const double high = 1.0 - kMargin - kCorner;
  const double dx = x < low ? low - x : (x > high ? x - high : 0.0);
  const double dy = y < low ? low - y : (y > high ? y - high : 0.0);
  if (x < kMargin || x > 1.0 - kMargin || y < kMargin || y > 1.0 - kMargin) return false;
  return dx * dx + dy * dy <= kCorner * kCorner;
}

// A drop standing on its round end: a circle, and above it a point whose
// sides run straight down to the circle's widest row.
struct Drop {
  double centerX, centerY, radius, tipY;

  bool contains(double x, double y) const {
    const double dx = x - centerX;
    const double dy = y - centerY;
    if (dx * dx + dy * dy <= radius * radius) return true;
    if (y < tipY || y > centerY) return false;
    const double halfWidth = radius * (y - tipY) / (centerY - tipY);
    return std::fabs(dx) <= halfWidth;
  }
};

constexpr Drop kOuterFlame = {0.5, 0.62, 0.24, 0.12};
constexpr Drop kInnerFlame = {0.5, 0.69, 0.13, 0.36};

constexpr Color kSquareTop = {40, 90, 190};
constexpr Color kSquareBottom = {12, 30, 90};
constexpr Color kOuterColor = {255, 120, 20};
constexpr Color kInnerColor = {255, 225, 90};

Color mix(const Color& a, const Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t channel(double value) {
  return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5);
}

}  // namespace

RgbaImage drawIcon(int size) {
  RgbaImage image;
  image.size = size;
  image.pixels.resize(static_cast<size_t>(size) * size * 4);
  const double step = 1.0 / (static_cast<double>(size) * kSamples);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      // Colour summed over the samples the square covers, and their count.
      Color sum = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (column * kSamples + sx + 0.5) * step;
          const double y = (row * kSamples + sy + 0.5) * step;
          if (!inRoundedSquare(x, y)) continue;
          Color here = mix(kSquareTop, kSquareBottom, y);
          if (kInnerFlame.contains(x, y)) {
            here = kInnerColor;
          } else if (kOuterFlame.contains(x, y)) {
            here = kOuterColor;
          }
          sum = {sum.r + here.r, sum.g + here.g, sum.b + here.b};
          ++covered;
        }
      }
      uint8_t* pixel = &image.pixels[(static_cast<size_t>(row) * size + column) * 4];
      if (covered == 0) continue;  // fully transparent, black
      pixel[0] = channel(sum.r / covered);
      pixel[1] = channel(sum.g / covered);
      pixel[2] = channel(sum.b / covered);
      pixel[3] = channel(255.0 * covered / (kSamples * kSamples));
    }
  }
  return image;
}
