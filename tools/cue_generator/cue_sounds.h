// The cue sounds as interleaved 16-bit stereo samples at kSampleRate.
#pragma once

#include <cstdint>
#include <vector>

// "Ding" then "dong": two soft bell notes a major third apart, falling.
std::vector<int16_t> synthesizePassDoneChime(uint32_t frameCount);

// Two strokes on a metal plate: inharmonic partials and a short strike noise.
std::vector<int16_t> synthesizeLockStrokes(uint32_t frameCount);

// Three short buzzes, high and flat: "that did not work".
std::vector<int16_t> synthesizeFailedBuzzes(uint32_t frameCount);
