#include "ui/sound_thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "ui/riff_wave.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for the sound server's new stream to settle.
constexpr uint32_t kWarmUpMs = 500;
// After its samples' length, what a device plays may still sound this long
// (the server's latency); only then is it stopped to see whether it works.
constexpr milliseconds kPlayingSlack{1000};

// The device as the thread keeps it: open or closed, what it holds, when it
// is next looked after.
class KeptDevice {
 public:
  KeptDevice(std::unique_ptr<WaveOutput> output, std::vector<std::byte> format,
             milliseconds retryPeriod)
      : output_(std::move(output)), warmUpFormat_(std::move(format)), retryPeriod_(retryPeriod) {}

  Clock::time_point nextLookAt() const { return nextLook_; }

  // Cuts off what the device holds and starts the block.
  void play(std::vector<std::byte> block, Clock::time_point now) {
    const std::optional<riff::WaveParts> wave = riff::waveParts(block);
    if (!wave || !isOpen()) return;
    if (!output_->stop()) return die(now);
    held_ = std::move(block);  // the samples the device gave back are freed
    if (!std::ranges::equal(wave->format, openFormat_)) {
      // A format of its own: the device is opened again for it.
      output_->close();
      if (!openFor(wave->format, now)) return;
    }
    start(wave->format, wave->samples, now);
  }

  // Every retry period: opens a closed device, and stops an idle one, which
  // fails if it died.
  void lookAfter(Clock::time_point now) {
    nextLook_ = now + retryPeriod_;
    if (!isOpen()) {
      if (now < nextOpen_) {
        nextLook_ = nextOpen_;
        return;
      }
      if (!openFor(warmUpFormat_, now)) return;
      std::optional<std::vector<std::byte>> silence = riff::pcmSilence(warmUpFormat_, kWarmUpMs);
      if (!silence) return;
      held_ = std::move(*silence);
      start(warmUpFormat_, held_, now);
    } else if (now >= heldUntil_) {
      if (!output_->stop()) return die(now);
      held_.clear();
    }
  }

  void close() {
    if (!isOpen()) return;
    output_->close();
    held_.clear();
    openFormat_.clear();
  }

 private:
  bool isOpen() const { return !openFormat_.empty(); }

  bool openFor(std::span<const std::byte> format, Clock::time_point now) {
    // However it goes, the next try waits a retry period: a device that
    // cannot be opened costs that attempt once a period, not once a cue.
    nextOpen_ = now + retryPeriod_;
    openFormat_.clear();
    if (!output_->open(format)) return false;
    openFormat_.assign(format.begin(), format.end());
    return true;
  }

  void start(std::span<const std::byte> format, std::span<const std::byte> samples,
             Clock::time_point now) {
    if (!output_->start(samples)) return die(now);
    heldUntil_ = now + milliseconds(riff::pcmDurationMs(format, samples.size())) + kPlayingSlack;
  }

  // Closed, what it held given back; opened again once the retry period has
  // passed since the last open.
  void die(Clock::time_point now) {
    output_->close();
    held_.clear();
    openFormat_.clear();
    nextLook_ = std::max(now, nextOpen_);
  }

  std::unique_ptr<WaveOutput> output_;
  const std::vector<std::byte> warmUpFormat_;
  const milliseconds retryPeriod_;
  std::vector<std::byte> openFormat_;  // empty while the device is closed
  std::vector<std::byte> held_;        // what the device plays from
  Clock::time_point heldUntil_{};      // when what it holds has surely ended
  Clock::time_point nextLook_{};
  Clock::time_point nextOpen_{};
};

}  // namespace

// What the window's thread and the sound thread share. The sound thread
// holds it too, so that a thread left behind at exit still has it.
struct SoundThread::Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::vector<std::byte>> next;  // the block to play
  bool stopping = false;
  bool ended = false;
};

SoundThread::SoundThread(std::unique_ptr<WaveOutput> output, std::span<const std::byte> format,
                         uint32_t retryPeriodMs)
    : queue_(std::make_shared<Queue>()) {
  KeptDevice device(std::move(output), std::vector<std::byte>(format.begin(), format.end()),
                    milliseconds(retryPeriodMs));
  thread_ = std::thread([queue = queue_, device = std::move(device)]() mutable {
    std::unique_lock lock(queue->mutex);
    while (!queue->stopping) {
      std::optional<std::vector<std::byte>> block = std::move(queue->next);
      queue->next.reset();
      const Clock::time_point now = Clock::now();
      if (!block && now < device.nextLookAt()) {
        queue->changed.wait_until(lock, device.nextLookAt());
        continue;
      }
      // The device is called with the queue free: the window's thread hands
      // over the next block meanwhile, however long the call takes.
      lock.unlock();
      if (block) {
        device.play(std::move(*block), now);
      } else {
        device.lookAfter(now);
      }
      lock.lock();
    }
    lock.unlock();
    device.close();
    lock.lock();
    queue->ended = true;
    queue->changed.notify_all();
  });
}

SoundThread::~SoundThread() {
  std::unique_lock lock(queue_->mutex);
  queue_->stopping = true;
  queue_->changed.notify_all();
  const bool ended = queue_->changed.wait_for(lock, milliseconds(kSoundExitWaitMs),
                                              [&] { return queue_->ended; });
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void SoundThread::play(std::vector<std::byte> block) {
  const std::lock_guard lock(queue_->mutex);
  queue_->next = std::move(block);
  queue_->changed.notify_all();
}
