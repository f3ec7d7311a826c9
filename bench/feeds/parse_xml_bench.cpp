// Reading RSS 2.0 through ParseStream (tree built, walked, items listed) next to the least a
// reader producing the same items pays: a minimal expat program that collects the same title,
// link and description strings into vectors by the same rules. A bare expat pass with no handlers
// is printed for reference.
//
// Two cases: many small feeds one after another in one process, the reader's real work (10,000
// varied feeds of about 20 KB each), and one large document (100,000 items, about 46 MB). Every
// figure is the median of rounds taken in turns, the readers' order turning from round to round.
// "Warm" rounds run in this process, one after another. "Fresh" rounds each start this program
// again in a child mode for one reader, which builds the documents, then times its first pass
// over them and reports how far its resident set grew meanwhile.
//
// Targets: many small feeds, ParseStream at most 1.5 x the minimal reader, warm and in a fresh
// process; the large document, ParseStream at most 1.5 x the minimal reader in a fresh process,
// and the resident set growing by at most 3 x the document's size.
//
// And what one huge feed leaves behind: one parser reads a feed of 400,000 items (about 73 MB),
// then 500 ordinary feeds, each document in a stream of its own as an Update fetches it, in a
// fresh process; target: the resident set at most 64 MB above the process's start. The same
// ordinary feeds without the huge one are printed for reference.
//
//   parse_xml_bench [rounds]      rounds defaults to 7

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/FreshProcess.h"
#include "bench/Timing.h"
#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"

namespace {

constexpr int kSmallFeeds = 10000;
constexpr size_t kSmallFeedBytes = 20 * 1024;
constexpr int kLargeItems = 100000;
constexpr int kHugeItems = 400000;
constexpr int kFeedsAfterHuge = 500;
constexpr double kMostLeftAfterHuge = 64e6;

// ---- Documents ------------------------------------------------------------------------------

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

constexpr const char* kWords[] = {
    "council", "votes",  "on",          "new",      "budget",  "after",     "long",     "debate",  "storm",
    "hits",    "coast",  "markets",     "rally",    "as",      "rates",     "hold",     "steady",  "team",
    "wins",    "final",  "in",          "extra",    "time",    "study",     "finds",    "link",    "between",
    "sleep",   "and",    "memory",      "mayor",    "opens",   "bridge",    "the",      "city",    "report",
    "warns",   "of",     "shortage",    "minister", "resigns", "over",      "scandal",  "museum",  "returns",
    "stolen",  "art",    "festival",    "draws",    "record",  "crowds",    "election", "results", "expected",
    "tonight", "police", "investigate", "fire",     "at",      "warehouse", "school",   "year",    "starts",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

void AppendWords(std::string& out, Random& random, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[random.Below(kWordCount)];
  }
}

// One item as feeds write them: escaped or CDATA descriptions with markup, references in titles
// and links, dates, identifiers, authors and categories the reader does not use.
void AppendItem(std::string& xml, Random& random, int site, int n) {
  const std::string id = std::to_string(site) + "-" + std::to_string(n);
  xml += "    <item>\n      <title>";
  AppendWords(xml, random, 3 + random.Below(7));
  switch (random.Below(6)) {
    case 0:
      xml += " &amp; ";
      AppendWords(xml, random, 2);
      break;
    case 1:
      xml += " &#8217;";
      AppendWords(xml, random, 1);
      xml += "&#8217;";
      break;
    case 2:
      xml += " &quot;";
      AppendWords(xml, random, 2);
      xml += "&quot;";
      break;
    default:
      break;
  }
  xml += "</title>\n      <link>http://site" + std::to_string(site) + ".example.org/2026/12/" + id;
  xml += random.Below(2) == 0 ? ".html</link>\n" : "?utm_source=rss&amp;utm_medium=feed</link>\n";
  switch (random.Below(4)) {
    case 0:
      break;  // no description
    case 1:
      xml += "      <description><![CDATA[<p>";
      AppendWords(xml, random, 6 + random.Below(20));
      xml += " <a href=\"http://site.example.org/" + id + "\">more</a></p>]]></description>\n";
      break;
    default:
      xml += "      <description>&lt;p&gt;";
      AppendWords(xml, random, 5 + random.Below(16));
      xml += "&lt;/p&gt;</description>\n";
      break;
  }
  xml += "      <pubDate>Mon, 14 Dec 2026 " + std::to_string(10 + n % 12) + ":" +
         std::to_string(10 + n % 50) + ":00 GMT</pubDate>\n";
  xml += "      <guid isPermaLink=\"false\">example.org-" + id + "</guid>\n";
  if (random.Below(2) == 0) {
    xml += "      <dc:creator>";
    AppendWords(xml, random, 2);
    xml += "</dc:creator>\n";
  }
  for (int c = random.Below(3); c > 0; --c) {
    xml += "      <category>";
    AppendWords(xml, random, 1);
    xml += "</category>\n";
  }
  xml += "    </item>\n";
}

// A whole feed: items until it holds at least minBytes or, when items > 0, exactly that many.
std::string MakeFeed(int site, size_t minBytes, int items) {
  Random random(static_cast<uint64_t>(site));
  std::string xml;
  xml.reserve(items > 0 ? static_cast<size_t>(items) * 480 + 2048 : minBytes + 2048);
  xml +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:atom=\"http://www.w3.org/2005/Atom\">\n  <channel>\n";
  const std::string home = "http://site" + std::to_string(site) + ".example.org/";
  xml += "    <title>Site " + std::to_string(site) + " News</title>\n    <link>" + home + "</link>\n";
  xml += "    <description>Everything that happened, as it happened</description>\n";
  xml +=
      "    <language>en-us</language>\n    <lastBuildDate>Mon, 14 Dec 2026 12:00:00 +0000</lastBuildDate>\n";
  xml += "    <atom:link href=\"" + home + "feed/\" rel=\"self\" type=\"application/rss+xml\"/>\n";
  xml += "    <image>\n      <url>" + home + "logo.png</url>\n      <title>Site " + std::to_string(site) +
         "</title>\n      <link>" + home + "</link>\n    </image>\n";
  for (int n = 0; items > 0 ? n < items : xml.size() < minBytes; ++n) AppendItem(xml, random, site, n);
  xml += "  </channel>\n</rss>\n<!-- generated in 0.3 s -->\n";
  return xml;
}

using Documents = std::vector<std::unique_ptr<TMemoryStream>>;

std::unique_ptr<TMemoryStream> InStream(const std::string& xml) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(xml.data(), static_cast<int64_t>(xml.size()));
  return stream;
}

Documents MakeDocuments(bool small) {
  Documents documents;
  if (small) {
    for (int i = 0; i < kSmallFeeds; ++i) documents.push_back(InStream(MakeFeed(i, kSmallFeedBytes, 0)));
  } else {
    documents.push_back(InStream(MakeFeed(0, 0, kLargeItems)));
  }
  return documents;
}

std::string_view Bytes(TMemoryStream& stream) {
  return {stream.Memory(), static_cast<size_t>(stream.Size())};
}

// ---- Readers --------------------------------------------------------------------------------

// Fed 64 KB at a time, as ParseStream feeds expat: in one piece, expat would first copy the whole
// document into a buffer of its own.
bool FeedInPieces(XML_Parser parser, std::string_view xml) {
  constexpr size_t kPiece = 64 * 1024;
  for (size_t at = 0;; at += kPiece) {
    const size_t n = std::min(kPiece, xml.size() - at);
    const bool last = at + n == xml.size();
    if (XML_Parse(parser, xml.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) return false;
    if (last) return true;
  }
}

// The baseline. Items are the elements named exactly "item" outside any "image" element and
// outside another item. An item's fields are its direct children named exactly "title", "link"
// and "description", each read whole (text and CDATA at any depth, the five predefined references
// as their characters, any other reference as written) and trimmed of space, tab, CR and LF; the
// last child of a name wins.
class MinimalReader {
 public:
  std::vector<std::string> titles, links, descriptions;

  bool Read(std::string_view xml) {
    titles.clear();
    links.clear();
    descriptions.clear();
    depth_ = imageDepth_ = itemDepth_ = fieldDepth_ = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Start, &End);
    XML_SetCharacterDataHandler(parser, &Text);
    // References to undeclared entities are reported rather than refused, and references to
    // declared ones are not expanded: both reach the default handler as written.
    XML_UseForeignDTD(parser, XML_TRUE);
    XML_SetDefaultHandler(parser, &Default);
    const bool ok = FeedInPieces(parser, xml);
    XML_ParserFree(parser);
    return ok;
  }

 private:
  static MinimalReader& Self(void* userData) { return *static_cast<MinimalReader*>(userData); }

  static void XMLCALL Start(void* userData, const XML_Char* name, const XML_Char**) {
    MinimalReader& r = Self(userData);
    ++r.depth_;
    if (r.fieldDepth_ != 0 || r.imageDepth_ != 0) return;
    if (std::strcmp(name, "image") == 0) {
      r.imageDepth_ = r.depth_;
    } else if (r.itemDepth_ == 0) {
      if (std::strcmp(name, "item") == 0) {
        r.itemDepth_ = r.depth_;
        r.titles.emplace_back();
        r.links.emplace_back();
        r.descriptions.emplace_back();
      }
    } else if (r.depth_ == r.itemDepth_ + 1) {
      r.field_ = std::strcmp(name, "title") == 0         ? &r.titles.back()
                 : std::strcmp(name, "link") == 0        ? &r.links.back()
                 : std::strcmp(name, "description") == 0 ? &r.descriptions.back()
                                                         : nullptr;
      if (r.field_ != nullptr) {
        r.fieldDepth_ = r.depth_;
        r.text_.clear();
      }
    }
  }

  static void XMLCALL End(void* userData, const XML_Char*) {
    MinimalReader& r = Self(userData);
    if (r.fieldDepth_ == r.depth_) {
      const size_t first = r.text_.find_first_not_of(" \t\r\n");
      if (first == std::string::npos) {
        r.field_->clear();
      } else {
        r.field_->assign(r.text_, first, r.text_.find_last_not_of(" \t\r\n") + 1 - first);
      }
      r.fieldDepth_ = 0;
    } else if (r.imageDepth_ == r.depth_) {
      r.imageDepth_ = 0;
    } else if (r.itemDepth_ == r.depth_) {
      r.itemDepth_ = 0;
    }
    --r.depth_;
  }

  static void XMLCALL Text(void* userData, const XML_Char* s, int len) {
    MinimalReader& r = Self(userData);
    if (r.fieldDepth_ != 0) r.text_.append(s, static_cast<size_t>(len));
  }

  static void XMLCALL Default(void* userData, const XML_Char* s, int len) {
    MinimalReader& r = Self(userData);
    if (r.fieldDepth_ != 0 && len > 2 && s[0] == '&' && s[len - 1] == ';')
      r.text_.append(s, static_cast<size_t>(len));
  }

  int depth_ = 0, imageDepth_ = 0, itemDepth_ = 0, fieldDepth_ = 0;
  std::string* field_ = nullptr;
  std::string text_;
};

bool BareExpat(std::string_view xml) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool ok = FeedInPieces(parser, xml);
  XML_ParserFree(parser);
  return ok;
}

enum Reader { kParseStream, kMinimal, kBare, kReaders };

// The readers, each ready to read documents one after another as a reader process would.
struct Readers {
  TRSSParser parser{nullptr};
  MinimalReader minimal;

  // Reads one document; the number of items, so that nothing is optimised away.
  size_t Read(Reader reader, TMemoryStream& document) {
    switch (reader) {
      case kParseStream:
        parser.ParseStream(&document);
        return static_cast<size_t>(parser.ListedItems->Count());
      case kMinimal:
        if (!minimal.Read(Bytes(document))) std::abort();
        return minimal.titles.size();
      default:
        if (!BareExpat(Bytes(document))) std::abort();
        return 0;
    }
  }

  size_t ReadAll(Reader reader, Documents& documents) {
    size_t items = 0;
    for (auto& document : documents) items += Read(reader, *document);
    return items;
  }
};

// True when both readers yield the same items for every document.
bool SameItems(Documents& documents, Readers& readers, size_t& items) {
  items = 0;
  for (auto& document : documents) {
    readers.Read(kParseStream, *document);
    readers.Read(kMinimal, *document);
    const TRSSListedItemCollection& listed = *readers.parser.ListedItems;
    const MinimalReader& m = readers.minimal;
    if (static_cast<size_t>(listed.Count()) != m.titles.size()) return false;
    for (int i = 0; i < listed.Count(); ++i) {
      const TRSSListedItem* item = listed.GetItem(i);
      const auto at = static_cast<size_t>(i);
      if (item->Title != m.titles[at] || item->Link != m.links[at] ||
          item->Description != m.descriptions[at]) {
        return false;
      }
    }
    items += m.titles.size();
  }
  return true;
}

// ---- Fresh processes ------------------------------------------------------------------------

// Child mode: the first pass of one reader over the case's documents in this new process.
// Reports the pass's seconds, the first document's seconds and the growth of the resident set.
int FreshChild(bool small, Reader reader) {
  Documents documents = MakeDocuments(small);
  Readers readers;
  const double before = ResidentBytes();
  ResetPeakResident();
  double first = 0;
  const double pass = Seconds([&] {
    first = Seconds([&] { readers.Read(reader, *documents.front()); });
    for (size_t i = 1; i < documents.size(); ++i) readers.Read(reader, *documents[i]);
  });
  ReportFigure("pass", pass);
  ReportFigure("first", first);
  ReportFigure("growth", PeakResidentBytes() - before);
  return 0;
}

struct Fresh {
  double pass, first, growth;
};

Fresh InFreshProcess(bool small, Reader reader) {
  const TFreshRun run = RunFresh(SelfPath(), {"--fresh", small ? "small" : "large", std::to_string(reader)});
  return {FigureOf(run, "pass"), FigureOf(run, "first"), FigureOf(run, "growth")};
}

// ---- Rounds ---------------------------------------------------------------------------------

struct Figures {
  double warm[kReaders];        // seconds per document, in this process after earlier passes
  double freshPass[kReaders];   // seconds per document, first pass in a fresh process
  double freshFirst[kReaders];  // seconds of the first document in a fresh process
  double growth[kReaders];      // bytes the resident set grew during that first pass
};

Figures Measure(bool small, Documents& documents, Readers& readers, int rounds) {
  std::vector<double> warm[kReaders], pass[kReaders], first[kReaders], growth[kReaders];
  const double count = static_cast<double>(documents.size());
  for (int r = 0; r < kReaders; ++r) readers.ReadAll(static_cast<Reader>(r), documents);
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kReaders; ++k) {
      const auto reader = static_cast<Reader>((round + k) % kReaders);
      warm[reader].push_back(Seconds([&] { readers.ReadAll(reader, documents); }) / count);
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kReaders; ++k) {
      const auto reader = static_cast<Reader>((round + k) % kReaders);
      const Fresh f = InFreshProcess(small, reader);
      pass[reader].push_back(f.pass / count);
      first[reader].push_back(f.first);
      growth[reader].push_back(f.growth);
    }
  }
  Figures f{};
  for (int r = 0; r < kReaders; ++r) {
    f.warm[r] = Median(warm[r]);
    f.freshPass[r] = Median(pass[r]);
    f.freshFirst[r] = Median(first[r]);
    f.growth[r] = Median(growth[r]);
  }
  return f;
}

const char* Holds(bool holds) { return holds ? "holds" : "FAILS"; }

void PrintRow(const char* what, const double (&values)[kReaders], double scale, const char* unit) {
  std::printf(
      "  %-36s ParseStream %9.1f %s, minimal %9.1f %s, bare %9.1f %s; ParseStream / minimal %.2f, / bare "
      "%.2f\n",
      what, values[kParseStream] * scale, unit, values[kMinimal] * scale, unit, values[kBare] * scale, unit,
      values[kParseStream] / values[kMinimal], values[kParseStream] / values[kBare]);
}

void PrintGrowth(const Figures& f) {
  std::printf("  %-36s ParseStream %9.1f MB, minimal %9.1f MB, bare %9.1f MB\n",
              "resident set growth, first pass", f.growth[kParseStream] / 1e6, f.growth[kMinimal] / 1e6,
              f.growth[kBare] / 1e6);
}

// ---- What a huge feed leaves behind ----------------------------------------------------------

// The huge feed as a fetch delivers it: its stream presized as for a reply of known length, then
// written a piece at a time.
std::unique_ptr<TMemoryStream> HugeFeed() {
  auto stream = std::make_unique<TMemoryStream>();
  stream->Reserve(8 * 1024 * 1024);
  std::string piece = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Huge</title>\n";
  for (int n = 0; n < kHugeItems; ++n) {
    const std::string id = std::to_string(100000 + n);
    piece += "<item><title>Headline " + id +
             " on the events of the day</title><link>http://news.example.org/2026/" + id +
             ".html</link><description>Story " + id + ", told in a few words.</description></item>\n";
    if (piece.size() >= 64 * 1024) {
      stream->WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
      piece.clear();
    }
  }
  piece += "</channel></rss>\n";
  stream->WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
  return stream;
}

// Child mode: the huge feed (or none) and then the ordinary feeds through one parser; reports the
// growth of the resident set since the start of this process, and the huge feed's size.
int AfterHugeChild(bool huge) {
  const double start = ResidentBytes();
  TRSSParser parser(nullptr);
  if (huge) {
    const std::unique_ptr<TMemoryStream> stream = HugeFeed();
    parser.ParseStream(stream.get());
    if (parser.ListedItems->Count() != kHugeItems) std::abort();
    ReportFigure("huge_bytes", static_cast<double>(stream->Size()));
  }
  for (int i = 0; i < kFeedsAfterHuge; ++i) {
    const std::unique_ptr<TMemoryStream> stream = InStream(MakeFeed(i, kSmallFeedBytes, 0));
    parser.ParseStream(stream.get());
  }
  ReportFigure("left", ResidentBytes() - start);
  return 0;
}

bool AfterHugeBench(int rounds) {
  std::vector<double> hugeBytes;
  const auto left = [&](bool huge) {
    const TFreshRun run = RunFresh(SelfPath(), {"--after-huge", huge ? "huge" : "ordinary"});
    if (huge) hugeBytes.push_back(FigureOf(run, "huge_bytes"));
    return FigureOf(run, "left");
  };
  const std::vector<double> m =
      MediansInTurns(rounds, {[&] { return left(false); }, [&] { return left(true); }});
  std::printf(
      "one parser, a feed of %d items (%.1f MB) and then %d ordinary feeds, each in a fresh process:\n",
      kHugeItems, Median(hugeBytes) / 1e6, kFeedsAfterHuge);
  std::printf("  resident set above the process's start: %.1f MB; the ordinary feeds alone %.1f MB\n",
              m[1] / 1e6, m[0] / 1e6);
  const bool holds = m[1] <= kMostLeftAfterHuge;
  std::printf("  target resident set <= %.0f MB above the start: %s\n", kMostLeftAfterHuge / 1e6,
              Holds(holds));
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0) {
    return FreshChild(std::strcmp(argv[2], "small") == 0, static_cast<Reader>(std::atoi(argv[3])));
  }
  if (argc == 3 && std::strcmp(argv[1], "--after-huge") == 0)
    return AfterHugeChild(std::strcmp(argv[2], "huge") == 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::printf(
      "Feed reading: ParseStream vs. a minimal expat reader of the same items and a bare expat pass;\n"
      "medians of %d rounds taken in turns, each warm and in a fresh process.\n",
      rounds);

  Readers readers;
  bool allHold = true;
  for (const bool small : {true, false}) {
    Documents documents = MakeDocuments(small);
    double bytes = 0;
    for (auto& document : documents) bytes += static_cast<double>(document->Size());
    size_t items = 0;
    if (!SameItems(documents, readers, items)) {
      std::printf("ParseStream and the minimal reader disagree on these documents\n");
      return 1;
    }
    const Figures f = Measure(small, documents, readers, rounds);
    if (small) {
      std::printf("%d feeds of %.1f KB on average, %zu items in all, the same from both readers:\n",
                  kSmallFeeds, bytes / kSmallFeeds / 1024, items);
      PrintRow("per feed, warm", f.warm, 1e6, "us");
      PrintRow("per feed, first pass, fresh process", f.freshPass, 1e6, "us");
      PrintRow("first feed alone, fresh process", f.freshFirst, 1e6, "us");
      PrintGrowth(f);
      const bool holds = f.warm[kParseStream] <= 1.5 * f.warm[kMinimal] &&
                         f.freshPass[kParseStream] <= 1.5 * f.freshPass[kMinimal];
      std::printf("  target ParseStream <= 1.5 x minimal, warm and first pass: %s\n", Holds(holds));
      allHold = allHold && holds;
    } else {
      std::printf("one document of %.1f MB, %zu items, the same from both readers:\n", bytes / 1e6, items);
      PrintRow("warm", f.warm, 1e3, "ms");
      PrintRow("cold (fresh process)", f.freshPass, 1e3, "ms");
      PrintGrowth(f);
      std::printf("  %-36s ParseStream %.2f, minimal %.2f\n", "growth / document",
                  f.growth[kParseStream] / bytes, f.growth[kMinimal] / bytes);
      const bool timeHolds = f.freshPass[kParseStream] <= 1.5 * f.freshPass[kMinimal];
      const bool memoryHolds = f.growth[kParseStream] <= 3 * bytes;
      std::printf("  target cold time <= 1.5 x minimal: %s; target peak memory <= 3 x document: %s\n",
                  Holds(timeHolds), Holds(memoryHolds));
      allHold = allHold && timeHolds && memoryHolds;
    }
  }
  allHold = AfterHugeBench(std::min(rounds, 3)) && allHold;
  std::printf("all targets %s\n", allHold ? "hold" : "do not hold");
  return 0;
}
