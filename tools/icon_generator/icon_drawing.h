// The program's icon, drawn at any size: a flame on a rounded blue square.
#pragma once

#include <cstdint>
#include <vector>

// Straight (not premultiplied) RGBA, rows top down.
struct RgbaImage {
  int size = 0;  // width and height
  std::vector<uint8_t> pixels;  // size * size * 4 bytes: R, G, B, A
};

// The same pixels on every run and machine: only +, -, *, / and sqrt, each
// rounded as IEEE 754 prescribes.
RgbaImage drawIcon(int size);
