// Throughput of the plain-text headline reader next to the least any reader of the format pays:
// splitting the same bytes into lines with memchr and keeping a copy of each line. A bare memchr
// line count is printed for context. Run at 10 MB and 100 MB to show linear growth.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"
#include "bench/Timing.h"

namespace {

std::string MakeText(size_t targetBytes) {
  std::string text;
  text.reserve(targetBytes + 256);
  for (size_t i = 0; text.size() < targetBytes; ++i) {
    text += "Headline number " + std::to_string(i) + " about something that happened today\n";
    text += "http://news.example.org/articles/" + std::to_string(i) + ".html\n";
    text += "A short description of the story, long enough to look like a real teaser line.\n";
    if (i % 4 == 0) text += "\n";
  }
  return text;
}

struct Figures {
  double parse, baseline, count;
};

Figures Measure(size_t bytes) {
  const std::string text = MakeText(bytes);
  TMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  TRSSParser parser(nullptr);
  size_t sink = 0;

  Figures f{};
  f.parse = Best(3, [&] {
    parser.ParseText(&stream);
    sink += static_cast<size_t>(parser.ListedItems->Count());
  });
  f.baseline = Best(3, [&] {
    std::vector<std::string> lines;
    const char* p = text.data();
    const char* end = p + text.size();
    for (;;) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (lf == nullptr) {
        lines.emplace_back(p, end);
        break;
      }
      lines.emplace_back(p, lf);
      p = lf + 1;
    }
    sink += lines.size();
  });
  f.count = Best(3, [&] {
    size_t n = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      ++n;
      p = lf + 1;
    }
    sink += n;
  });
  if (sink == 0) std::puts("");
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%6.0f MB  ParseText %7.1f MB/s  baseline (memchr + copy) %7.1f MB/s  memchr count %7.1f MB/s  "
              "ParseText/baseline throughput %.2f\n",
              mb, mb / f.parse, mb / f.baseline, mb / f.count, f.baseline / f.parse);
  return f;
}

}  // namespace

int main() {
  const Figures small = Measure(10'000'000);
  const Figures large = Measure(100'000'000);
  std::printf("growth 10 MB -> 100 MB: ParseText time x%.2f, baseline time x%.2f (linear is x10)\n",
              large.parse / small.parse, large.baseline / small.baseline);
  std::printf("target: ParseText reaches at least half of the baseline's throughput at both sizes: %s\n",
              std::min(small.baseline / small.parse, large.baseline / large.parse) >= 0.5 ? "met" : "NOT met");
  return 0;
}
