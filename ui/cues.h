// The cue player: plays the WAVE blocks embedded in the program.
#pragma once

#include <cstddef>
#include <span>

#include "engine/trainer_state.h"

// The cue's complete RIFF WAVE block inside the program's image; empty when
// the resource is missing. The memory lives as long as the program.
std::span<const std::byte> cueBlock(Cue cue);

// Plays the cue once and returns at once. A cue still sounding is cut off by
// the next one.
void playCue(Cue cue);
