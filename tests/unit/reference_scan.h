// The passes as one-byte reads: every scanned address read on its own with
// readByte, in the order the passes are defined. The block scan must give
// the same candidates and count.
#pragma once

#include <array>

#include "engine/scan.h"
#include "tests/unit/fake_game_memory.h"

// Candidates of a first pass over scanLength addresses, for n = 1, 2 and 3
// at once (index n - 1): each address is read once, whatever n is.
std::array<CandidateList, 3> referenceFirstPass(FakeGameMemory& memory, const ProcessRecord& game,
                                                int32_t scanLength = kScanLength);

// The candidates that a narrowing pass for n keeps of candidates.
CandidateList referenceNarrowPass(FakeGameMemory& memory, const ProcessRecord& game,
                                  const CandidateList& candidates, uint8_t n);
