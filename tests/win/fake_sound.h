// A sound device in memory for the window's tests: it records what the sound
// thread did with it, and can refuse to open, die or stall as a sound server
// under Wine does.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/wave_out.h"

class FakeSound {
 public:
  using Block = std::vector<std::byte>;

  FakeSound();
  // A WaveOutput over this fake, for the window; it may outlive the fake.
  std::unique_ptr<WaveOutput> output();

  // The sound server goes away: the open device dies (it fails from its next
  // call on) and opens fail. Started again, opens work, but a device opened
  // before stays dead.
  void killServer();
  void startServer();
  // The server stops answering: every call blocks until it goes on.
  void stallServer();
  void resumeServer();

  // Opens asked for, whether they worked or not, and those that worked.
  int opens() const;
  int devicesOpened() const;
  // The samples of every start, in order, silences (the warm-up) left out.
  std::vector<Block> cuesStarted() const;
  // How many calls are blocked in a stalled server now.
  int callsWaiting() const;
  // What the sound thread did that a real device would suffer from: a start
  // on a device that still held samples, samples changed or freed while the
  // device held them, a call on a closed device.
  std::vector<std::string> misuses() const;

 private:
  struct State;
  class Output;
  std::shared_ptr<State> state_;
};
