#pragma once
// Loopback ports that fail a connection attempt, for tests of the client's connecting.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// Binds fd to a port of 127.0.0.1 that the system chooses, and gives that port.
inline int BindToLoopback(int fd) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A port where nothing listens: bound, never listening, so connecting is refused.
class TRefusingPort {
 public:
  TRefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindToLoopback(fd_);
  }
  ~TRefusingPort() { ::close(fd_); }
  TRefusingPort(const TRefusingPort&) = delete;
  TRefusingPort& operator=(const TRefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port where an attempt to connect goes unanswered, as with a host that drops packets: it
// listens with the smallest backlog and never accepts, and one connection made at the start
// fills that backlog, so the system drops the handshakes of every later attempt.
class TStallingPort {
 public:
  TStallingPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindToLoopback(listener_);
    ::listen(listener_, 0);
    filler_ = StartConnect();
    WaitConnected(filler_, std::chrono::seconds(2));
  }
  ~TStallingPort() {
    ::close(filler_);
    ::close(listener_);
  }
  TStallingPort(const TStallingPort&) = delete;
  TStallingPort& operator=(const TStallingPort&) = delete;

  int Port() const { return port_; }

  // Whether an attempt really stays unanswered for a while here; a test skips when not.
  bool Stalls() const {
    const int probe = StartConnect();
    const bool stalled = !WaitConnected(probe, std::chrono::milliseconds(150));
    ::close(probe);
    return stalled;
  }

 private:
  int StartConnect() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }

  static bool WaitConnected(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
  }

  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};
