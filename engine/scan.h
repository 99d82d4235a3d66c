// Finding the nitro byte: the full scan, the narrowing of its results and
// the watch's read of them between presses.
#pragma once

#include "engine/trainer_state.h"

// The scanned addresses are kScanBase + 1 through kScanBase + kScanLength.
inline constexpr int32_t kScanBase = 0x02830000;
inline constexpr int32_t kScanLength = 0x007D0000;
// The first scanned address: a first pass examines state.scanLength addresses from it.
inline constexpr uint32_t kFirstScannedAddress = static_cast<uint32_t>(kScanBase) + 1;

// Each pass returns false, having kept every candidate, when the game cannot
// be opened: a pass that could not look must not pass for one that found
// nothing. None reads memory that state.regionMap, the layout last asked of
// the system, does not hold readable (region_map.h).

// Appends every scanned address whose byte is n, or for n of 2 or 3 n - 1
// (lowestFirstFind, candidate_history.h), to state.candidates, where the
// recent past allows it (recent_past.h): no byte that moved as no count can,
// and a byte of n - 1 only where it came down from n a moment ago. Gives the
// recent past back once it has found candidates.
bool firstPass(TrainerState& state, GameMemory& memory, uint8_t n);

// Keeps the candidates that fit a report of n (candidate_history.h): their
// byte reads n, or read n just before a change a moment ago, and all their
// reads fit a nitro count.
bool narrowPass(TrainerState& state, GameMemory& memory, uint8_t n);

// The watch's read before a first pass (watch.h): reads the whole scanned
// range the system reports readable into state.recentPast. Where the game
// cannot be opened, the recent past starts again.
bool recentPastPass(TrainerState& state, GameMemory& memory);

// The watch's read (watch.h): drops every candidate whose byte cannot be read
// or no longer fits a nitro count, whatever count it holds.
bool watchPass(TrainerState& state, GameMemory& memory);
