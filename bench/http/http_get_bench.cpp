// 500 sequential GETs of a 64 KB document from a loopback server, one connection each, by the
// client, by libcurl (the baseline the target names) and by a bare blocking-socket GET (the
// floor: connect, send, read the reply into a body sized from Content-Length, close). Both
// libcurl and the floor size their body string from Content-Length as the client sizes its
// stream. Rounds run in turns; each side's median counts.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/Timing.h"
#include "platform/base/Stream.h"
#include "platform/http/IdHTTP.h"
#include "testkit/ScriptedServer.h"

namespace {

constexpr int kRequests = 500;
constexpr int kRounds = 7;
constexpr size_t kDocumentSize = 64 * 1024;
// What the client pre-sizes at most from a Content-Length; the baselines take the same.
constexpr size_t kMaxPresize = 8 * 1024 * 1024;

std::string Reply() {
  std::string body(kDocumentSize, 'x');
  for (size_t i = 0; i < body.size(); i += 64) body[i] = '\n';
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// Times kRequests GETs by get(url), each answering the body's size, from a fresh server.
template <typename Get>
double TimeRequests(const std::string& reply, Get get) {
  TScriptedServer server({{reply, 0, true, false, kRequests}}, false, std::chrono::minutes(5));
  const std::string url = server.Url("/feed.xml");
  size_t total = 0;
  const double seconds = Seconds([&] {
    for (int i = 0; i < kRequests; ++i) total += get(url, server.Port());
  });
  if (total != kRequests * kDocumentSize) Fail("short body");
  return seconds;
}

double RunClient(const std::string& reply) {
  TIdHTTP client(nullptr);
  return TimeRequests(reply, [&](const std::string& url, int) {
    TMemoryStream stream;
    client.Get(url, &stream);
    client.Disconnect();
    return static_cast<size_t>(stream.Size());
  });
}

struct TCurlBody {
  CURL* curl;
  std::string text;
  bool sized = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<TCurlBody*>(user);
  if (!body->sized) {
    body->sized = true;
    // Sized once from the reply's Content-Length, as the client sizes its stream.
    curl_off_t length = -1;
    if (curl_easy_getinfo(body->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
      body->text.reserve(std::min(static_cast<size_t>(length), kMaxPresize));
  }
  body->text.append(data, size * count);
  return size * count;
}

double RunCurl(const std::string& reply) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);  // a connection of its own per request
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  const double seconds = TimeRequests(reply, [&](const std::string& url, int) {
    TCurlBody body{curl, {}};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK) Fail("libcurl: request failed");
    return body.text.size();
  });
  curl_easy_cleanup(curl);
  return seconds;
}

// The least a GET of this reply costs: one blocking socket, one request, the reply read into a
// string sized from its Content-Length, then closed.
size_t BareGet(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("floor: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Fail("floor: cannot connect");
  const std::string request =
      "GET /feed.xml HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    Fail("floor: cannot send");
  char buffer[64 * 1024];
  std::string head;
  std::string body;
  size_t length = 0;
  bool inBody = false;
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    if (!inBody) {
      head.append(buffer, static_cast<size_t>(n));
      const size_t end = head.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      const size_t field = head.find("Content-Length: ");
      if (field == std::string::npos || field > end) Fail("floor: no length");
      length = std::strtoul(head.c_str() + field + 16, nullptr, 10);
      body.reserve(std::min(length, kMaxPresize));
      body.append(head, end + 4);
      inBody = true;
    } else {
      body.append(buffer, static_cast<size_t>(n));
    }
    if (body.size() >= length) break;
  }
  ::close(fd);
  return body.size();
}

double RunFloor(const std::string& reply) {
  return TimeRequests(reply, [](const std::string&, int port) { return BareGet(port); });
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string reply = Reply();
  const std::vector<double> m = MediansInTurns(kRounds, {
                                                            [&] { return RunClient(reply); },
                                                            [&] { return RunCurl(reply); },
                                                            [&] { return RunFloor(reply); },
                                                        });
  std::printf("%d GETs of %zu bytes over loopback, one connection each, medians of %d rounds in turns\n",
              kRequests, kDocumentSize, kRounds);
  std::printf("  client : %8.3f s  %8.1f us/request\n", m[0], m[0] * 1e6 / kRequests);
  std::printf("  libcurl: %8.3f s  %8.1f us/request\n", m[1], m[1] * 1e6 / kRequests);
  std::printf("  floor  : %8.3f s  %8.1f us/request  (bare blocking socket)\n", m[2], m[2] * 1e6 / kRequests);
  std::printf("  ratio client/floor: %.2f, libcurl/floor: %.2f\n", m[0] / m[2], m[1] / m[2]);
  Target("client / libcurl", m[0] / m[1], 1.1);
  curl_global_cleanup();
  return 0;
}
