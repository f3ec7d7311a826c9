#pragma once
// Wall-clock timing for the benchmarks. A comparison takes its rounds in turns (one of each side,
// then the next round) and reports the median of each side, so that a slow moment of the machine
// falls on both sides alike and one outlier moves neither figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few runs, the one least disturbed by the rest of the machine.
template <typename F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
  return best;
}

inline double Median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  const size_t n = figures.size();
  return n % 2 == 1 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
}

// Runs every measure once per round, in the order given, for rounds rounds, and answers the
// median of each. A measure answers its own figure (seconds, or whatever it counts), so that a
// measure may time only part of what it does, or read a figure from a child process.
inline std::vector<double> MediansInTurns(int rounds, const std::vector<std::function<double()>>& measures) {
  std::vector<std::vector<double>> figures(measures.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t m = 0; m < measures.size(); ++m) figures[m].push_back(measures[m]());
  }
  std::vector<double> medians;
  for (const auto& f : figures) medians.push_back(Median(f));
  return medians;
}

// Prints whether a ratio keeps within its limit, and answers it.
inline bool Target(const char* what, double ratio, double limit) {
  const bool met = ratio <= limit;
  std::printf("  target: %s <= %.2f: %.2f, %s\n", what, limit, ratio, met ? "met" : "NOT met");
  return met;
}
