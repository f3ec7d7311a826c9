#pragma once
// A plain HTTP/1.1 client: GET of a URL, the reply's body written into a stream. It sends a
// fixed, minimal request, follows no redirect, speaks no TLS, uses no proxy and waits without a
// time limit of its own.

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

private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};
