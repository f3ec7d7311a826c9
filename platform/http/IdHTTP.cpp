/*
 * Fetches a URL: it parses the address, refuses HTTPS, opens a new TCP connection, sends one fixed
 * GET and passes the socket's bytes to ReadReply through a source whose every receive is bounded
 * by readTimeout_. The connection is stored in connection_ only after the reply has been read, so
 * any exception leaves it to the local owner to close.
 */
#include "platform/http/IdHTTP.h"

#include "platform/http/HttpReply.h"
#include "platform/http/HttpUrl.h"
#include "platform/http/IdException.h"
#include "platform/http/Socket.h"

namespace {

// The target comes already percent-escaped from ParseHttpUrl, so no space or line break can enter
// the request line; Host uses hostField to keep IPv6 brackets.
std::string BuildRequest(const THttpUrl& url) {
  return "GET " + url.target + " HTTP/1.1\r\n" + "Host: " + url.hostField + "\r\n" +
         "Accept: text/html, */*\r\n" + "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" + "\r\n";
}

// The reply's bytes as they arrive on the connection, each wait for them bounded anew.
class TSocketReplySource : public TReplySource {
 public:
  TSocketReplySource(const TSocket& socket, int readTimeout) : socket_(socket), readTimeout_(readTimeout) {}
  size_t Receive(char* buffer, size_t size) override { return socket_.Receive(buffer, size, readTimeout_); }

 private:
  // Only a reference: Get keeps the socket alive for as long as the source is used.
  const TSocket& socket_;
  int readTimeout_;
};

}  // namespace

struct TIdHTTP::Connection {
  TSocket socket;
};

TIdHTTP::TIdHTTP(TComponent* owner) : TComponent(owner) {}

TIdHTTP::~TIdHTTP() = default;

void TIdHTTP::Disconnect() { connection_.reset(); }

bool TIdHTTP::Connected() const { return connection_ != nullptr; }

void TIdHTTP::Get(const std::string& url, TStream* stream) {
  const THttpUrl address = ParseHttpUrl(url);
  if (SameHttpName(address.scheme, "HTTPS")) throw EIdInterceptPropInvalid(RSInterceptPropInvalid);

  // Closing first means a Get that fails leaves Connected() false.
  Disconnect();
  // Owned here until the reply has been read, so that every failure closes the connection.
  auto connection = std::make_unique<Connection>();
  connection->socket = ConnectTcp(address.host, address.port, connectTimeout_);
  connection->socket.SendAll(BuildRequest(address));
  TSocketReplySource source(connection->socket, readTimeout_);
  ReadReply(source, stream);
  // Reached only when ReadReply did not raise, that is, a status of 200-299 with no Location.
  connection_ = std::move(connection);
}
