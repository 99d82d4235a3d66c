// The trainer's whole state: one record that lives for the whole run and is
// handed to every handler. The engine is driven through trainer.h, and sees
// the window and the game through trainer_ports.h; each handler behind the
// face is declared beside its code. Every handler runs on the window thread,
// one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/candidate_history.h"
#include "engine/held_press.h"
#include "engine/recent_past.h"
#include "engine/region_map.h"
#include "engine/trainer_ports.h"

// Candidate addresses, ascending and free of duplicates.
using CandidateList = std::vector<int32_t>;

struct TrainerState {
  int32_t trainerStarted = 0;  // 1 from startTrainer (trainer.h) on
  int32_t scanLength = 0;
  // 1 until a first pass has read the game, and again once its results are
  // forgotten (the game exited, the lock lost its address, a new search).
  int32_t firstPassPending = 0;
  int32_t candidateCount = 0;  // equals candidates.size() after every pass
  // Passes carried out in the current search, its first pass being 1; 0
  // before it. Shown beside each result, so that a press that leaves the
  // count unchanged still shows that it landed.
  int32_t searchPassCount = 0;
  int32_t gameFound = 0;  // 1 from detection until the game's exit
  int32_t passBusy = 0;
  int32_t hotkeyId1 = 0;  // 0: the Alt+1 registration failed
  int32_t hotkeyId2 = 0;
  int32_t hotkeyId3 = 0;
  int32_t hotkeyIdNewSearch = 0;  // 0: its registration failed
  ProcessRecord gameProcess;
  CandidateList candidates;
  // What the reads of each candidate showed, by its position in candidates.
  // Empty while every candidate has shown the same (a first pass's finds
  // are all taken to have held the reported count, scan.cpp), which
  // sharedHistory then holds for all.
  std::vector<CandidateHistory> candidateHistory;
  CandidateHistory sharedHistory;
  // Reads of the candidates by the watch and the lock since the last press's.
  int32_t readsSincePress = 0;
  // While the next count press runs a first pass: what the watch read of the
  // whole scanned range (recent_past.h), given back once a first pass has
  // found candidates, started again whenever a search is forgotten.
  RecentPast recentPast;
  int32_t lockEngaged = 0;  // 1 from the lock's engaging until it stops
  // The lock's record and the game's access, kept by lock.cpp, detection.cpp
  // and hotkey_pass.cpp.
  // What each locked address read at the lock's latest tick, before its
  // write, by its position in candidates: a copy may lag its nitro by a
  // frame, so that a read shows what another of the group held then.
  std::vector<uint8_t> lockedReads;
  // 1 while a use seen at some locked addresses waits for the others to
  // follow; 1 once every address of the group followed a use together.
  int32_t lockAwaitsFollowers = 0;
  int32_t lockProvenByUse = 0;
  // Why the lock stopped without telling the user yet (LockCutOff, lock.h):
  // the game may be exiting, which the next detection tick tells apart.
  int32_t lockCutOff = 0;
  int32_t gameAccess = 0;  // 1 while the game could be opened at the latest look
  // The count of the latest report carried out, and the reads a report's
  // late reach took in then: a report that repeats it reaches back as far.
  uint8_t lastReportedCount = 0;
  int32_t lastReportReach = 0;
  // The presses whose keys have not yet been seen let go, one slot for each
  // hotkey identifier above; their keys' messages are no new presses.
  std::array<HeldPress, 4> heldPresses{};

  // The game's memory layout over the scanned window as last asked of the
  // system, kept so that a pass or a watch tick need not ask about every
  // region (region_map.h says how it is kept true).
  RegionMap regionMap;
  // What the passes and the watch read the game's memory into, kept from one
  // to the next (BlockReader).
  std::vector<uint8_t> readBuffer;
};
