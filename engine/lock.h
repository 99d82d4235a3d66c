// Holding the found nitro byte at three.
#pragma once

#include "engine/trainer_state.h"

inline constexpr uint8_t kLockValue = 3;
inline constexpr int32_t kLockPeriodMs = 300;
// A game may keep copies of its nitro count (one for the display, say) that
// no press can tell apart: up to this many are locked together.
inline constexpr size_t kMostLockedCopies = 4;

// Copies are told from fields that merely held the same counts by the changes
// they followed together: one shared change may be chance (two fields changed
// between the same two reads), two in step seldom are.
inline constexpr uint8_t kChangesSeenByCopies = 2;

// True when the candidates, two to kMostLockedCopies of them, cannot be told
// apart by what was read: every read of each gave what the others gave, and
// they followed kChangesSeenByCopies changes together. The press decides
// whether that is enough (hotkey_pass.cpp: not while presses still split the
// list).
bool readsAgreeOnCopies(const TrainerState& state);

// Engages the lock on every candidate and tells the user. The lock timer is started
// only when the lock was not engaged: a press that keeps the locked
// addresses leaves its writes to their beat.
void lockNitro(TrainerState& state, TrainerUi& ui);

// Handler of every lock timer tick: reads each locked address and writes kLockValue
// there when its byte still moves as a held nitro count can (after the lock's
// 3, only 3 or 2 after a use). Where the game cannot be opened the lock stops
// and keeps its candidates for the next press. An address whose page is not
// reported readable, whose byte cannot be read, moves otherwise or cannot be
// written stops on its own, without a write where its read failed; once none
// is left the address is lost: the lock stops, and the next press runs a
// first pass.
void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory);
