// Wall-clock samples of one measured step and their summary.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

// Milliseconds taken by one call of step.
template <typename Step>
double timeMs(Step&& step) {
  LARGE_INTEGER frequency, start, stop;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  step();
  QueryPerformanceCounter(&stop);
  return 1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

class Samples {
 public:
  void add(double ms) { values_.push_back(ms); }
  double median() const {
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    if (n == 0) return 0;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double min() const { return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end()); }
  double max() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }
  size_t count() const { return values_.size(); }

 private:
  std::vector<double> values_;
};
