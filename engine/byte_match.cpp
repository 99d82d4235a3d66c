#include "engine/byte_match.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes compared between two checks that the list has room for every match.
constexpr size_t kBatch = 4096;

#if defined(__SSE2__)
// For each 8-bit mask: the positions of its set bits, ascending, then zeros;
// and how many bits are set.
struct BitPositions {
  alignas(16) std::array<std::array<int32_t, 8>, 256> positions{};
  std::array<uint8_t, 256> counts{};
};

constexpr BitPositions makeBitPositions() {
  BitPositions table;
  for (int mask = 0; mask < 256; ++mask) {
    int count = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (mask & (1 << bit)) table.positions[mask][count++] = bit;
    }
    table.counts[mask] = static_cast<uint8_t>(count);
  }
  return table;
}

constexpr BitPositions kBitPositions = makeBitPositions();

// Writes the addresses of the eight bytes whose matches are the bits of mask;
// always stores eight entries, returns the end of the ones that count.
inline int32_t* storeMatchAddresses(int32_t* next, uint32_t mask, __m128i address) {
  const __m128i* positions =
      reinterpret_cast<const __m128i*>(kBitPositions.positions[mask].data());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next),
                   _mm_add_epi32(address, _mm_load_si128(positions)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next + 4),
                   _mm_add_epi32(address, _mm_load_si128(positions + 1)));
  return next + kBitPositions.counts[mask];
}

// 0xFF in each byte of bytes that is lowest + 0 .. lowest + span: the byte
// less lowest, taken unsigned, is at most span, so one subtraction and one
// unsigned minimum test both ends of the range.
inline __m128i inRange(__m128i bytes, __m128i lowest, __m128i span) {
  const __m128i above = _mm_sub_epi8(bytes, lowest);
  return _mm_cmpeq_epi8(_mm_min_epu8(above, span), above);
}
#endif

// Writes firstAddress + i for every matching bytes[i] from next on, which has
// room for size + 31 entries; returns the end of what it wrote.
int32_t* writeMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t span,
                      uint32_t firstAddress, int32_t* next) {
  size_t i = 0;
#if defined(__SSE2__)
  // 32 bytes compared at once; the addresses of their matches come from a
  // table, eight bytes at a time, with no branch for each match.
  const __m128i lowestBytes = _mm_set1_epi8(static_cast<char>(lowest));
  const __m128i spanBytes = _mm_set1_epi8(static_cast<char>(span));
  const __m128i eight = _mm_set1_epi32(8);
  for (; i + 32 <= size; i += 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
    const uint32_t mask =
        static_cast<uint32_t>(_mm_movemask_epi8(inRange(low, lowestBytes, spanBytes))) |
        static_cast<uint32_t>(_mm_movemask_epi8(inRange(high, lowestBytes, spanBytes))) << 16;
    if (mask == 0) continue;
    __m128i address = _mm_set1_epi32(static_cast<int32_t>(firstAddress + i));
    next = storeMatchAddresses(next, mask & 0xFF, address);
    address = _mm_add_epi32(address, eight);
    next = storeMatchAddresses(next, (mask >> 8) & 0xFF, address);
    address = _mm_add_epi32(address, eight);
    next = storeMatchAddresses(next, (mask >> 16) & 0xFF, address);
    address = _mm_add_epi32(address, eight);
    next = storeMatchAddresses(next, mask >> 24, address);
  }
#endif
  for (; i < size; ++i) {
    *next = static_cast<int32_t>(firstAddress + i);
    next += static_cast<uint8_t>(bytes[i] - lowest) <= span;
  }
  return next;
}

}  // namespace

void appendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                   uint32_t firstAddress, CandidateList& out) {
  const uint8_t span = static_cast<uint8_t>(highest - lowest);
  // out[0, used) are the results; entries past used are scratch room, made in
  // steps and cut off at the end.
  size_t used = out.size();
  for (size_t done = 0; done < size; done += kBatch) {
    const size_t batch = std::min(kBatch, size - done);
    if (out.size() < used + batch + 32) out.resize(used + batch + 32 + kBatch);
    int32_t* const begin = out.data();
    used = static_cast<size_t>(
        writeMatches(bytes + done, batch, lowest, span,
                     firstAddress + static_cast<uint32_t>(done), begin + used) -
        begin);
  }
  out.resize(used);
}
