// A feed server for the end-to-end test: answers every request on the loopback interface with
// the one file it was given, under the status given ("200 OK" when none), prints its port, and
// stops by itself after a time limit.
//
//   e2e_feed_server <file> <seconds> [<status code and reason phrase>]

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Owns one descriptor and closes it when destroyed unless it is negative, as a failed socket or
// accept4 returns; copying is deleted so that the descriptor is closed only once.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Time left before the deadline in whole milliseconds, clamped at 0 once the deadline has passed,
// which is the form poll takes as a timeout.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Returns false without polling when no time is left, so every wait ends by the deadline;
// otherwise it returns true only when poll reports the descriptor ready before the timeout.
bool Wait(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  pollfd p{fd, events, 0};
  const int left = MillisecondsLeft(deadline);
  return left > 0 && ::poll(&p, 1, left) > 0;
}

void Serve(int fd, const std::string& reply, std::chrono::steady_clock::time_point deadline) {
  std::string request;
  char buffer[4096];
  // Reads until the blank line that ends the request headers; any request body is ignored, and a
  // closed or failed receive drops the connection with no reply.
  while (request.find("\r\n\r\n") == std::string::npos && Wait(fd, POLLIN, deadline)) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  size_t sent = 0;
  // Loops because send may take only part of the reply; MSG_NOSIGNAL keeps a client that has gone
  // away from raising SIGPIPE.
  while (sent < reply.size() && Wait(fd, POLLOUT, deadline)) {
    const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <file> <seconds> [<status>]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream body;
  body << in.rdbuf();
  const std::string status = argc == 4 ? argv[3] : "200 OK";
  // Content-Length, Connection: close and the write shutdown in Serve each tell the client where
  // the reply ends.
  const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                            std::to_string(body.str().size()) + "\r\nConnection: close\r\n\r\n" + body.str();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));

  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The zeroed port lets bind pick a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener.fd() < 0 || ::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      ::listen(listener.fd(), 8) < 0 ||
      ::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) < 0) {
    std::perror("feed server");
    return 1;
  }
  // The port is flushed at once so that whoever started the server can read it before connecting.
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  while (Wait(listener.fd(), POLLIN, deadline)) {
    Socket connection(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.fd() >= 0) Serve(connection.fd(), reply, deadline);
  }
  return 0;
}
