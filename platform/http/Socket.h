#pragma once
// The client's side of a TCP connection over POSIX sockets. Every system error is translated
// here, once, into EIdSocketError (with its 100xx socket error number) or EIdInvalidSocket.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Owns one socket descriptor; closing twice does nothing.
class TSocket {
 public:
  TSocket() = default;
  explicit TSocket(int fd) : fd_(fd) {}
  ~TSocket() { Close(); }
  TSocket(TSocket&& other) noexcept : fd_(other.Release()) {}
  TSocket& operator=(TSocket&& other) noexcept;
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  void Close();

  // Sends every byte of data, or raises.
  void SendAll(std::string_view data) const;
  // Up to size bytes into buffer; 0 when the peer has closed its side. Raises on failure, and
  // EIdReadTimeout when no byte arrives within timeout milliseconds (0 or less: no limit).
  size_t Receive(char* buffer, size_t size, int timeout) const;

 private:
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int fd_ = -1;
};

struct addrinfo;

// Resolves host through the operating system and connects to the first of its addresses
// (IPv4 or IPv6, in the order the resolver gives) that accepts within timeout milliseconds
// (0 or less: the operating system's own limit). The socket returned blocks.
TSocket ConnectTcp(const std::string& host, uint16_t port, int timeout);

// The connecting part of ConnectTcp, over addresses already resolved.
TSocket ConnectFirst(const addrinfo* addresses, int timeout);

// The 100xx socket error number and text for a system error number (errno); 0 and no text for
// an error outside that scheme.
struct TSocketErrorInfo {
  int number;
  const char* text;
};
TSocketErrorInfo SocketErrorInfo(int systemError);

[[noreturn]] void RaiseSocketError(int systemError);
