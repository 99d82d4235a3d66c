// The range the tool scans, as the tests know it. Typed out here instead of
// taken from the engine's constants: the tests are the independent check of
// those, so a slip there must fail a test rather than move the tests with it.
#pragma once

#include <cstdint>

namespace scanned {

inline constexpr uint32_t kFirst = 0x02830001;
inline constexpr uint32_t kLast = 0x03000000;
// The start of the page that holds the first scanned byte; itself not scanned.
inline constexpr uint32_t kBase = kFirst - 1;
inline constexpr uint32_t kEnd = kLast + 1;  // one past the last
inline constexpr uint32_t kBytes = kEnd - kFirst;

}  // namespace scanned
