#pragma once
// Wall-clock timing for the benchmarks: each figure is the fastest of a few runs, which is the
// one least disturbed by the rest of the machine.

#include <algorithm>
#include <chrono>

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
  return best;
}
