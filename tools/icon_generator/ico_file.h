// An .ico file: one image for each size, the largest as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/icon_generator/icon_drawing.h"

// The sizes Windows asks for, from the small icon of a caption to the
// extra-large icons of Explorer.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
// Images from this size on are stored as PNG, which Windows reads from Vista
// on; the smaller ones as the 32-bit DIBs every Windows reads.
inline constexpr int kSmallestPngSize = 256;

std::vector<uint8_t> icoFile(const std::vector<RgbaImage>& images);
