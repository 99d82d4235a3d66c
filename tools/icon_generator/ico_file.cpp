#include "tools/icon_generator/ico_file.h"

#include "tools/icon_generator/png_file.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// BITMAPINFOHEADER, the BGRA rows bottom up, then the AND mask (1 where the
// pixel is fully transparent), its rows padded to 32 bits; the header's
// height counts both.
std::vector<uint8_t> dibImage(const RgbaImage& image) {
  const uint32_t size = static_cast<uint32_t>(image.size);
  const uint32_t maskStride = (size + 31) / 32 * 4;
  std::vector<uint8_t> out;
  put32(out, 40);
  put32(out, size);
  put32(out, size * 2);
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // BI_RGB
  put32(out, size * size * 4 + maskStride * size);
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and palette: none
  for (int row = image.size - 1; row >= 0; --row) {
    for (int column = 0; column < image.size; ++column) {
      const uint8_t* pixel = &image.pixels[(static_cast<size_t>(row) * size + column) * 4];
      out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
    }
  }
  for (int row = image.size - 1; row >= 0; --row) {
    std::vector<uint8_t> mask(maskStride, 0);
    for (int column = 0; column < image.size; ++column) {
      if (image.pixels[(static_cast<size_t>(row) * size + column) * 4 + 3] == 0) {
        mask[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
      }
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> icoFile(const std::vector<RgbaImage>& images) {
  std::vector<std::vector<uint8_t>> entries;
  for (const RgbaImage& image : images) {
    entries.push_back(image.size >= kSmallestPngSize ? pngFile(image) : dibImage(image));
  }
  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const uint8_t side = static_cast<uint8_t>(images[i].size >= 256 ? 0 : images[i].size);
    out.insert(out.end(), {side, side, 0, 0});  // 0 means 256; no palette
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<uint32_t>(entries[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(entries[i].size());
  }
  for (const std::vector<uint8_t>& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}
