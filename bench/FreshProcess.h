#pragma once
// Figures that only a fresh process shows: the first, cold run of something (nothing of it paged
// in, no heap grown for it yet) and the time a program takes to start. A benchmark runs its own
// binary again in a child mode and reads what the child prints; and the peak memory of a process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

// The full file name of the running benchmark.
inline std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) throw std::runtime_error("cannot find the benchmark's own file");
  return std::string(buffer, static_cast<size_t>(n));
}

struct TFreshRun {
  // From just before the child was started until its first line of output arrived.
  double secondsToFirstLine = 0;
  std::string output;
};

// The whole content of a file that is open as fd, read from its start.
inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Runs program with args in a fresh process, reads everything it prints on its standard output
// and waits for it to end. What it prints on its standard error is shown only when it fails; a
// child that fails ends the benchmark, as its figures would mean nothing.
inline TFreshRun RunFresh(const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  char errorsName[] = "/tmp/tarvis-bench-stderr-XXXXXX";
  const int errors = mkostemp(errorsName, O_CLOEXEC);
  if (errors < 0) throw std::runtime_error("no temporary file");
  unlink(errorsName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  TFreshRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    close(errors);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  bool lineSeen = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
    if (!lineSeen && run.output.find('\n') != std::string::npos) {
      lineSeen = true;
      run.secondsToFirstLine =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !lineSeen) {
    std::fprintf(stderr, "child %s %s failed; it printed:\n%s%s\n", program.c_str(),
                 args.empty() ? "" : args[0].c_str(), run.output.c_str(), ReadAll(errors).c_str());
    std::exit(1);
  }
  close(errors);
  return run;
}

// The figure a child printed after "name=" on a line of its own.
inline double FigureOf(const TFreshRun& run, const std::string& name) {
  const std::string key = name + "=";
  size_t at = 0;
  for (;;) {
    at = run.output.find(key, at);
    if (at == std::string::npos) {
      std::fprintf(stderr, "no figure '%s' in: %s\n", name.c_str(), run.output.c_str());
      std::exit(1);
    }
    if (at == 0 || run.output[at - 1] == '\n') break;
    ++at;
  }
  return std::strtod(run.output.c_str() + at + key.size(), nullptr);
}

// A figure for the parent, on a line of its own, written at once: the parent may be timing the
// moment it arrives.
inline void ReportFigure(const char* name, double value) {
  std::printf("%s=%.9g\n", name, value);
  std::fflush(stdout);
}

// A figure of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in bytes; 0 when absent.
inline double StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, length, key) == 0) return std::strtod(line.c_str() + length, nullptr) * 1024.0;
  }
  return 0;
}

// The memory this process holds resident now, in bytes (VmRSS).
inline double ResidentBytes() { return StatusBytes("VmRSS:"); }

// The most memory this process has held resident so far, in bytes (VmHWM).
inline double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// Lowers the peak to what the process holds now, so that a later peak tells the growth since.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
