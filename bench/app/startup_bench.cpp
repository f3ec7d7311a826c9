// Start-up to the first paint of the main window, each run a fresh process: the reader with a
// site table of 1,000 and of 10,000 active sites next to it, against an empty QMainWindow program
// (targets: at most 1.5 and 1.6 times the empty program). The reader with an empty table is shown
// for context: what the program's own windows cost before any site. Every run is this binary
// started again in a child mode, from a copy of it that lies next to its site table, so that all
// sides load the same code from the same files; the time runs from the start of the child until
// it reports that its main window has painted. Rounds run in turns; each side's median counts.
//
// The figures are taken on an X server, where the program runs for its users: the one DISPLAY
// names, or else an Xvfb that the bench starts for itself. QT_QPA_PLATFORM, when set, chooses
// the platform instead (the offscreen platform draws into memory and so costs far less to show a
// window than any real display, which leaves the program's own windows a larger share).

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramBody.h"
#include "bench/FreshProcess.h"
#include "bench/SitesTable.h"
#include "bench/Timing.h"
#include "platform/base/Strings.h"
#include "platform/ui/Application.h"

namespace {

constexpr int kRounds = 21;

// Reports the first paint of a main window once that paint is over (every widget of the window
// paints in the same pass), then closes the window, which ends the program in its usual way.
class TFirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      QWidget* window = static_cast<QWidget*>(watched)->window();
      if (qobject_cast<QMainWindow*>(window) != nullptr) {
        seen_ = true;
        QTimer::singleShot(0, window, [window] {
          rusage usage{};
          getrusage(RUSAGE_SELF, &usage);
          const auto ms = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3;
          };
          ReportFigure("cpu_ms", ms(usage.ru_utime) + ms(usage.ru_stime));
          window->close();
        });
      }
    }
    return false;
  }

 private:
  bool seen_ = false;
};

int EmptyWindowChild(int argc, char** argv) {
  QApplication application(argc, argv);
  TFirstPaint watcher;
  application.installEventFilter(&watcher);
  QMainWindow window;
  window.show();
  return application.exec();
}

// The reader's own start-up, as its entry point runs it, with the table next to this binary.
int ReaderChild(int argc, char** argv) {
  InitLocale();
  TQtApplication application(argc, argv);
  TFirstPaint watcher;
  application.installEventFilter(&watcher);
  return RunProgram();
}

// A folder holding a copy of this binary and a site table of sites sites.
class TStartFolder {
 public:
  TStartFolder(const std::string& self, int sites) : program_(folder_.File("startup_bench")) {
    std::error_code error;
    std::filesystem::create_hard_link(self, program_, error);
    if (error) std::filesystem::copy_file(self, program_);
    MakeActiveSites(folder_, sites);
  }
  const std::string& Program() const { return program_; }

 private:
  TempFolder folder_;
  std::string program_;
};

// An Xvfb of the bench's own on a free display, stopped when the bench ends.
class TXServer {
 public:
  TXServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // -noreset: the server would start over whenever its last client leaves, as between two runs,
    // and turn away a run that connects meanwhile.
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-noreset",    "-nolisten",
                                  "tcp",  "-screen",    "0", "1280x1024x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (started && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!started) pid_ = 0;
    if (!number.empty()) display_ = ":" + number;
  }
  ~TXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  // The display, or empty when Xvfb could not be started.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--empty-window") == 0) return EmptyWindowChild(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--reader") == 0) return ReaderChild(argc, argv);

  std::unique_ptr<TXServer> xServer;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    if (std::getenv("DISPLAY") == nullptr) {
      xServer = std::make_unique<TXServer>();
      if (!xServer->Display().empty()) setenv("DISPLAY", xServer->Display().c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") != nullptr ? "xcb" : "offscreen", 1);
  }
  const std::string self = SelfPath();
  const TStartFolder none(self, 0), thousand(self, 1000), tenThousand(self, 10000);
  // The processor time each child had spent by then, which the machine's other work disturbs
  // far less than the elapsed time; in the order of the measures below.
  std::vector<std::vector<double>> cpu(4);
  const auto start = [&cpu](const TStartFolder& folder, const char* mode, size_t side) {
    const TFreshRun run = RunFresh(folder.Program(), {mode});
    cpu[side].push_back(FigureOf(run, "cpu_ms"));
    return run.secondsToFirstLine * 1e3;
  };
  // A first start of each pages the binary in; it is not counted.
  for (const TStartFolder* f : {&none, &thousand, &tenThousand}) start(*f, "--reader", 0);
  cpu[0].clear();
  const std::vector<double> m = MediansInTurns(kRounds, {
                                                            [&] { return start(none, "--empty-window", 0); },
                                                            [&] { return start(none, "--reader", 1); },
                                                            [&] { return start(thousand, "--reader", 2); },
                                                            [&] { return start(tenThousand, "--reader", 3); },
                                                        });
  std::vector<double> c;
  for (const auto& figures : cpu) c.push_back(Median(figures));
  const char* display = std::getenv("DISPLAY");
  std::printf(
      "start-up to the first paint, fresh processes (platform %s%s%s), medians of %d rounds in turns\n",
      std::getenv("QT_QPA_PLATFORM"), display != nullptr ? ", display " : "",
      display != nullptr ? display : "", kRounds);
  std::printf("                             elapsed   processor time (context)\n");
  std::printf("  empty QMainWindow program: %7.1f ms  %7.1f ms\n", m[0], c[0]);
  std::printf("  reader, empty table:       %7.1f ms  %7.1f ms  (context)\n", m[1], c[1]);
  std::printf("  reader, 1,000 sites:       %7.1f ms  %7.1f ms\n", m[2], c[2]);
  std::printf("  reader, 10,000 sites:      %7.1f ms  %7.1f ms\n", m[3], c[3]);
  std::printf("  processor time ratios: 1,000 sites %.2f, 10,000 sites %.2f\n", c[2] / c[0], c[3] / c[0]);
  Target("reader with 1,000 sites / empty window, elapsed", m[2] / m[0], 1.5);
  Target("reader with 10,000 sites / empty window, elapsed", m[3] / m[0], 1.6);
  return 0;
}
