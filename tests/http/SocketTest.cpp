/*
 * Checks that ConnectFirst walks a chain of resolved addresses in order. An address that stays
 * unanswered past the bound is treated like one that refuses, and the next address is tried. Each
 * case builds a TAddressList from refusing, stalling and serving loopback ports and times the
 * call. It then either reads the scripted server's reply through Exchange or compares the socket
 * error that was thrown.
 */
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http/IdException.h"
#include "platform/http/Socket.h"
#include "testkit/ScriptedServer.h"
#include "tests/http/LocalPorts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the monotonic clock, so a change of the wall clock cannot skew the timing bounds checked
// below.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resolved addresses as the resolver would give them: loopback ports in a given order.
class TAddressList {
 public:
  // Each node's ai_addr points into addresses_ and its ai_next to the following node, so both
  // vectors are sized once here and never grow; the last node ends the chain with nullptr.
  explicit TAddressList(const std::vector<int>& ports) : addresses_(ports.size()), nodes_(ports.size()) {
    for (size_t i = 0; i < ports.size(); ++i) {
      addresses_[i].sin_family = AF_INET;
      addresses_[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addresses_[i].sin_port = htons(static_cast<uint16_t>(ports[i]));
      nodes_[i].ai_family = AF_INET;
      nodes_[i].ai_socktype = SOCK_STREAM;
      nodes_[i].ai_addrlen = sizeof(sockaddr_in);
      nodes_[i].ai_addr = reinterpret_cast<sockaddr*>(&addresses_[i]);
      nodes_[i].ai_next = i + 1 < ports.size() ? &nodes_[i + 1] : nullptr;
    }
  }
  // An empty port list gives nullptr, an empty chain.
  const addrinfo* First() const { return nodes_.empty() ? nullptr : &nodes_[0]; }

 private:
  std::vector<sockaddr_in> addresses_;
  std::vector<addrinfo> nodes_;
};

// What the socket ConnectFirst gave answers to a request, read to the server's close.
std::string Exchange(const TSocket& socket) {
  // Sends a bare request and appends whatever arrives until Receive returns 0, which ends the
  // loop.
  socket.SendAll("GET / HTTP/1.1\r\n\r\n");
  std::string reply;
  char buffer[256];
  while (const size_t n = socket.Receive(buffer, sizeof buffer, 2000)) reply.append(buffer, n);
  return reply;
}

TEST(Socket, AnAddressThatDoesNotAnswerInTimeFailsLikeARefusedOneAndTheNextIsTried) {
  TStallingPort stalling;
  if (!stalling.Stalls()) GTEST_SKIP() << "connection attempts are answered at once here";
  TRefusingPort refusing;
  const int kBound = 300;
  struct Case {
    const char* name;
    std::vector<int> kinds;  // 0 refusing, 1 stalling, 2 serving
    int socketError;         // 0: connected to the server
    int stalls;              // how many bounds the attempt waits out
  };
  // The last address's error is the one reported: refusing then stalling gives the stall's code,
  // and stalling then refusing gives the refusal's.
  const std::vector<Case> cases = {
      {"stalling, then serving", {1, 2}, 0, 1},
      {"refusing, then serving", {0, 2}, 0, 0},
      {"stalling only", {1}, 10060, 1},
      {"refusing, then stalling", {0, 1}, 10060, 1},
      {"stalling, then refusing", {1, 0}, 10061, 1},
      {"stalling twice", {1, 1}, 10060, 2},
  };
  for (const Case& c : cases) {
    TScriptedServer server({{"HTTP/1.1 200 OK\r\n\r\nhere"}});
    std::vector<int> ports;
    for (const int kind : c.kinds)
      ports.push_back(kind == 0 ? refusing.Port() : kind == 1 ? stalling.Port() : server.Port());
    const TAddressList list(ports);
    const Clock::time_point start = Clock::now();
    try {
      const TSocket socket = ConnectFirst(list.First(), kBound);
      EXPECT_EQ(c.socketError, 0) << c.name;
      EXPECT_EQ(Exchange(socket), "HTTP/1.1 200 OK\r\n\r\nhere") << c.name;
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.LastError(), c.socketError) << c.name;
    }
    const double seconds = SecondsSince(start);
    // Each stall costs one bound: with two stalls the call must take at least 0.6 s less 0.01 s of
    // slack, and stay under 2.1 s.
    EXPECT_GE(seconds, c.stalls * kBound / 1000.0 - 0.01) << c.name;
    EXPECT_LT(seconds, c.stalls * kBound / 1000.0 + 1.5) << c.name;
  }
}

}  // namespace
