#include "tools/icon_generator/png_file.h"

#include <array>
#include <string_view>

namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Deflate's bit order: values from their lowest bit, Huffman codes from their
// highest.
class BitWriter {
 public:
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void code(uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) put((value >> i) & 1);
  }
  std::vector<uint8_t> finish() {
    if (used_ > 0) bytes_.push_back(current_);
    used_ = 0;
    current_ = 0;
    return std::move(bytes_);
  }

 private:
  void put(uint32_t bit) {
    current_ |= static_cast<uint8_t>(bit << used_);
    if (++used_ == 8) {
      bytes_.push_back(current_);
      used_ = 0;
      current_ = 0;
    }
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of a symbol 0..287.
void fixedCode(BitWriter& out, int symbol) {
  if (symbol < 144) {
    out.code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    out.code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    out.code(symbol - 256, 7);
  } else {
    out.code(0xC0 + symbol - 280, 8);
  }
}

struct LengthCode {
  int symbol;
  int base;
  int extraBits;
};
constexpr std::array<LengthCode, 29> kLengthCodes = {{
    {257, 3, 0},   {258, 4, 0},   {259, 5, 0},   {260, 6, 0},   {261, 7, 0},   {262, 8, 0},
    {263, 9, 0},   {264, 10, 0},  {265, 11, 1},  {266, 13, 1},  {267, 15, 1},  {268, 17, 1},
    {269, 19, 2},  {270, 23, 2},  {271, 27, 2},  {272, 31, 2},  {273, 35, 3},  {274, 43, 3},
    {275, 51, 3},  {276, 59, 3},  {277, 67, 4},  {278, 83, 4},  {279, 99, 4},  {280, 115, 4},
    {281, 131, 5}, {282, 163, 5}, {283, 195, 5}, {284, 227, 5}, {285, 258, 0},
}};
constexpr int kShortestRun = 3;
constexpr int kLongestRun = 258;

// A copy of the byte just before, length times (3..258).
void runOfPrevious(BitWriter& out, int length) {
  const LengthCode* code = &kLengthCodes[0];
  for (const LengthCode& candidate : kLengthCodes) {
    if (candidate.base <= length) code = &candidate;
  }
  fixedCode(out, code->symbol);
  out.bits(static_cast<uint32_t>(length - code->base), code->extraBits);
  out.code(0, 5);  // distance code 0: one byte back
}

// One final block with the fixed codes: literals, and runs of the byte
// before as copies from one byte back.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& data) {
  BitWriter out;
  out.bits(1, 1);  // the last block
  out.bits(1, 2);  // fixed Huffman codes
  size_t at = 0;
  while (at < data.size()) {
    size_t run = 0;
    if (at > 0) {
      while (at + run < data.size() && run < kLongestRun && data[at + run] == data[at - 1]) ++run;
    }
    if (run >= kShortestRun) {
      runOfPrevious(out, static_cast<int>(run));
      at += run;
    } else {
      fixedCode(out, data[at]);
      ++at;
    }
  }
  fixedCode(out, 256);  // end of block
  return out.finish();
}

void putChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian32(out, crc32(&out[typeAt], out.size() - typeAt));
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> pngFile(const RgbaImage& image) {
  const size_t stride = static_cast<size_t>(image.size) * 4;
  std::vector<uint8_t> filtered;
  filtered.reserve((stride + 1) * image.size);
  for (int row = 0; row < image.size; ++row) {
    const uint8_t* line = &image.pixels[row * stride];
    filtered.push_back(1);  // filter "Sub": each byte less the one a pixel to its left
    for (size_t i = 0; i < stride; ++i) {
      filtered.push_back(static_cast<uint8_t>(line[i] - (i >= 4 ? line[i - 4] : 0)));
    }
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  const std::vector<uint8_t> compressed = deflate(filtered);
  zlib.insert(zlib.end(), compressed.begin(), compressed.end());
  putBigEndian32(zlib, adler32(filtered));

  std::vector<uint8_t> header;
  putBigEndian32(header, static_cast<uint32_t>(image.size));
  putBigEndian32(header, static_cast<uint32_t>(image.size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", {});
  return png;
}
