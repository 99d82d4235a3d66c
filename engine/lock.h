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
// A copy the game refreshes from its nitro once a frame can show a change
// one read after the nitro does: reads that far apart still agree.
inline constexpr uint8_t kCopyLagReads = 1;

// A game refreshes its copies from the nitro once a frame (about 16 ms): a
// use seen at some locked addresses and not yet at others is read again this
// much later, four frames, before the lock writes.
inline constexpr int32_t kFollowUseMs = 64;

// Why a lock stopped and left it to the next detection tick to tell the user
// (TrainerState::lockCutOff): a game that is exiting refuses the open or
// fails every read a moment before its exit is reported.
enum LockCutOff : int32_t {
  kNotCutOff = 0,
  kCutOffUnread = 1,    // no locked address could be read any more
  kCutOffUnopened = 2,  // the game refused the open
};

// True when the candidates, two to kMostLockedCopies of them, cannot be told
// apart by what was read: each went through the same counts and changes as
// the others, the latest change seen at most kCopyLagReads apart, and they
// followed kChangesSeenByCopies changes together. A field that merely moved
// with the reports is found out under the lock, at the first use it does not
// follow (onLockTick). The press decides
// whether that is enough (hotkey_pass.cpp: not while presses still split the
// list).
bool readsAgreeOnCopies(const TrainerState& state);

// Engages the lock on every candidate and tells the user. The lock timer is started
// only when the lock was not engaged: a press that keeps the locked
// addresses leaves its writes to their beat.
void lockNitro(TrainerState& state, TrainerUi& ui);

// Handler of every lock timer tick; a tick while no lock is engaged (one
// queued before the lock stopped, or posted by another program) does nothing.
// Reads every locked address, then writes kLockValue at each whose byte still
// moves as a held nitro count can (after the lock's 3, only 3 or 2 after a
// use), or as a copy a frame behind another of the group (it shows what that
// one read at the tick before). An address whose page is not reported
// readable, whose byte cannot be read, moves otherwise or cannot be written
// stops on its own, without a write where its read failed. A use seen at
// some addresses of a group and not at others is read again kFollowUseMs
// later, before any write: an address that has not followed it by then is no
// copy and stops too. Part of a group stopping is told with the failure cue;
// once none is left the address is lost and the next press runs a first pass.
// Where the game refuses the open (the candidates are kept for the next
// press) or no address can be read, the lock stops and the detection tick
// tells whether the game has gone (lockCutOff).
void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory);
