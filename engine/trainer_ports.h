// What the engine needs from outside it: the window (TrainerUi), the game's
// memory (GameMemory) and the system's process list (ProcessList), with the
// few types they speak in. The engine is platform-free: it sees the window
// and the game only through these; ui/ and platform/ implement them for
// Win32, the tests again as small fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of the system's process list.
struct ProcessRecord {
  int32_t pid = 0;      // 0 means no process
  std::string exeName;  // image file name without directory
  // The process's creation time as the platform reports it, read when the
  // game is held (a process listing leaves it 0). The engine only copies it;
  // the platform uses it to tell the game from a later process that was
  // handed the same identifier.
  uint64_t startTime = 0;
};

// PassDoneCue answers a press that was carried out (and the new-search key),
// LockedCue the lock engaging, FailedCue what went wrong: a press that could
// not be carried out (the new-search key where the game may not be read
// included), a search that left no candidate, a lock that lost its
// address or its access, and a game found that this program may not read.
enum class Cue { PassDoneCue, LockedCue, FailedCue };

// The window's timers; the window knows each by its number. The window
// starts the detection and the watch timers at its creation
// (kTimersFromStart, trainer.h) and runs the hotkey retry timer itself; the
// engine starts and stops the others, and the detection timer again, through
// TrainerUi::setTimerPeriod.
enum class Timer {
  Detection = 1,    // the form's 时钟1: finds the game, then checks it is still there (detection.h)
  Lock = 2,         // the form's 时钟2: writes the locked byte (lock.h)
  HotkeyRetry = 3,  // retries the hotkeys another program held (ui/hotkeys.h)
  Watch = 4,        // reads the candidates between presses (watch.h)
  KeyRelease = 5,   // samples the keys of held presses until they are let go (press_filter.h)
};

// What the engine needs from the window.
class TrainerUi {
 public:
  // text is code page 936 bytes; it replaces the whole status line.
  virtual void showStatus(std::string_view text) = 0;
  virtual void playCue(Cue cue) = 0;
  // 0 stops the timer; any other period starts it or restarts it.
  virtual void setTimerPeriod(Timer timer, int32_t periodMs) = 0;
  // Whether the key of this hotkey identifier is down now, as the system
  // says at the call.
  virtual bool keyDown(int32_t hotkeyId) = 0;

 protected:
  ~TrainerUi() = default;
};

// An open handle on the game process; nullptr means the open failed.
using GameHandle = void*;

// A run of pages of the game's address space with one allocation state and
// one protection.
struct MemoryRegion {
  uint32_t base = 0;
  uint32_t size = 0;
  bool committed = false;  // false: free or only reserved
  // Committed, and its protection lets reads through: neither no access nor
  // a guard page. A read may still fail; this only says one is expected to
  // succeed.
  bool readable = false;
};

// Access to the game's memory.
class GameMemory {
 public:
  virtual GameHandle openGame(const ProcessRecord& game) = 0;
  // Exactly one byte; nullopt when the read fails.
  virtual std::optional<uint8_t> readByte(GameHandle handle, int32_t address) = 0;
  // Exactly one byte; false when the write fails.
  virtual bool writeByte(GameHandle handle, int32_t address, uint8_t value) = 0;
  // A null handle is ignored.
  virtual void closeGame(GameHandle handle) = 0;

  // Copies up to size bytes from address into out and returns how many
  // leading bytes were copied: size on success, 0 on failure, anything in
  // between when only the start of the span could be read.
  virtual size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out,
                           size_t size) = 0;
  // The region that holds address, or nullopt when the system cannot say.
  virtual std::optional<MemoryRegion> queryRegion(GameHandle handle,
                                                  uint32_t address) = 0;

 protected:
  ~GameMemory() = default;
};

// The system's process list, and the one process held open as the game.
class ProcessList {
 public:
  // All running processes in the system's order, by identifier and image
  // name; empty when the snapshot fails. Opens no process.
  virtual std::vector<ProcessRecord> listProcesses() = 0;
  // Opens the running process with this identifier and holds it open until
  // releaseGame (releasing any process held before). While it is held the
  // system gives its identifier to no other process, and its exit is reported
  // to onGameExited. Returns the record of the process actually opened, its
  // image name and start time read through that handle; nullopt, with
  // nothing held, when no running process could be opened and asked.
  virtual std::optional<ProcessRecord> holdGame(int32_t pid) = 0;
  // Closes the held process, if any.
  virtual void releaseGame() = 0;

 protected:
  ~ProcessList() = default;
};

// What the engine works through.
struct TrainerPorts {
  TrainerUi& ui;
  GameMemory& memory;
  ProcessList& processes;
};
