#pragma once
// A scripted HTTP server on the loopback interface for tests and benchmarks: it accepts one connection per
// scripted exchange, records the raw request bytes, answers with raw reply bytes (whole or in
// small pieces) and closes. Every wait is bounded, so a client that misbehaves fails its test
// instead of hanging the suite; the server stops by itself at the end of its script.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct TScriptedExchange {
  std::string reply;          // raw bytes sent back
  size_t pieceSize = 0;       // send the reply this many bytes at a time; 0 sends it whole
  bool readRequest = true;    // wait for the end of the request head before answering
  bool waitForClose = false;  // after the reply, hold the connection open until the client closes
  int times = 1;              // serve this exchange on this many connections in a row
  size_t wholeFirst = 0;      // bytes of the reply sent at once before the pieces begin
  std::chrono::microseconds pieceGap{300};  // the pause after each piece
};

class TScriptedServer {
 public:
  // Listens on 127.0.0.1, or on ::1 when ipv6 is set, on a port the system chooses.
  explicit TScriptedServer(std::vector<TScriptedExchange> script, bool ipv6 = false,
                           std::chrono::milliseconds limit = std::chrono::seconds(10))
      : script_(std::move(script)), deadline_(std::chrono::steady_clock::now() + limit) {
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("test server: no socket");
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      Bind(reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t n = sizeof a;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
      port_ = ntohs(a.sin6_port);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      Bind(reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t n = sizeof a;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
      port_ = ntohs(a.sin_port);
    }
    if (::listen(listener_, 16) < 0) throw std::runtime_error("test server: cannot listen");
    thread_ = std::thread([this] { Run(); });
  }

  ~TScriptedServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  TScriptedServer(const TScriptedServer&) = delete;
  TScriptedServer& operator=(const TScriptedServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The raw request of each connection served so far, in order.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int Served() const { return served_; }

 private:
  void Bind(sockaddr* address, socklen_t length) {
    if (::bind(listener_, address, length) < 0) throw std::runtime_error("test server: cannot bind");
  }

  int MillisecondsLeft() const {
    // Once the test is over (the client has returned) nothing is worth waiting for.
    if (stop_) return 0;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
  }

  // Waits up to 50 ms at a time so that a stop is noticed; false when time is up.
  bool WaitFor(int fd, short events) {
    for (;;) {
      const int left = MillisecondsLeft();
      if (left == 0) return false;
      pollfd p{fd, events, 0};
      const int rc = ::poll(&p, 1, left < 50 ? left : 50);
      if (rc > 0) return true;
    }
  }

  void Run() {
    for (const TScriptedExchange& exchange : script_) {
      for (int i = 0; i < exchange.times; ++i) {
        if (!WaitFor(listener_, POLLIN)) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        Serve(fd, exchange);
        ::close(fd);
        ++served_;
      }
    }
  }

  void Serve(int fd, const TScriptedExchange& exchange) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string request;
    if (exchange.readRequest) {
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        if (!WaitFor(fd, POLLIN)) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    const size_t first = std::min(exchange.wholeFirst, exchange.reply.size());
    if (!SendAll(fd, exchange.reply.data(), first)) return;
    const size_t piece = exchange.pieceSize == 0 ? exchange.reply.size() : exchange.pieceSize;
    for (size_t at = first; at < exchange.reply.size(); at += piece) {
      if (!SendAll(fd, exchange.reply.data() + at, std::min(piece, exchange.reply.size() - at))) return;
      // A pause between small pieces makes them arrive as separate reads.
      if (exchange.pieceSize != 0) std::this_thread::sleep_for(exchange.pieceGap);
    }
    if (exchange.waitForClose) {
      char c;
      while (WaitFor(fd, POLLIN) && ::recv(fd, &c, 1, 0) > 0) {
      }
    }
    // An orderly close: the client sees the end of the data, not a reset.
    ::shutdown(fd, SHUT_WR);
  }

  bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      if (!WaitFor(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  std::vector<TScriptedExchange> script_;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};
