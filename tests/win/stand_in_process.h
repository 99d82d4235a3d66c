// Runs the stand-in game (nfs.dat, built next to the test program, see
// win_stand_in_main.cpp) for one test and talks to it over its stdin and stdout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/trainer_state.h"
#include "platform/win_handle.h"

class StandInProcess {
 public:
  // Starts the stand-in with these command-line arguments (see
  // tests/support/console_stand_in.h) and waits (bounded) for it to report ready.
  explicit StandInProcess(const std::wstring& arguments = L"");
  // Tells it to exit; ends it by force if it does not.
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  // Empty when the stand-in is running and ready; otherwise what went wrong.
  const std::string& failure() const { return failure_; }
  DWORD pid() const { return pid_; }
  HANDLE process() const { return process_.get(); }

  // The byte at address as the stand-in reads it in its own memory; nullopt
  // when it holds no memory there or does not answer.
  std::optional<uint8_t> reportedByte(uint32_t address);
  // The stand-in, in its own memory, puts value at address; false where it
  // holds no memory or does not answer.
  bool putByte(uint32_t address, uint8_t value);
  // It takes the 4 KiB page holding address away: reads and writes of it from
  // outside fail from then on, though the page is still reported as before.
  bool unmapPage(uint32_t address);
  // It sets the access list of its process (tests/support/process_access.h).
  bool setAccess(const std::string& sddl);

  // Asks the stand-in to exit and waits for it; true once it has ended.
  bool stop();

 private:
  bool send(const std::string& line);
  // Sends the command and waits (bounded) for its "ok".
  bool command(const std::string& line);
  std::optional<std::string> readLine(DWORD timeoutMs);

  WinHandle process_;
  WinHandle toStandIn_;
  WinHandle fromStandIn_;
  DWORD pid_ = 0;
  std::string received_;
  std::string failure_;
};

// The record detection would make of the process with this identifier: its
// entry in a fresh process list, with the start time read by holding it
// (released again before this returns).
std::optional<ProcessRecord> listedProcess(ProcessList& processes, DWORD pid);
