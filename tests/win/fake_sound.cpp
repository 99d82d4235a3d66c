#include "tests/win/fake_sound.h"

#include <algorithm>
#include <span>

struct FakeSound::State {
  mutable std::mutex mutex;
  std::condition_variable resumed;
  bool serverUp = true;
  bool stalled = false;
  int serverRun = 0;  // counts the server's starts; a device belongs to one run
  int opens = 0;
  int devicesOpened = 0;
  int waiting = 0;
  std::vector<Block> cuesStarted;
  std::vector<std::string> misuses;

  // Blocks while the server is stalled.
  void answer(std::unique_lock<std::mutex>& lock) {
    ++waiting;
    resumed.wait(lock, [&] { return !stalled; });
    --waiting;
  }
};

class FakeSound::Output final : public WaveOutput {
 public:
  explicit Output(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool open(std::span<const std::byte> format) override {
    std::unique_lock lock(state_->mutex);
    state_->answer(lock);
    ++state_->opens;
    if (open_) state_->misuses.push_back("open on an open device");
    if (!state_->serverUp || format.size() < 16) return false;
    open_ = true;
    run_ = state_->serverRun;
    ++state_->devicesOpened;
    return true;
  }

  bool start(std::span<const std::byte> samples) override {
    std::unique_lock lock(state_->mutex);
    state_->answer(lock);
    if (!open_) state_->misuses.push_back("start on a closed device");
    if (!held_.empty()) state_->misuses.push_back("start while the device held samples");
    checkHeld();
    if (!alive()) return false;
    held_ = samples;
    heldCopy_.assign(samples.begin(), samples.end());
    if (std::ranges::any_of(heldCopy_, [](std::byte b) { return b != std::byte{0}; })) {
      state_->cuesStarted.push_back(heldCopy_);
    }
    return true;
  }

  bool stop() override {
    std::unique_lock lock(state_->mutex);
    state_->answer(lock);
    if (!open_) state_->misuses.push_back("stop on a closed device");
    if (!alive()) return false;  // a dead device keeps what it holds
    giveBack();
    return true;
  }

  void close() override {
    std::unique_lock lock(state_->mutex);
    state_->answer(lock);
    giveBack();
    open_ = false;
  }

 private:
  bool alive() const { return open_ && state_->serverUp && run_ == state_->serverRun; }

  // Samples the device holds must stay as they were started until given back.
  void checkHeld() {
    if (!held_.empty() && !std::ranges::equal(held_, heldCopy_)) {
      state_->misuses.push_back("samples changed while the device held them");
    }
  }

  void giveBack() {
    checkHeld();
    held_ = {};
    heldCopy_.clear();
  }

  std::shared_ptr<State> state_;
  bool open_ = false;
  int run_ = 0;
  std::span<const std::byte> held_;
  Block heldCopy_;
};

FakeSound::FakeSound() : state_(std::make_shared<State>()) {}

std::unique_ptr<WaveOutput> FakeSound::output() { return std::make_unique<Output>(state_); }

void FakeSound::killServer() {
  const std::lock_guard lock(state_->mutex);
  state_->serverUp = false;
}

void FakeSound::startServer() {
  const std::lock_guard lock(state_->mutex);
  state_->serverUp = true;
  ++state_->serverRun;
}

void FakeSound::stallServer() {
  const std::lock_guard lock(state_->mutex);
  state_->stalled = true;
}

void FakeSound::resumeServer() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stalled = false;
  }
  state_->resumed.notify_all();
}

int FakeSound::opens() const {
  const std::lock_guard lock(state_->mutex);
  return state_->opens;
}

int FakeSound::devicesOpened() const {
  const std::lock_guard lock(state_->mutex);
  return state_->devicesOpened;
}

std::vector<FakeSound::Block> FakeSound::cuesStarted() const {
  const std::lock_guard lock(state_->mutex);
  return state_->cuesStarted;
}

int FakeSound::callsWaiting() const {
  const std::lock_guard lock(state_->mutex);
  return state_->waiting;
}

std::vector<std::string> FakeSound::misuses() const {
  const std::lock_guard lock(state_->mutex);
  return state_->misuses;
}
