// Throughput of the plain-text headline reader next to a tight reader of the same format: the
// same rules written plainly, lines cut with memchr into views, each item kept as three strings in
// a vector. Both produce the same items, which the bench checks. A bare memchr line count is
// printed for context. Run at 10 MB and 100 MB to show linear growth.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Timing.h"
#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"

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

struct TPlainItem {
  std::string title, link, description;
  bool operator==(const TPlainItem&) const = default;
};

std::string_view UpToNul(std::string_view line) { return line.substr(0, line.find('\0')); }

// The format's rules, plainly: a line is a separator when empty or "&&"; record lines come in
// threes, the first the title, then each of the other two the link when it holds "http://" and
// the description otherwise; the held values carry over from record to record.
std::vector<TPlainItem> TightRead(std::string_view text) {
  std::vector<TPlainItem> items;
  std::string_view title, link, description;
  int counter = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const std::string_view line(p, static_cast<size_t>((lf != nullptr ? lf : end) - p));
    if (line.empty() || UpToNul(line) == "&&") {
      counter = 0;
    } else {
      if (counter == 0)
        title = line;
      else if (UpToNul(line).find("http://") != std::string_view::npos)
        link = line;
      else
        description = line;
      if (++counter == 3) {
        items.push_back({std::string(title), std::string(link), std::string(description)});
        counter = 0;
      }
    }
    if (lf == nullptr) break;
    p = lf + 1;
  }
  return items;
}

bool SameItems(const TRSSListedItemCollection& parsed, const std::vector<TPlainItem>& plain) {
  if (parsed.Count() != static_cast<int>(plain.size())) return false;
  for (int i = 0; i < parsed.Count(); ++i) {
    const TRSSListedItem* item = parsed.GetItem(i);
    if (!(TPlainItem{item->Title, item->Link, item->Description} == plain[static_cast<size_t>(i)]))
      return false;
  }
  return true;
}

struct TFigures {
  double parse, tight;
};

TFigures Measure(size_t bytes, int rounds) {
  const std::string text = MakeText(bytes);
  TMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  TRSSParser parser(nullptr);
  std::vector<TPlainItem> plain;
  size_t lines = 0;

  const std::vector<double> m =
      MediansInTurns(rounds, {
                                 [&] { return Seconds([&] { parser.ParseText(&stream); }); },
                                 [&] { return Seconds([&] { plain = TightRead(text); }); },
                                 [&] {
                                   return Seconds([&] {
                                     lines = 0;
                                     const char* p = text.data();
                                     const char* end = p + text.size();
                                     while (const auto* lf = static_cast<const char*>(
                                                std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
                                       ++lines;
                                       p = lf + 1;
                                     }
                                   });
                                 },
                             });
  if (!SameItems(*parser.ListedItems, plain) || lines == 0) {
    std::printf("ERROR: ParseText and the tight reader read different items\n");
    std::exit(1);
  }
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%4.0f MB, %zu items, medians of %d rounds in turns:\n", mb, plain.size(), rounds);
  std::printf("  ParseText        %8.1f ms  %7.1f MB/s\n", m[0] * 1e3, mb / m[0]);
  std::printf("  tight reader     %8.1f ms  %7.1f MB/s\n", m[1] * 1e3, mb / m[1]);
  std::printf("  memchr count     %8.1f ms  %7.1f MB/s  (context: no items)\n", m[2] * 1e3, mb / m[2]);
  std::printf("  ParseText throughput / tight reader's: %.2f\n", m[1] / m[0]);
  return {m[0], m[1]};
}

}  // namespace

int main() {
  const TFigures small = Measure(10'000'000, 15);
  const TFigures large = Measure(100'000'000, 7);
  std::printf("growth 10 MB -> 100 MB: ParseText time x%.2f, tight reader time x%.2f (linear is x10)\n",
              large.parse / small.parse, large.tight / small.tight);
  // Throughput at least half the tight reader's is time at most twice its time.
  const bool met = Target("ParseText time / tight reader's, 10 MB", small.parse / small.tight, 2.0) &
                   Target("ParseText time / tight reader's, 100 MB", large.parse / large.tight, 2.0);
  std::printf("target (ParseText throughput >= 0.5x the tight reader's at both sizes): %s\n",
              met ? "met" : "NOT met");
  return 0;
}
