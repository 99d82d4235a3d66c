// A PNG file of an RGBA image, compressed by a small deflate of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/icon_generator/icon_drawing.h"

// 8-bit RGBA, not interlaced; every row filtered with "Sub", and the filtered
// bytes coded with fixed Huffman codes as literals and runs of one byte,
// which is all an image of flat colours needs.
std::vector<uint8_t> pngFile(const RgbaImage& image);

// The parts, for the tests of the generator's output.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const std::vector<uint8_t>& data);
