// Whether a game's clocks run at the wall clock's pace: the floats and
// doubles of its heap that grow at about one second per second of wall time,
// such as a race clock, found from three reads and timed again later.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/capture/process_memory.h"

namespace capture {

struct ClockField {
  uint64_t address = 0;
  bool isDouble = false;
  double value = 0;  // at the last read
  uint64_t readUs = 0;
};

// Reads the mappings three times, stepMs apart, and returns the fields whose
// two steps each grew by 0.5 to 2 times the wall time that passed, and by the
// same amount within 2 %: clocks, as opposed to values that move now and then.
std::vector<ClockField> findClockFields(const ProcessMemory& memory,
                                        const std::vector<Mapping>& mappings, int stepMs);

// Each field's growth since its last read over the wall time since then, for
// the fields that can still be read; the field is read again.
std::vector<double> clockRates(const ProcessMemory& memory, std::vector<ClockField>& fields);

uint64_t monotonicUs();

}  // namespace capture
