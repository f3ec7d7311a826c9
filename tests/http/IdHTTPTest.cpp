#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/http/IdException.h"
#include "platform/http/IdHTTP.h"
#include "testkit/ScriptedServer.h"
#include "tests/http/LocalPorts.h"

namespace {

const char* const kRequestTail =
    "Accept: text/html, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
    "\r\n";

// What one Get left behind: the exception (if any) and the stream's content and position.
struct TOutcome {
  std::string className;  // empty on success
  std::string message;
  int replyCode = 0;
  int socketError = 0;
  std::string body;
  int64_t position = 0;
};

TOutcome Get(TIdHTTP& client, const std::string& url, TMemoryStream& stream) {
  TOutcome out;
  try {
    client.Get(url, &stream);
  } catch (const Exception& e) {
    out.className = e.ClassName();
    out.message = e.Message();
    if (auto* reply = dynamic_cast<const EIdProtocolReplyError*>(&e)) out.replyCode = reply->ReplyErrorCode();
    if (auto* socket = dynamic_cast<const EIdSocketError*>(&e)) out.socketError = socket->LastError();
  }
  out.body.assign(stream.Memory(), static_cast<size_t>(stream.Size()));
  out.position = stream.Position();
  return out;
}

// One exchange with a fresh server and client.
TOutcome Fetch(const std::string& reply, size_t pieceSize = 0, bool waitForClose = false) {
  TScriptedServer server({{reply, pieceSize, true, waitForClose}});
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  TOutcome out = Get(client, server.Url("/feed"), stream);
  client.Disconnect();
  return out;
}

using Clock = std::chrono::steady_clock;
using std::chrono_literals::operator""ms;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// While it lives, the thread that made it is interrupted by a signal every 20 ms, whose
// handler does nothing and asks for no restart: each wait in progress then returns EINTR.
class TSignalStorm {
 public:
  TSignalStorm() : target_(::pthread_self()) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &previous_);
    thread_ = std::thread([this] {
      while (!stop_) {
        ::pthread_kill(target_, SIGUSR1);
        std::this_thread::sleep_for(20ms);
      }
    });
  }
  ~TSignalStorm() {
    stop_ = true;
    thread_.join();
    ::sigaction(SIGUSR1, &previous_, nullptr);
  }
  TSignalStorm(const TSignalStorm&) = delete;
  TSignalStorm& operator=(const TSignalStorm&) = delete;

 private:
  pthread_t target_;
  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(HttpClient, SendsExactlyTheRequestLineHostAcceptUserAgentAndAnEmptyLine) {
  TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  const TOutcome out = Get(client, server.Url("/news/today.xml"), stream);
  EXPECT_EQ(out.className, "");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            std::string("GET /news/today.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n") + kRequestTail);
}

TEST(HttpClient, SendsTheTargetAndHostAsTheAddressWritesThem) {
  struct Case {
    std::string prefix;  // scheme and host, before ":<port>"
    std::string suffix;  // after the port
    std::string requestHead;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1", "", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"http://127.0.0.1", "/a/b.rss?x=1&y=two", "GET /a/b.rss?x=1&y=two HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"http://127.0.0.1", "?q=1", "GET /?q=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"http://127.0.0.1", "/page#section", "GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"http://LocalHost", "/x", "GET /x HTTP/1.1\r\nHost: LocalHost\r\n"},
      {"HTTP://127.0.0.1", "/x", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"ftp://127.0.0.1", "/x", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      {"http://reader:secret@127.0.0.1", "/x", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
      // A line break in the address must not become a header of its own.
      {"http://127.0.0.1", "/a b\r\nCookie: x",
       "GET /a%20b%0D%0ACookie:%20x HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
  };
  for (const Case& c : cases) {
    TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    TIdHTTP client(nullptr);
    TMemoryStream stream;
    const std::string url = c.prefix + ":" + std::to_string(server.Port()) + c.suffix;
    EXPECT_EQ(Get(client, url, stream).className, "") << url;
    ASSERT_EQ(server.Requests().size(), 1u) << url;
    EXPECT_EQ(server.Requests()[0], c.requestHead + kRequestTail) << url;
  }
}

TEST(HttpClient, ReachesAnIpv6LiteralAndNamesItInBrackets) {
  std::unique_ptr<TScriptedServer> server;
  try {
    server = std::make_unique<TScriptedServer>(std::vector<TScriptedExchange>{{"HTTP/1.1 200 OK\r\n\r\nsix"}},
                                               true);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  const TOutcome out = Get(client, "http://[::1]:" + std::to_string(server->Port()) + "/v6", stream);
  EXPECT_EQ(out.className, "");
  EXPECT_EQ(out.body, "six");
  EXPECT_EQ(server->Requests().at(0), std::string("GET /v6 HTTP/1.1\r\nHost: [::1]\r\n") + kRequestTail);
}

struct FramingCase {
  const char* name;
  std::string reply;
  std::string body;
};

const std::vector<FramingCase>& FramingCases() {
  static const std::vector<FramingCase> cases = {
      {"by length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", "hello world"},
      {"by length, header named in any case", "HTTP/1.1 200 OK\r\ncontent-LENGTH:5\r\n\r\nabcde", "abcde"},
      {"by an agreeing list of lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nxyz", "xyz"},
      {"by length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"binary bytes kept", std::string("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\0\r\n\xFF", 43),
       std::string("\0\r\n\xFF", 4)},
      {"by chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;ext=1\r\n "
       "\r\nA\r\n0123456789\r\n0\r\n\r\n",
       "hello 0123456789"},
      {"by chunks with a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n", "abc"},
      {"by chunks, ignoring a length beside them",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nwxyz\r\n0\r\n\r\n",
       "wxyz"},
      {"by chunks after another coding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", "ab"},
      {"by the close", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<rss>all of it</rss>\n",
       "<rss>all of it</rss>\n"},
      {"by the close, empty", "HTTP/1.1 200 OK\r\n\r\n", ""},
      {"with bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", "abc"},
      {"with a Location header left empty", "HTTP/1.1 200 OK\r\nLocation:  \r\nContent-Length: 2\r\n\r\nok",
       "ok"},
      {"with any 2xx status", "HTTP/1.1 299 Whatever\r\nContent-Length: 2\r\n\r\nok", "ok"},
      {"without a body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", ""},
  };
  return cases;
}

TEST(HttpClient, WritesTheBodyFramedByLengthChunksOrCloseInWholeOrInSmallPieces) {
  for (const FramingCase& c : FramingCases()) {
    for (const size_t piece : {0, 1, 2, 3}) {
      const TOutcome out = Fetch(c.reply, piece);
      EXPECT_EQ(out.className, "") << c.name << " in pieces of " << piece << ": " << out.message;
      EXPECT_EQ(out.body, c.body) << c.name << " in pieces of " << piece;
      EXPECT_EQ(out.position, static_cast<int64_t>(c.body.size())) << c.name;
    }
  }
}

TEST(HttpClient, ReturnsAFramedReplyWithoutWaitingForTheServerToClose) {
  // The server holds the connection open until the client closes it: a client that waited
  // for the close would see its test time out with a failure instead.
  for (const std::string reply :
       {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
        "HTTP/1.1 204 No Content\r\n\r\n"}) {
    TScriptedServer server({{reply, 0, true, true}});
    TIdHTTP client(nullptr);
    TMemoryStream stream;
    EXPECT_EQ(Get(client, server.Url(), stream).className, "") << reply;
    EXPECT_TRUE(client.Connected());
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
  }
}

TEST(HttpClient, WritesTheBodyFromTheStreamsPositionOnward) {
  TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"}});
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  stream.WriteBuffer("head", 4);
  const TOutcome out = Get(client, server.Url(), stream);
  EXPECT_EQ(out.body, "headbody");
  EXPECT_EQ(out.position, 8);
}

struct FailureCase {
  const char* name;
  std::string reply;
  const char* className;
  std::string message;
  int replyCode;
  std::string body;  // what the stream holds afterwards
};

TEST(HttpClient, FailsEveryReplyThatIsNotASuccessAfterWritingItsBody) {
  const std::vector<FailureCase> cases = {
      {"moved",
       "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 5\r\n\r\nmoved",
       "EIdProtocolReplyError", "301 Moved Permanently", 301, "moved"},
      {"found", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n", "EIdProtocolReplyError", "302 Found",
       302, ""},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 20\r\n\r\n<html>missing</html>",
       "EIdProtocolReplyError", "404 Not Found", 404, "<html>missing</html>"},
      {"not found, chunked",
       "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n4\r\ngone\r\n0\r\n\r\n",
       "EIdProtocolReplyError", "404 Not Found", 404, "gone"},
      {"no reason phrase", "HTTP/1.1 404\r\n\r\n", "EIdProtocolReplyError", "404", 404, ""},
      {"reason phrase kept as sent", "HTTP/1.0 500 Internal  Server Error\r\n\r\noops",
       "EIdProtocolReplyError", "500 Internal  Server Error", 500, "oops"},
      {"created elsewhere", "HTTP/1.1 201 Created\r\nlocation: /new/1\r\nContent-Length: 2\r\n\r\nok",
       "EIdProtocolReplyError", "201 Created", 201, "ok"},
      {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", "EIdProtocolReplyError", "304 Not Modified", 304,
       ""},
      {"interim reply", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "EIdProtocolReplyError",
       "100 Continue", 100, ""},
      {"status code not a number", "HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok", "EConvertError",
       "'2x0' is not a valid integer value", 0, ""},
      {"no status code", "HTTP/1.1\r\n\r\n", "EConvertError", "'' is not a valid integer value", 0, ""},
      {"closed before the status line", "", "EIdConnClosedGracefully", "Connection Closed Gracefully.", 0,
       ""},
      {"closed inside the status line", "HTTP/1.1 20", "EIdConnClosedGracefully",
       "Connection Closed Gracefully.", 0, ""},
      {"closed before the headers end", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", "EIdConnClosedGracefully",
       "Connection Closed Gracefully.", 0, ""},
      {"closed inside a body framed by length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
       "EIdConnClosedGracefully", "Connection Closed Gracefully.", 0, "abc"},
      {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
       "EIdConnClosedGracefully", "Connection Closed Gracefully.", 0, "ab"},
      {"closed before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n",
       "EIdConnClosedGracefully", "Connection Closed Gracefully.", 0, "ab"},
  };
  for (const FailureCase& c : cases) {
    for (const size_t piece : {0, 1, 3}) {
      const TOutcome out = Fetch(c.reply, piece);
      EXPECT_EQ(out.className, c.className) << c.name << " in pieces of " << piece;
      EXPECT_EQ(out.message, c.message) << c.name;
      EXPECT_EQ(out.replyCode, c.replyCode) << c.name;
      EXPECT_EQ(out.body, c.body) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(HttpClient, RefusesHostileFramingAndOversizedHeadsWithAClearError) {
  const std::string longLine(70 * 1024, 'x');
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 600; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": y\r\n";
  manyHeaders += "\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nabc", "Invalid Content-Length in the reply: 'abc'"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc", "Invalid Content-Length in the reply: '-1'"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\nabc", "Invalid Content-Length in the reply: '12a'"},
      {"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nabc", "Invalid Content-Length in the reply: ''"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc",
       "Invalid Content-Length in the reply: '99999999999999999999'"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       "Invalid Content-Length in the reply: '3,4'"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n",
       "Invalid chunk size in the reply: 'zz'"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nab\r\n0\r\n\r\n",
       "Invalid chunk size in the reply: ''"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-2\r\nab\r\n0\r\n\r\n",
       "Invalid chunk size in the reply: '-2'"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\nab\r\n0\r\n\r\n",
       "Invalid chunk size in the reply: '10000000000000000'"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
       "Chunk data longer than its size in the reply"},
      {"HTTP/1.1 200 OK\r\nX-Long: " + longLine + "\r\n\r\n", "Reply line longer than 65536 bytes"},
      {"HTTP/1.1 200 " + longLine + "\r\n\r\n", "Reply line longer than 65536 bytes"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + longLine + "\r\na\r\n0\r\n\r\n",
       "Reply line longer than 65536 bytes"},
      {manyHeaders, "Reply has more than 500 header lines"},
  };
  for (const auto& [reply, message] : cases) {
    const TOutcome out = Fetch(reply);
    EXPECT_EQ(out.className, "EIdMalformedReply") << reply.substr(0, 80);
    EXPECT_EQ(out.message, message) << reply.substr(0, 80);
  }
}

TEST(HttpClient, AcceptsALineOfExactlyTheLimitWhicheverLineEndItHas) {
  for (const char* lineEnd : {"\r\n", "\n"}) {
    for (const size_t length : {size_t{65536}, size_t{65537}}) {
      std::string header = "X-Long: ";
      header += std::string(length - header.size(), 'x');
      const TOutcome out = Fetch("HTTP/1.1 200 OK\r\n" + header + lineEnd + "Content-Length: 2\r\n\r\nok");
      const bool fits = length == 65536;
      EXPECT_EQ(out.className, fits ? "" : "EIdMalformedReply")
          << length << (lineEnd[0] == '\r' ? " CRLF" : " LF");
      EXPECT_EQ(out.body, fits ? "ok" : "") << length;
    }
  }
}

TEST(HttpClient, DoesNotAllocateWhatAHostileLengthAnnouncesBeforeTheBytesArrive) {
  // Reserving the announced size up front would fail with an allocation error (or take all
  // memory); the body that really arrives is kept, without padding.
  for (const char* length : {"1000000000000", "9223372036854775807"}) {
    const TOutcome out =
        Fetch(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + length + "\r\n\r\nonly this");
    EXPECT_EQ(out.className, "EIdConnClosedGracefully") << length;
    EXPECT_EQ(out.body, "only this") << length;
  }
}

TEST(HttpClient, FailsARefusedConnectionWithItsSocketErrorNumberAndText) {
  TRefusingPort port;
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  const TOutcome out = Get(client, "http://127.0.0.1:" + std::to_string(port.Port()) + "/", stream);
  EXPECT_EQ(out.className, "EIdSocketError");
  EXPECT_EQ(out.socketError, 10061);
  EXPECT_EQ(out.message, "Socket Error # 10061\r\nConnection refused.");
  EXPECT_FALSE(client.Connected());
}

TEST(HttpClient, StartsWithThirtySecondsToConnectAndSixtyWithoutAByte) {
  TIdHTTP client(nullptr);
  EXPECT_EQ(client.ConnectTimeout(), 30000);
  EXPECT_EQ(client.ReadTimeout(), 60000);
}

// Each reply stops short and the server then holds the connection open, silent, until the
// client closes it; the body is what the stream must hold afterwards.
const std::vector<FramingCase>& StallCases() {
  static const std::vector<FramingCase> cases = {
      {"silent after the request", "", ""},
      {"inside the status line", "HTTP/1.1 200", ""},
      {"inside the headers", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", ""},
      {"halfway through a body framed by length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcde",
       "abcde"},
      {"halfway through a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc", "abc"},
      {"in a body framed by the close", "HTTP/1.1 404 Not Found\r\n\r\nso far", "so far"},
  };
  return cases;
}

TEST(HttpClient, FailsAServerThatSendsNothingForTheReadBoundKeepingTheBodySoFar) {
  for (const FramingCase& c : StallCases()) {
    TScriptedServer server({{c.reply, 0, true, true}});
    TIdHTTP client(nullptr);
    client.SetReadTimeout(300);
    TMemoryStream stream;
    const Clock::time_point start = Clock::now();
    const TOutcome out = Get(client, server.Url(), stream);
    const double seconds = SecondsSince(start);
    EXPECT_EQ(out.className, "EIdReadTimeout") << c.name;
    EXPECT_EQ(out.message, "Read timed out.") << c.name;
    EXPECT_EQ(out.body, c.body) << c.name;
    EXPECT_EQ(out.position, static_cast<int64_t>(c.body.size())) << c.name;
    EXPECT_GE(seconds, 0.29) << c.name;
    EXPECT_LT(seconds, 2.0) << c.name;
    EXPECT_FALSE(client.Connected()) << c.name;
    // The server holds on until the client closes: it finishes only once the client has.
    EXPECT_TRUE(WaitUntil([&] { return server.Served() == 1; }, 2000ms)) << c.name;
  }
}

TEST(HttpClient, KeepsReadingAServerWhoseBytesKeepComingWithinTheBound) {
  // Eleven body bytes 0.2 s apart take 2 s, twice the bound: only a silence counts.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n";
  TScriptedServer server({{head + "hello world", 1, true, false, 1, head.size(), 200ms}});
  TIdHTTP client(nullptr);
  client.SetReadTimeout(1000);
  TMemoryStream stream;
  const Clock::time_point start = Clock::now();
  const TOutcome out = Get(client, server.Url(), stream);
  EXPECT_EQ(out.className, "") << out.message;
  EXPECT_EQ(out.body, "hello world");
  EXPECT_GE(SecondsSince(start), 1.9);
}

TEST(HttpClient, GivesUpOnAnAddressThatDoesNotAnswerAfterTheConnectBound) {
  TStallingPort port;
  if (!port.Stalls()) GTEST_SKIP() << "connection attempts are answered at once here";
  TIdHTTP client(nullptr);
  client.SetConnectTimeout(300);
  TMemoryStream stream;
  const Clock::time_point start = Clock::now();
  const TOutcome out = Get(client, "http://127.0.0.1:" + std::to_string(port.Port()) + "/", stream);
  const double seconds = SecondsSince(start);
  EXPECT_EQ(out.className, "EIdSocketError");
  EXPECT_EQ(out.socketError, 10060);
  EXPECT_EQ(out.message, "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_EQ(out.body, "");
  EXPECT_FALSE(client.Connected());
  EXPECT_GE(seconds, 0.29);
  EXPECT_LT(seconds, 2.0);
}

TEST(HttpClient, SignalsDuringItsWaitsNeitherFailAFetchNorStretchItsBounds) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
  TScriptedServer silent({{"", 0, true, true}});
  TScriptedServer slow({{head + "12345", 1, true, false, 1, head.size(), 100ms}});
  TStallingPort stalling;
  const bool stalls = stalling.Stalls();
  TSignalStorm storm;
  TIdHTTP client(nullptr);
  client.SetReadTimeout(300);
  client.SetConnectTimeout(300);

  TMemoryStream slowStream;
  const TOutcome slowOut = Get(client, slow.Url(), slowStream);
  EXPECT_EQ(slowOut.className, "") << slowOut.message;
  EXPECT_EQ(slowOut.body, "12345");

  struct Bounded {
    std::string url;
    const char* className;
  };
  std::vector<Bounded> bounded = {{silent.Url(), "EIdReadTimeout"}};
  if (stalls)
    bounded.push_back({"http://127.0.0.1:" + std::to_string(stalling.Port()) + "/", "EIdSocketError"});
  for (const Bounded& b : bounded) {
    TMemoryStream stream;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Get(client, b.url, stream).className, b.className);
    const double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 0.29) << b.className;
    EXPECT_LT(seconds, 2.0) << b.className;
  }
}

TEST(HttpClient, FailsAHostNameThatDoesNotResolveWithNoText) {
  // The empty label makes the resolver refuse the name on this machine, without asking any
  // name server.
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  const TOutcome out = Get(client, "http://no-such-host..invalid/feed.xml", stream);
  EXPECT_EQ(out.className, "EIdSocketError");
  EXPECT_EQ(out.socketError, 11001);
  EXPECT_EQ(out.message, "Socket Error # 11001\r\n");
}

TEST(HttpClient, RefusesHttpsInAnyLetterCaseBeforeConnecting) {
  // The port refuses connections: an attempt to connect would fail with a socket error instead.
  TRefusingPort port;
  for (const char* scheme : {"https", "HTTPS", "hTtPs"}) {
    TIdHTTP client(nullptr);
    TMemoryStream stream;
    const TOutcome out =
        Get(client, std::string(scheme) + "://127.0.0.1:" + std::to_string(port.Port()) + "/", stream);
    EXPECT_EQ(out.className, "EIdInterceptPropInvalid") << scheme;
    EXPECT_EQ(out.message, "Intercept value is not valid");
    EXPECT_EQ(out.body, "");
  }
}

TEST(HttpClient, SendsAFreshRequestAfterAFailureAndSucceeds) {
  TScriptedServer server({{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"},
                          {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfresh", 0, true, true}});
  TIdHTTP client(nullptr);
  TMemoryStream failed;
  EXPECT_EQ(Get(client, server.Url("/a"), failed).className, "EIdProtocolReplyError");
  EXPECT_FALSE(client.Connected());
  TMemoryStream stream;
  const TOutcome out = Get(client, server.Url("/a"), stream);
  EXPECT_EQ(out.className, "");
  EXPECT_EQ(out.body, "fresh");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], requests[1]);
}

TEST(HttpClient, OpensANewConnectionForEveryGet) {
  TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1", 0, true, true, 3}});
  TIdHTTP client(nullptr);
  for (int i = 0; i < 3; ++i) {
    TMemoryStream stream;
    EXPECT_EQ(Get(client, server.Url(), stream).body, "1");
  }
  client.Disconnect();
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(HttpClientDeathTest, FailsWhenTheSystemGivesNoSocket) {
  // In a child process: with every descriptor in use, no socket can be had. A sanitizer's own
  // checks need descriptors too and may report before the outcome, so the outcome is the line
  // that ends what the child printed.
  EXPECT_EXIT(
      {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        while (::dup(0) >= 0) {
        }
        TIdHTTP client(nullptr);
        TMemoryStream stream;
        const TOutcome out = Get(client, "http://127.0.0.1:9/", stream);
        std::fprintf(stderr, "%s|%s", out.className.c_str(), out.message.c_str());
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "(^|\n)EIdInvalidSocket\\|Cannot allocate socket\\.$");
}

TEST(HttpClient, ExceptionsDescendFromTheClientsBaseAndTheSystemsException) {
  TRefusingPort port;
  TIdHTTP client(nullptr);
  TMemoryStream stream;
  EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(port.Port()), &stream), EIdException);
  EXPECT_THROW(client.Get("https://127.0.0.1/", &stream), EIdException);
  EXPECT_THROW(client.Get("https://127.0.0.1/", &stream), Exception);
  TScriptedServer silent({{"", 0, true, true}});
  client.SetReadTimeout(100);
  EXPECT_THROW(client.Get(silent.Url(), &stream), EIdException);
}

}  // namespace
