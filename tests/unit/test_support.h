// Small helpers shared by the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/hotkey_pass.h"
#include "engine/trainer_state.h"
#include "tests/unit/fake_game_memory.h"

// The game as detection records it; the start time must travel with it.
inline const ProcessRecord kGameRecord{4242, "nfs.dat", 0x01DC5A0F12345678ull};

inline auto fieldsOf(const ProcessRecord& record) {
  return std::tuple(record.pid, record.exeName, record.startTime);
}

// A state ready for passes: initialised, with the game found.
inline TrainerState stateWithGame() {
  TrainerState state;
  initPassState(state);
  state.gameProcess = kGameRecord;
  state.gameFound = 1;
  return state;
}

inline const char* rulesName(ReadRules rules) {
  return rules == ReadRules::Windows ? "Windows" : "Wine";
}

// Every handle the engine opened is closed and none was misused.
inline void expectHandlesReleased(const FakeGameMemory& memory) {
  EXPECT_EQ(memory.openHandles(), 0) << "handles left open";
  EXPECT_EQ(memory.badHandleUses(), 0) << "calls with a null, closed or foreign handle";
}

inline void expectCountMatchesList(const TrainerState& state) {
  EXPECT_EQ(state.candidateCount, static_cast<int32_t>(state.candidates.size()))
      << "candidateCount differs from the length of candidates";
}

inline void PrintTo(const FakeGameMemory::Write& write, std::ostream* out) {
  char text[32];
  std::snprintf(text, sizeof text, "{0x%08X <- %u}", static_cast<unsigned>(write.address),
                unsigned{write.value});
  *out << text;
}

inline void PrintTo(ReadRules rules, std::ostream* out) { *out << rulesName(rules); }

inline void PrintTo(const ProcessRecord& record, std::ostream* out) {
  *out << "{pid " << record.pid << ", \"" << record.exeName << "\", start " << record.startTime << "}";
}

// Equal lists, or a message naming the sizes and the first difference in hex;
// gtest's own print of a list of thousands of addresses helps nobody.
inline ::testing::AssertionResult sameCandidates(const CandidateList& actual,
                                                 const CandidateList& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto at = [](const CandidateList& list, size_t index) {
    if (index >= list.size()) return std::string("(end)");
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(list[index]));
    return std::string(text);
  };
  return ::testing::AssertionFailure()
         << "got " << actual.size() << " candidates, expected " << expected.size()
         << "; first difference at position " << i << ": got " << at(actual, i) << ", expected "
         << at(expected, i);
}
