// 1,000 sequential GETs of a 64 KB document from a loopback server, one connection each, by
// the client and by libcurl; prints both times and their ratio (client / libcurl).

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/base/Stream.h"
#include "platform/http/IdHTTP.h"
#include "tests/http/ScriptedServer.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kRounds = 3;
constexpr size_t kDocumentSize = 64 * 1024;

std::string Reply() {
  std::string body(kDocumentSize, 'x');
  for (size_t i = 0; i < body.size(); i += 64) body[i] = '\n';
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}


double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double RunClient(const std::string& reply) {
  TScriptedServer server({{reply, 0, true, false, kRequests}}, false, std::chrono::minutes(5));
  const std::string url = server.Url("/feed.xml");
  TIdHTTP client(nullptr);
  size_t total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRequests; ++i) {
    TMemoryStream stream;
    client.Get(url, &stream);
    client.Disconnect();
    total += static_cast<size_t>(stream.Size());
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  if (total != kRequests * kDocumentSize) std::fprintf(stderr, "client: short body\n");
  return seconds;
}

size_t Append(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

double RunCurl(const std::string& reply) {
  TScriptedServer server({{reply, 0, true, false, kRequests}}, false, std::chrono::minutes(5));
  const std::string url = server.Url("/feed.xml");
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);  // a connection of its own per request
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  size_t total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRequests; ++i) {
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK) std::fprintf(stderr, "libcurl: request failed\n");
    total += body.size();
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  curl_easy_cleanup(curl);
  if (total != kRequests * kDocumentSize) std::fprintf(stderr, "libcurl: short body\n");
  return seconds;
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string reply = Reply();
  double client = 1e9;
  double curl = 1e9;
  // Alternating rounds, best of each, so that a noisy moment hurts neither side alone.
  for (int round = 0; round < kRounds; ++round) {
    client = std::min(client, RunClient(reply));
    curl = std::min(curl, RunCurl(reply));
  }
  std::printf("%d GETs of %zu bytes over loopback, one connection each (best of %d rounds)\n", kRequests,
              kDocumentSize, kRounds);
  std::printf("client : %8.3f s  %8.1f us/request\n", client, client * 1e6 / kRequests);
  std::printf("libcurl: %8.3f s  %8.1f us/request\n", curl, curl * 1e6 / kRequests);
  std::printf("ratio client/libcurl: %.3f (target <= 1.1)\n", client / curl);
  curl_global_cleanup();
  return 0;
}
