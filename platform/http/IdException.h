#pragma once
// Failures of the HTTP client. Each carries the message a user reads in the message box; the
// classes let callers tell a socket failure from a refused reply.

#include <string>

#include "platform/base/Exception.h"

TARVIS_DECLARE_EXCEPTION(EIdException, Exception);
// An address whose scheme asks for TLS, which the client does not speak.
TARVIS_DECLARE_EXCEPTION(EIdInterceptPropInvalid, EIdException);
// The operating system would not give a new socket.
TARVIS_DECLARE_EXCEPTION(EIdInvalidSocket, EIdException);
// The server closed the connection before the reply was complete.
TARVIS_DECLARE_EXCEPTION(EIdConnClosedGracefully, EIdException);
// The server sent no byte for as long as the client's read bound allows.
TARVIS_DECLARE_EXCEPTION(EIdReadTimeout, EIdException);
// A reply the client refuses to read on: a malformed or oversized header, length or chunk size.
TARVIS_DECLARE_EXCEPTION(EIdMalformedReply, EIdException);

// A failure of the sockets layer, numbered in the 100xx socket error scheme (10060 timed out,
// 10061 refused) rather than by errno, so that messages read the same on every system.
class EIdSocketError : public EIdException {
 public:
  EIdSocketError(int lastError, const std::string& text);
  const char* ClassName() const noexcept override { return "EIdSocketError"; }
  int LastError() const noexcept { return lastError_; }

 private:
  int lastError_;
};

// A reply whose status is not a success; the message is the status text as the server sent it.
class EIdProtocolReplyError : public EIdException {
 public:
  EIdProtocolReplyError(int replyErrorCode, const std::string& statusText)
      : EIdException(statusText), replyErrorCode_(replyErrorCode) {}
  const char* ClassName() const noexcept override { return "EIdProtocolReplyError"; }
  int ReplyErrorCode() const noexcept { return replyErrorCode_; }

 private:
  int replyErrorCode_;
};

inline constexpr const char* RSInterceptPropInvalid = "Intercept value is not valid";
inline constexpr const char* RSCannotAllocateSocket = "Cannot allocate socket.";
inline constexpr const char* RSConnectionClosedGracefully = "Connection Closed Gracefully.";
inline constexpr const char* RSSocketError = "Socket Error # %d\r\n%s";
inline constexpr const char* RSReadTimeout = "Read timed out.";
