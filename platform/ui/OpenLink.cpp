#include "platform/ui/OpenLink.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

TLinkOpener& Opener() {
  static TLinkOpener opener;
  return opener;
}

void SpawnXdgOpen(const std::string& link) {
  // Children are reaped by the system so that no zombie is left behind: the result is not read.
  static const bool ignoreChildren = [] {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sa.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &sa, nullptr);
    return true;
  }();
  (void)ignoreChildren;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(link.c_str()), nullptr};
  pid_t pid = 0;
  posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
}

}  // namespace

void OpenLink(const std::string& link) {
  if (Opener()) {
    Opener()(link);
    return;
  }
  SpawnXdgOpen(link);
}

void SetLinkOpener(TLinkOpener opener) { Opener() = std::move(opener); }
