// Finding the nitro byte: the full scan and the narrowing of its results.
#pragma once

#include "engine/trainer_state.h"

// The scanned addresses are kScanBase + 1 through kScanBase + kScanLength.
inline constexpr int32_t kScanBase = 0x02830000;
inline constexpr int32_t kScanLength = 0x007D0000;

// Both passes return false, having changed nothing, when the game cannot be
// opened: a pass that could not look must not pass for one that found nothing.

// Appends every scanned address whose byte equals n to state.candidates.
bool firstPass(TrainerState& state, GameMemory& memory, uint8_t n);

// Drops every candidate whose byte cannot be read or differs from n.
bool narrowPass(TrainerState& state, GameMemory& memory, uint8_t n);
