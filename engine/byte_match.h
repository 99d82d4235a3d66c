// The compare loop of the scan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/trainer_state.h"

// Appends firstAddress + i to out for every i with lowest <= bytes[i] <= highest,
// ascending. lowest <= highest.
void appendMatches(const uint8_t* bytes, size_t size, uint8_t lowest, uint8_t highest,
                   uint32_t firstAddress, CandidateList& out);
