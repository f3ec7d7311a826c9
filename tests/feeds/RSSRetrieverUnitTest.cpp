/*
 * Tests TRSSRetriever against a scripted server on the loopback interface: the retriever owns one
 * HTTP client, writes the whole reply body into the stream it is given and leaves the position at
 * its end, closes the connection before returning, passes the client's protocol error on with the
 * error body already written, and refuses an HTTPS address before writing anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "feeds/RSSRetrieverUnit.h"
#include "platform/base/Stream.h"
#include "platform/http/IdException.h"
#include "platform/http/IdHTTP.h"
#include "testkit/ScriptedServer.h"
#include "tests/TestSupport.h"

namespace {

// Lets the tests look at the client the retriever owns.
class TOpenRetriever : public TRSSRetriever {
 public:
  using TRSSRetriever::TRSSRetriever;
  // Returns the retriever's HTTPClient so the tests can check its owner and whether it is still
  // connected.
  TIdHTTP* Client() const { return HTTPClient; }
};

// All bytes from the first up to Size, whatever the position.
std::string Content(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

TEST(RSSRetriever, OwnsOneHttpClientCreatedWithIt) {
  TComponent form(nullptr);
  auto* retriever = new TOpenRetriever(&form);
  ASSERT_NE(retriever->Client(), nullptr);
  EXPECT_EQ(retriever->Client()->Owner(), retriever);
  // The client is the only component the retriever owns, and the retriever is the only one the
  // form owns.
  EXPECT_EQ(retriever->ComponentCount(), 1);
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(RSSRetriever, WritesTheWholeBodyAndLeavesThePositionAtItsEnd) {
  const std::string feed = "<rss><channel><item><title>a</title></item></channel></rss>";
  TScriptedServer server(
      {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(feed.size()) + "\r\n\r\n" + feed, 7}});
  TRSSRetriever retriever(nullptr);
  TMemoryStream stream;
  retriever.Retrieve(server.Url("/feed.xml"), &stream);
  EXPECT_EQ(Content(stream), feed);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(feed.size()));
  // The request line carries the path from the URL, and the Host header follows it.
  EXPECT_EQ(server.Requests().at(0).substr(0, 41), "GET /feed.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n");
}

TEST(RSSRetriever, ClosesTheConnectionBeforeReturning) {
  // The server keeps the connection until the client closes it.
  TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 0, true, true}});
  TOpenRetriever retriever(nullptr);
  TMemoryStream stream;
  retriever.Retrieve(server.Url(), &stream);
  EXPECT_FALSE(retriever.Client()->Connected());
}

TEST(RSSRetriever, PassesTheClientsFailureOnUnchangedWithTheErrorPageInTheStream) {
  TScriptedServer server({{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nno feed.."},
                          {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnews"}});
  TRSSRetriever retriever(nullptr);
  TMemoryStream failed;
  const auto e = Thrown<EIdProtocolReplyError>([&] { retriever.Retrieve(server.Url("/rss"), &failed); });
  // The 404 arrives as EIdProtocolReplyError with the status line as its message, yet the body was
  // already written to the stream.
  EXPECT_EQ(e->ReplyErrorCode(), 404);
  EXPECT_EQ(e->Message(), "404 Not Found");
  EXPECT_EQ(Content(failed), "no feed..");

  // The next call sends a new request and succeeds like a first one.
  TMemoryStream stream;
  retriever.Retrieve(server.Url("/rss"), &stream);
  EXPECT_EQ(Content(stream), "news");
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(RSSRetriever, RefusesHttpsWithoutTouchingTheStream) {
  TRSSRetriever retriever(nullptr);
  TMemoryStream stream;
  // The scheme is refused in upper case too, and the stream stays empty.
  EXPECT_THROW(retriever.Retrieve("HTTPS://127.0.0.1:1/feed", &stream), EIdInterceptPropInvalid);
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
