// Writes a small made-up capture (capture_file.h) for the replay's own
// check under Wine (tools/replay-wine.sh --check), so that the check needs
// no game: a window of game-like bytes of which a small share changes every
// 100 ms.
//
//   synthetic_capture OUT_FILE [SEED]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/capture/capture_file.h"
#include "tests/support/prng.h"

namespace {

constexpr uint32_t kWindowSize = 1 << 20;
constexpr int kFrames = 600;  // a minute
constexpr uint64_t kFramePeriodUs = 100000;
// Bytes rewritten between two frames, per 100,000: about the real game's 0.1 %.
constexpr uint32_t kChangedPer100000 = 100;

// As the real heap holds them: many zeros, a few 1s, fewer 2s and 3s.
uint8_t gameByte(Prng& prng) {
  const uint32_t roll = prng.below(10000);
  if (roll < 4000) return 0;
  if (roll < 4160) return 1;
  if (roll < 4185) return 2;
  if (roll < 4210) return 3;
  return static_cast<uint8_t>(4 + prng.below(252));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: synthetic_capture OUT_FILE [SEED]\n");
    return 2;
  }
  Prng prng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 21);
  std::vector<uint8_t> before(kWindowSize), now(kWindowSize);
  for (uint8_t& b : now) b = gameByte(prng);
  capture::Writer writer;
  if (!writer.open(argv[1], {kWindowSize, 0})) {
    std::fprintf(stderr, "synthetic_capture: cannot write %s\n", argv[1]);
    return 1;
  }
  writer.writeFirst(0, now.data());
  for (int frame = 1; frame < kFrames; ++frame) {
    before = now;
    for (uint32_t i = 0; i < kWindowSize / 100000 * kChangedPer100000; ++i) now[prng.below(kWindowSize)] = gameByte(prng);
    writer.writeChanges(frame * kFramePeriodUs, before.data(), now.data());
  }
  return writer.close() ? 0 : 1;
}
