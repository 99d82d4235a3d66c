#include "engine/byte_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void appendBits(uint64_t mask, uint32_t address, CandidateList& out) {
  while (mask != 0) {
    out.push_back(static_cast<int32_t>(address + static_cast<uint32_t>(__builtin_ctzll(mask))));
    mask &= mask - 1;
  }
}

}  // namespace

void appendMatches(const uint8_t* bytes, size_t size, uint8_t value, uint32_t firstAddress,
                   CandidateList& out) {
  size_t i = 0;
#if defined(__SSE2__)
  // 64 bytes a step; most steps hold no match and cost four compares.
  const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
  auto equal = [&](size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), needle);
  };
  for (; i + 64 <= size; i += 64) {
    const __m128i a = equal(i), b = equal(i + 16), c = equal(i + 32), d = equal(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    const uint64_t mask = uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(a))} |
                          uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(b))} << 16 |
                          uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(c))} << 32 |
                          uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(d))} << 48;
    appendBits(mask, firstAddress + static_cast<uint32_t>(i), out);
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == value) out.push_back(static_cast<int32_t>(firstAddress + i));
  }
}
