#pragma once
// A plain HTTP/1.1 client: GET of a URL, the reply's body written into a stream. It sends a
// fixed, minimal request, follows no redirect, speaks no TLS and uses no proxy. Its waits are
// bounded generously enough that no working server meets the bounds, so a server that stops
// answering cannot hold the caller for ever.

#include <memory>
#include <string>

#include "platform/base/Component.h"

class TStream;

class TIdHTTP : public TComponent {
 public:
  explicit TIdHTTP(TComponent* owner);
  ~TIdHTTP() override;

  const char* ClassName() const override { return "TIdHTTP"; }

  // Fetches url over a new connection and writes the reply's body into stream from its
  // position on, whatever the status. A status outside 200-299, or a success that names a
  // Location, then raises EIdProtocolReplyError. After a success the connection stays open
  // until Disconnect or the next Get; after a failure it is closed.
  void Get(const std::string& url, TStream* stream);

  // Closes the connection; does nothing when none is open.
  void Disconnect();
  bool Connected() const;

  // How long connecting to one of the host's addresses may take, in milliseconds. An address
  // that does not answer in time fails like a refused one: the next address is tried, and
  // when it was the last, Get raises EIdSocketError 10060 "Connection timed out.". 0 or less
  // leaves the wait to the operating system's own limit.
  int ConnectTimeout() const { return connectTimeout_; }
  void SetConnectTimeout(int value) { connectTimeout_ = value; }

  // How long, in milliseconds, the reply may go without a byte arriving before Get raises
  // EIdReadTimeout; every byte that arrives starts the wait again, so a slow server that keeps
  // sending is never cut off. 0 or less waits without a limit.
  int ReadTimeout() const { return readTimeout_; }
  void SetReadTimeout(int value) { readTimeout_ = value; }

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  int connectTimeout_ = 30000;
  int readTimeout_ = 60000;
};
