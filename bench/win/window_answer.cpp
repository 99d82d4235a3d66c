// How soon a window answers: sends it WM_NULL at a steady beat and times each
// answer, as a player's click or key waits for the window's thread.
//
//   window_answer CAPTION SECONDS [INTERVAL_MS]
// CAPTION names the top-level window (ASCII). Prints "key value" lines
// (bench/key_lines.h): the answers' mean, median, 95th percentile and
// slowest, in ms, those not given within 1 s, and the texts of the window's
// labels, one line each ("label N" then the text in UTF-8), so that a
// caller can see what the window showed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench/key_lines.h"
#include "bench/win/samples.h"
#include "tests/support/window_probe.h"

namespace {

constexpr UINT kAnswerTimeoutMs = 1000;

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_answer CAPTION SECONDS [INTERVAL_MS]\n");
    return 2;
  }
  const std::string caption = argv[1];
  const double seconds = std::atof(argv[2]);
  const DWORD interval = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 50;
  const HWND window = findMainWindow(std::wstring(caption.begin(), caption.end()));
  if (window == nullptr) {
    std::fprintf(stderr, "no window named %s\n", caption.c_str());
    return 1;
  }
  std::vector<double> answers;
  int unanswered = 0;
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (GetTickCount64() < until) {
    DWORD_PTR result = 0;
    bool answered = false;
    answers.push_back(timeMs([&] {
      answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result) != 0;
    }));
    if (!answered) ++unanswered;
    Sleep(interval);
  }
  std::vector<double> sorted = answers;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double share) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()))];
  };
  KeyLines lines;
  lines.add("answers", "WM_NULL messages sent", static_cast<double>(answers.size()));
  lines.add("answer_mean_ms", "their mean answer time, ms",
            answers.empty() ? 0 : std::accumulate(answers.begin(), answers.end(), 0.0) / answers.size(), 2);
  lines.add("answer_median_ms", "the median, ms", at(0.5), 2);
  lines.add("answer_p95_ms", "the 95th percentile, ms", at(0.95), 2);
  lines.add("answer_max_ms", "the slowest, ms", sorted.empty() ? 0 : sorted.back(), 2);
  lines.add("unanswered", "messages not answered within 1 s", unanswered);
  int n = 0;
  for (const WindowInfo& child : directChildren(window)) {
    if (child.className == L"Static") lines.add("label" + std::to_string(++n), "a label's text", utf8(child.text));
  }
  lines.print();
  return 0;
}
