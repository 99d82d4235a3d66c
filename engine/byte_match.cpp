#include "engine/byte_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // 32 bytes compared at once.
  // With a plain byte loop, the first pass under Wine takes 1.2 times as long (bench_forms).
  const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
  auto equal = [&](size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
  };
  for (; i + 32 <= size; i += 32) {
    uint32_t mask = equal(i) | equal(i + 16) << 16;
    if (mask == 0) continue;
    makeRoom(32);
    int32_t* next = out.data() + used;
    const int32_t address = static_cast<int32_t>(firstAddress + static_cast<uint32_t>(i));
    for (; mask != 0; mask &= mask - 1) *next++ = address + __builtin_ctz(mask);
    used = static_cast<size_t>(next - out.data());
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
