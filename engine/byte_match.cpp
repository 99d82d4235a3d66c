#include "engine/byte_match.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// For each 8-bit mask, the positions of its set bits, lowest first, and how
// many there are. Writing all eight positions and then advancing by the count
// appends the matches of eight bytes without a branch per match: game data
// holds a 1, 2 or 3 in every few dozen bytes, too often for branches to guess.
struct BitPositions {
  alignas(16) std::array<std::array<int32_t, 8>, 256> at{};
  std::array<uint8_t, 256> count{};
};

constexpr BitPositions kBitPositions = [] {
  BitPositions table;
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (mask & (1 << bit)) table.at[mask][n++] = bit;
    }
    table.count[mask] = static_cast<uint8_t>(n);
  }
  return table;
}();

// Writes the addresses of the set bits of a 32-byte mask at out and returns
// the end of what it wrote; out must have room for 32 + 8 entries.
int32_t* writeBits(uint32_t mask, uint32_t address, int32_t* out) {
  for (int group = 0; group < 4; ++group, mask >>= 8, address += 8) {
    const uint32_t bits = mask & 0xFF;
    const __m128i base = _mm_set1_epi32(static_cast<int32_t>(address));
    const __m128i* positions = reinterpret_cast<const __m128i*>(kBitPositions.at[bits].data());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(base, _mm_load_si128(positions)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_add_epi32(base, _mm_load_si128(positions + 1)));
    out += kBitPositions.count[bits];
  }
  return out;
}
#endif

}  // namespace

void appendMatches(const uint8_t* bytes, size_t size, uint8_t value, uint32_t firstAddress,
                   CandidateList& out) {
  // out[0, used) are the results; entries past used are scratch room, made in
  // steps and cut off at the end.
  size_t used = out.size();
  auto makeRoom = [&](size_t entries) {
    if (out.size() < used + entries) out.resize(used + entries + 4096);
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
  auto equal = [&](size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), needle);
  };
  // 64 bytes a step; a step without a match costs four compares.
  for (; i + 64 <= size; i += 64) {
    const __m128i a = equal(i), b = equal(i + 16), c = equal(i + 32), d = equal(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    const uint32_t low = static_cast<uint32_t>(_mm_movemask_epi8(a)) |
                         static_cast<uint32_t>(_mm_movemask_epi8(b)) << 16;
    const uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(c)) |
                          static_cast<uint32_t>(_mm_movemask_epi8(d)) << 16;
    makeRoom(64 + 8);
    const uint32_t address = firstAddress + static_cast<uint32_t>(i);
    int32_t* end = writeBits(low, address, out.data() + used);
    end = writeBits(high, address + 32, end);
    used = static_cast<size_t>(end - out.data());
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == value) {
      makeRoom(1);
      out[used++] = static_cast<int32_t>(firstAddress + i);
    }
  }
  out.resize(used);
}
