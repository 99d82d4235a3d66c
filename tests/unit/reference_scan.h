// The passes as one-byte reads: every scanned address read on its own with
// readByte, in the order the passes are defined, where the system reports
// its page readable (asked page by page; memory it cannot describe is not
// read). The block scan must give the same candidates and count.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/scan.h"
#include "tests/unit/fake_game_memory.h"

// Candidates of a first pass over scanLength addresses, for n = 1, 2 and 3
// at once (index n - 1): each address is read once, whatever n is. With
// nothing watched before it (recent_past.h), the pass for 1 keeps the bytes
// of 1, for 2 those of 1 and 2, for 3 those of 2 and 3.
std::array<CandidateList, 3> referenceFirstPass(FakeGameMemory& memory, const ProcessRecord& game,
                                                int32_t scanLength = kScanLength);

// Each candidate's one-byte read, nullopt where it fails or is not asked.
std::vector<std::optional<uint8_t>> referenceReads(FakeGameMemory& memory,
                                                   const ProcessRecord& game,
                                                   const CandidateList& candidates);

// The candidates whose byte reads n, of candidates: what a narrowing pass for
// n keeps where no candidate's history holds a late report.
CandidateList referenceNarrowPass(FakeGameMemory& memory, const ProcessRecord& game,
                                  const CandidateList& candidates, uint8_t n);
