// Speed and memory of reading an RSS 2.0 document through ParseStream (tree built, walked and
// items listed) next to a bare expat pass over the same bytes with no handlers, the least any
// reader of the format pays. Peak memory is the growth of the resident set during ParseStream,
// against the document's size. Run at about 4 MB and 40 MB to show linear growth.
//
// The first ParseStream of a size gets its memory fresh from the system (returned before it with
// malloc_trim); the later ones reuse what the process already holds, as a reader parsing feed after
// feed does. Both are printed, with what merely touching that much fresh memory costs here: on
// virtual machines first-touch page faults can dominate the cold figure.

#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"
#include "bench/Timing.h"

namespace {

std::string MakeFeed(int items) {
  std::string xml;
  xml.reserve(static_cast<size_t>(items) * 420 + 1024);
  xml +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n  <channel>\n"
      "    <title>Example News</title>\n    <link>http://news.example.org/</link>\n"
      "    <description>Everything that happened, as it happened</description>\n";
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    xml += "    <item>\n      <title>Headline number " + n + " about something that happened today</title>\n";
    xml += "      <link>http://news.example.org/articles/" + n + ".html?from=rss&amp;section=world</link>\n";
    xml += "      <description>A short description of story " + n +
           ", long enough to look like a real teaser line.</description>\n";
    xml += "      <pubDate>Mon, 14 Dec 2026 10:" + std::to_string(10 + i % 50) + ":00 GMT</pubDate>\n";
    xml += "      <guid isPermaLink=\"false\">news.example.org-" + n + "</guid>\n    </item>\n";
  }
  xml += "  </channel>\n</rss>\n";
  return xml;
}

// Resident set size and its peak, in bytes, from /proc/self/status.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  }
  return 0;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

struct Figures {
  double bytes, expat, cold, warm, touch, peakGrowth;
  int items;
};

// Seconds to touch size bytes of memory fresh from the system, page by page.
double TouchFresh(size_t size) {
  malloc_trim(0);
  return Seconds([&] {
    auto* block = static_cast<volatile char*>(std::malloc(size));
    for (size_t i = 0; i < size; i += 4096) block[i] = 1;
    std::free(const_cast<char*>(block));
  });
}

Figures Measure(int items, int runs) {
  const std::string xml = MakeFeed(items);
  TMemoryStream stream;
  stream.WriteBuffer(xml.data(), static_cast<int64_t>(xml.size()));

  Figures f{};
  f.bytes = static_cast<double>(xml.size());
  f.expat = 1e30;
  for (int run = 0; run < runs; ++run) {
    // Fed 64 KB at a time, as ParseStream feeds it: in one piece, expat would first copy the whole
    // document into a buffer of its own, and the baseline would time that copy too.
    f.expat = std::min(f.expat, Seconds([&] {
      XML_Parser p = XML_ParserCreate(nullptr);
      constexpr size_t kPiece = 64 * 1024;
      for (size_t at = 0; at <= xml.size(); at += kPiece) {
        const size_t n = std::min(kPiece, xml.size() - at);
        const bool last = at + kPiece > xml.size();
        if (XML_Parse(p, xml.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) {
          std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(p)));
          break;
        }
      }
      XML_ParserFree(p);
    }));
  }

  {
    TRSSParser parser(nullptr);
    malloc_trim(0);
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    f.cold = Seconds([&] { parser.ParseStream(&stream); });
    f.peakGrowth = static_cast<double>(StatusKb("VmHWM:") - before) * 1024.0;
    f.items = parser.ListedItems->Count();
  }
  f.touch = TouchFresh(static_cast<size_t>(f.peakGrowth));

  f.warm = 1e30;
  for (int run = 0; run < runs; ++run) {
    TRSSParser parser(nullptr);
    f.warm = std::min(f.warm, Seconds([&] { parser.ParseStream(&stream); }));
  }
  return f;
}

void Print(const Figures& f) {
  std::printf("%6.1f MB, %6d items: expat %.3f s; ParseStream warm %.3f s (ratio %.2f), cold %.3f s (ratio %.2f; "
              "touching the peak's worth of fresh memory alone: %.3f s); peak +%.1f MB = %.2f x size\n",
              f.bytes / 1e6, f.items, f.expat, f.warm, f.warm / f.expat, f.cold, f.cold / f.expat, f.touch,
              f.peakGrowth / 1e6, f.peakGrowth / f.bytes);
}

}  // namespace

int main() {
  std::printf("ParseStream of an RSS 2.0 document vs. a bare expat pass (best of 15 and 5 runs); targets: ratio <= 2.5, "
              "peak <= 4 x size\n");
  const Figures small = Measure(10000, 15);
  Print(small);
  const Figures large = Measure(100000, 5);
  Print(large);
  std::printf("small to large: size x%.1f, ParseStream warm time x%.1f, cold time x%.1f, peak x%.1f\n",
              large.bytes / small.bytes, large.warm / small.warm, large.cold / small.cold,
              large.peakGrowth / small.peakGrowth);
  return 0;
}
