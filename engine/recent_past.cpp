#include "engine/recent_past.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One byte's read, the rule itself.
inline void readOne(uint8_t& last, uint8_t& mark, uint8_t value) {
  mark = nextMark(mark, last, value);
  last = value;
}

}  // namespace

void RecentPast::forget() {
  last_ = std::vector<uint8_t>{};
  marks_ = std::vector<uint8_t>{};
  readUpTo_ = 0;
}

void RecentPast::beginRead(size_t rangeSize) {
  if (last_.size() != rangeSize) {
    last_.assign(rangeSize, 0);
    marks_.assign(rangeSize, kUnreadMark);
  }
  readUpTo_ = 0;
}

void RecentPast::markUnread(size_t from, size_t to) {
  if (from < to) std::memset(marks_.data() + from, kUnreadMark, to - from);
}

void RecentPast::endRead() {
  markUnread(readUpTo_, marks_.size());
  readUpTo_ = marks_.size();
}

void RecentPast::recordPiece(size_t offset, const uint8_t* bytes, size_t size) {
  if (offset >= last_.size()) return;
  size = std::min(size, last_.size() - offset);
  markUnread(readUpTo_, offset);
  readUpTo_ = offset + size;
  uint8_t* last = last_.data() + offset;
  uint8_t* marks = marks_.data() + offset;
  size_t i = 0;
#if defined(__SSE2__)
  // Most of a game's bytes hold still between two reads: 16 at a time, where
  // none changed and none is unread, each mark only counts one more read.
  const __m128i ageBits = _mm_set1_epi8(0x0F);
  const __m128i fromBits = _mm_set1_epi8(0x70);
  const __m128i unread = _mm_set1_epi8(static_cast<char>(kUnread << 4));
  const __m128i one = _mm_set1_epi8(1);
  for (; i + 16 <= size; i += 16) {
    const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + i));
    const __m128i mark = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + i));
    const __m128i same = _mm_cmpeq_epi8(now, before);
    const __m128i isUnread = _mm_cmpeq_epi8(_mm_and_si128(mark, fromBits), unread);
    if (_mm_movemask_epi8(same) != 0xFFFF || _mm_movemask_epi8(isUnread) != 0) {
      for (size_t j = i; j < i + 16; ++j) readOne(last[j], marks[j], bytes[j]);
      continue;
    }
    const __m128i atLimit = _mm_cmpeq_epi8(_mm_and_si128(mark, ageBits), ageBits);
    const __m128i aged = _mm_add_epi8(mark, _mm_andnot_si128(atLimit, one));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + i), aged);
  }
#endif
  for (; i < size; ++i) readOne(last[i], marks[i], bytes[i]);
}
