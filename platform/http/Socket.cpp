#include "platform/http/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/base/Strings.h"
#include "platform/http/IdException.h"

EIdSocketError::EIdSocketError(int lastError, const std::string& text)
    : EIdException(Format(RSSocketError, lastError, text.c_str())), lastError_(lastError) {}

TSocket& TSocket::operator=(TSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

void TSocket::Close() {
  if (fd_ >= 0) ::close(Release());
}

void TSocket::SendAll(std::string_view data) const {
  while (!data.empty()) {
    // MSG_NOSIGNAL: a peer that has gone away must give an error, not kill the process.
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseSocketError(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

namespace {

// Waits until fd is ready for events, for at most timeout milliseconds (0 or less: no limit).
// A signal that interrupts the wait neither ends it nor lengthens it. Returns 1 when ready
// (an error or hang-up on the socket counts: the next call on it reports it), 0 when the time
// has run out, -1 with errno set when the wait itself fails.
int WaitReady(int fd, short events, int timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
  int left = timeout > 0 ? timeout : -1;
  for (;;) {
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, left);
    if (rc >= 0) return rc;
    if (errno != EINTR) return -1;
    if (timeout > 0) {
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= 0) return 0;
      left = static_cast<int>(remaining);
    }
  }
}

}  // namespace

size_t TSocket::Receive(char* buffer, size_t size, int timeout) const {
  for (;;) {
    const int ready = WaitReady(fd_, POLLIN, timeout);
    if (ready < 0) RaiseSocketError(errno);
    if (ready == 0) throw EIdReadTimeout(RSReadTimeout);
    // Not waiting here: a wait belongs to the bounded poll above.
    const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) RaiseSocketError(errno);
  }
}

TSocketErrorInfo SocketErrorInfo(int systemError) {
  switch (systemError) {
    case EINTR:
      return {10004, "Interrupted system call."};
    case EBADF:
      return {10009, "Bad file number."};
    case EACCES:
      return {10013, "Access denied."};
    case EPERM:
      return {10013, "Access denied."};
    case EFAULT:
      return {10014, "Bad address."};
    case EINVAL:
      return {10022, "Invalid argument."};
    case EMFILE:
      return {10024, "Too many open files."};
    case EAGAIN:
      return {10035, "Operation would block."};
    case EINPROGRESS:
      return {10036, "Operation now in progress."};
    case EALREADY:
      return {10037, "Operation already in progress."};
    case ENOTSOCK:
      return {10038, "Socket operation on non-socket."};
    case EMSGSIZE:
      return {10040, "Message too long."};
    case EPROTONOSUPPORT:
      return {10043, "Protocol not supported."};
    case EOPNOTSUPP:
      return {10045, "Operation not supported on socket."};
    case EAFNOSUPPORT:
      return {10047, "Address family not supported by protocol family."};
    case EADDRINUSE:
      return {10048, "Address already in use."};
    case EADDRNOTAVAIL:
      return {10049, "Cannot assign requested address."};
    case ENETDOWN:
      return {10050, "Network is down."};
    case ENETUNREACH:
      return {10051, "Network is unreachable."};
    case ENETRESET:
      return {10052, "Net dropped connection or reset."};
    case ECONNABORTED:
      return {10053, "Software caused connection abort."};
    // A send to a peer that has reset the connection is reported as the reset it is.
    case EPIPE:
      return {10054, "Connection reset by peer."};
    case ECONNRESET:
      return {10054, "Connection reset by peer."};
    case ENOBUFS:
      return {10055, "No buffer space available."};
    case EISCONN:
      return {10056, "Socket is already connected."};
    case ENOTCONN:
      return {10057, "Socket is not connected."};
    case ESHUTDOWN:
      return {10058, "Cannot send or receive after socket is closed."};
    case ETIMEDOUT:
      return {10060, "Connection timed out."};
    case ECONNREFUSED:
      return {10061, "Connection refused."};
    case EHOSTDOWN:
      return {10064, "Host is down."};
    case EHOSTUNREACH:
      return {10065, "No route to host."};
    default:
      return {0, nullptr};
  }
}

void RaiseSocketError(int systemError) {
  const TSocketErrorInfo info = SocketErrorInfo(systemError);
  if (info.text != nullptr) throw EIdSocketError(info.number, info.text);
  // No 100xx number for this error: the system's own number and text beat a made-up one.
  throw EIdSocketError(systemError, Format("%s.", std::strerror(systemError)));
}

namespace {

// Socket error numbers of the resolver's failures; their messages carry no text.
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;

[[noreturn]] void RaiseLookupError(int error, int systemError) {
  switch (error) {
    case EAI_NONAME:
      throw EIdSocketError(kHostNotFound, "");
    case EAI_AGAIN:
      throw EIdSocketError(kTryAgain, "");
    case EAI_NODATA:
      throw EIdSocketError(kNoData, "");
    case EAI_ADDRFAMILY:
      throw EIdSocketError(kNoData, "");
    case EAI_MEMORY:
      throw EOutOfMemory(SOutOfMemory);
    case EAI_SYSTEM:
      RaiseSocketError(systemError);
    default:
      throw EIdSocketError(kNoRecovery, "");
  }
}

struct AddrInfoDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// A name with blanks or control characters names no host; refusing it here also keeps such
// bytes out of the lookup.
bool PlausibleHostName(const std::string& host) {
  for (const unsigned char c : host) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return !host.empty();
}

// Connects fd, which does not block, to address within timeout milliseconds. Returns 0 on
// success, else the system error: ETIMEDOUT when the time ran out, as when the operating
// system's own limit ends an unanswered attempt.
int ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeout) {
  if (::connect(fd, address, length) == 0) return 0;
  if (errno != EINPROGRESS && errno != EINTR) return errno;
  const int ready = WaitReady(fd, POLLOUT, timeout);
  if (ready < 0) return errno;
  if (ready == 0) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return errno;
  return error;
}

bool AddressFamilyUnavailable(int systemError) {
  return systemError == EAFNOSUPPORT || systemError == EPROTONOSUPPORT || systemError == EINVAL;
}

}  // namespace

TSocket ConnectTcp(const std::string& host, uint16_t port, int timeout) {
  if (!PlausibleHostName(host)) throw EIdSocketError(kHostNotFound, "");

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) RaiseLookupError(rc, errno);
  const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);

  return ConnectFirst(list.get(), timeout);
}

TSocket ConnectFirst(const addrinfo* addresses, int timeout) {
  int lastError = 0;
  bool gotSocket = false;
  for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
    TSocket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (!socket.Valid()) {
      // A family this machine lacks (IPv6 switched off) just skips to the next address.
      if (AddressFamilyUnavailable(errno)) {
        lastError = errno;
        continue;
      }
      throw EIdInvalidSocket(RSCannotAllocateSocket);
    }
    gotSocket = true;
    lastError = ConnectWithin(socket.Descriptor(), a->ai_addr, a->ai_addrlen, timeout);
    if (lastError != 0) continue;
    // Sending blocks again; only the waits for the reply are bounded.
    const int flags = ::fcntl(socket.Descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.Descriptor(), F_SETFL, flags & ~O_NONBLOCK) < 0) RaiseSocketError(errno);
    return socket;
  }
  if (!gotSocket) throw EIdInvalidSocket(RSCannotAllocateSocket);
  RaiseSocketError(lastError);
}
