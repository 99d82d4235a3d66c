// nfs.dat for the replay under Wine (tools/replay-wine.sh): a captured game's
// frames and a plan's nitro script played into this process's memory
// (replay_timeline.h), behind a window the player's keys are sent to, driven
// over stdin and stdout:
//
//   nfs.dat CAPTURE PLAN
//     prints the stand-ins' ready line (tests/support/ready_line.h) once the
//     first frame is in place, then answers:
//   go       starts the script's clock: "started"
//   report   "nitro N restores R foreign F first_foreign ADDRESS ms T"
//   exit     ends the program; so does the end of stdin
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "bench/capture/capture_file.h"
#include "bench/replay/plan_file.h"
#include "bench/win/replay_timeline.h"
#include "tests/support/game_window_protocol.h"
#include "tests/support/linux_syscall.h"
#include "tests/support/ready_line.h"

namespace {

constexpr int kLeft = 460, kTop = 50, kWidth = 320, kHeight = 170;
// A run under Wine may go on past the plan's end: a key that came late, the
// lock watched for a while.
constexpr int64_t kSpareMs = 60000;

std::mutex timelineMutex;
std::atomic<bool> started{false};
std::atomic<bool> ending{false};
LARGE_INTEGER startCount;

int64_t elapsedMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (now.QuadPart - startCount.QuadPart) * 1000 / frequency.QuadPart;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeWindow(HINSTANCE instance) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = stand_in::kGameWindowClass;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, stand_in::kGameWindowClass, stand_in::kGameCaption,
                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, kLeft, kTop, kWidth, kHeight, nullptr,
                         nullptr, instance, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nfs.dat CAPTURE PLAN\n");
    return 2;
  }
  // First, while the address space is still empty: the capture read below
  // takes megabytes of it.
  unsigned long error = 0;
  if (!replay_game::commitRegion(error)) {
    std::printf("error commit %lu\n", error);
    return 1;
  }
  replay::Plan plan;
  if (!replay::readPlan(argv[2], plan)) {
    std::printf("error plan %s\n", argv[2]);
    return 1;
  }
  // Only the stretch of the capture the search can reach, from its start to
  // its script's end and the hold after it: a long capture of a busy game
  // does not fit a 32-bit address space whole.
  const uint64_t reachUs = static_cast<uint64_t>(plan.search.endMs + replay::kHoldMs + kSpareMs) * 1000;
  capture::Capture capture;
  std::string why;
  if (!capture::readCapture(argv[1], capture, why, {plan.search.startUs, plan.search.startUs + reachUs})) {
    std::printf("error capture %s\n", why.c_str());
    return 1;
  }
  replay_game::ReplayTimeline timeline(capture, plan.search);
  timeline.start();
  HWND window = makeWindow(GetModuleHandleW(nullptr));
  if (window == nullptr) {
    std::printf("error window %lu\n", GetLastError());
    return 1;
  }

  // The game's own pace: a look at the clock every millisecond or so.
  std::thread game([&] {
    while (!ending) {
      if (started) {
        std::lock_guard<std::mutex> hold(timelineMutex);
        timeline.runUntil(elapsedMs());
      }
      Sleep(1);
    }
  });
  std::thread commands([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "go") {
        QueryPerformanceCounter(&startCount);
        started = true;
        std::printf("started\n");
      } else if (line == "report") {
        std::lock_guard<std::mutex> hold(timelineMutex);
        uint32_t first = 0;
        const size_t foreign = timeline.foreignBytes(&first);
        std::printf("nitro %u restores %d foreign %zu first_foreign 0x%08X ms %lld\n", timeline.nitro(),
                    timeline.restores(), foreign, first,
                    static_cast<long long>(started ? elapsedMs() : 0));
      } else if (line == "exit") {
        break;
      } else {
        std::printf("error command %s\n", line.c_str());
      }
      std::fflush(stdout);
    }
    ending = true;
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  std::printf(stand_in::kReadyLineFormat, GetCurrentProcessId(), linuxSyscall(kLinuxGetpid));
  std::fflush(stdout);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ending = true;
  game.join();
  commands.detach();  // may still wait on stdin; the process ends here
  return 0;
}
