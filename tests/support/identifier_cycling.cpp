#include "tests/support/identifier_cycling.h"

#include "platform/win_handle.h"

namespace {

constexpr SIZE_T kThreadStack = 64 * 1024;

DWORD WINAPI doNothing(void*) { return 0; }

// Runs one short-lived thread and returns the identifier it was given, which
// is free again once its handle is closed.
DWORD cycleIdentifier() {
  DWORD id = 0;
  const WinHandle thread(CreateThread(nullptr, kThreadStack, doNothing, nullptr,
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
  if (!thread) return 0;
  WaitForSingleObject(thread.get(), INFINITE);
  return id;
}

// Cycles until a thread gets `wanted`; gives the identifier handed out just
// before it through `before`.
bool cycleUntil(DWORD wanted, long bound, DWORD& before, long& threads) {
  DWORD previous = 0;
  for (long i = 0; i < bound; ++i) {
    const DWORD id = cycleIdentifier();
    ++threads;
    if (id == wanted) {
      before = previous;
      return true;
    }
    previous = id;
  }
  return false;
}

}  // namespace

const char* makeNextIdentifier(DWORD pid, long threadsPerTurn, long& threads) {
  DWORD before = 0, ignored = 0;
  if (!cycleUntil(pid, threadsPerTurn, before, threads)) {
    return "no thread was given the identifier: another process holds it";
  }
  // `before` is 0 when the identifier came up on the first thread; then there
  // is no turn to wait for and the attempt is left to chance.
  if (before != 0 && !cycleUntil(before, threadsPerTurn, ignored, threads)) {
    return "the identifier handed out before it never came up again";
  }
  return nullptr;
}

HandOver handIdentifierTo(DWORD pid, const std::function<Started()>& start) {
  HandOver handOver;
  while (handOver.attempts < kHandOverAttempts) {
    if (const char* failure = makeNextIdentifier(pid, kThreadsPerTurn, handOver.threads)) {
      handOver.failure = failure;
      return handOver;
    }
    ++handOver.attempts;
    switch (start()) {
      case Started::WithTheIdentifier:
        handOver.handedOver = true;
        return handOver;
      case Started::WithAnother:
        continue;
      case Started::NotAtAll:
        handOver.failure = "the process did not start";
        return handOver;
    }
  }
  handOver.failure = "every process started got another identifier";
  return handOver;
}
