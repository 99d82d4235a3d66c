#include "engine/scan.h"

#include "engine/byte_match.h"
#include "engine/scan_passes.h"
#include "engine/scan_search.h"

namespace {

struct EngineParts {
  static void appendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                            uint32_t firstAddress, CandidateList& out) {
    ::appendMatches(bytes, size, lowest, highest, firstAddress, out);
  }
  static size_t firstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
    return ::firstAtOrAbove(candidates, from, address);
  }
};

}  // namespace

bool firstPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  return firstPassWith<EngineParts>(state, memory, n);
}

bool narrowPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  return narrowPassWith<EngineParts>(state, memory, n);
}

bool watchPass(TrainerState& state, GameMemory& memory) {
  return sweepCandidatesWith<EngineParts>(state, memory,
                                          [](const CandidateHistory&) { return true; });
}
