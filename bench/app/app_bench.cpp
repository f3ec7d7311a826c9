// The reader's own cost on top of the feed components:
// 1. An Update of 100 sites x 100 items from a loopback server into the tree, next to the same
//    fetches and parses with no tree (target: at most 1.3 times the baseline): warm (again and
//    again in one process) and cold (the first pass in a fresh process), with the peak memory of
//    the fresh process after it.
// 2. The double-click lookup of the last headline in a tree of 10,000 headlines next to one of
//    1,000 (target: at most linear growth, 10 times the headlines in at most 12 times the time).
// 3. Memory after one Update of 2,000 headlines with 50 KB titles (from one feed, and from 100
//    feeds of 20) and then an ordinary Update (20 sites x 100 items), in a fresh process, next to
//    two ordinary Updates in another: the records' text room at most 4 times their text plus
//    1 MB, and the resident set at most 32 MB above the ordinary one.
// Rounds run in turns; each side's median counts.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Main.h"
#include "bench/FreshProcess.h"
#include "bench/Timing.h"
#include "feeds/RSSParserUnit.h"
#include "feeds/RSSRetrieverUnit.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Stream.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenLink.h"
#include "testkit/ScriptedServer.h"

namespace {

constexpr int kSites = 100;
constexpr int kItems = 100;
constexpr int kRuns = 15;
constexpr int kColdRounds = 9;
constexpr int kHugeItems = 2000;
constexpr size_t kHugeTitleBytes = 50 * 1024;
constexpr int kOrdinarySites = 20;
constexpr int kMemoryRounds = 3;

std::string Document(int items) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Bench</title>"
      "<link>http://bench.example/</link><description>d</description>\n";
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    xml += "<item><title>Headline number " + n +
           " about something that happened</title>"
           "<link>http://bench.example/articles/" +
           n +
           ".html</link>"
           "<description>A short teaser for story " +
           n + ", long enough to look real.</description></item>\n";
  }
  return xml + "</channel></rss>\n";
}

// A broken or hostile feed: every title is kHugeTitleBytes long.
std::string HugeTitlesDocument(int items) {
  std::string title;
  while (title.size() < kHugeTitleBytes) title += "A headline that goes on and on ";
  title.resize(kHugeTitleBytes);
  std::string xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Huge</title>\n";
  for (int i = 0; i < items; ++i) {
    xml += "<item><title>" + title + "</title><link>http://huge.example/" + std::to_string(i) +
           "</link></item>\n";
  }
  return xml + "</channel></rss>\n";
}

// A server that answers every connection with the same document, for as many as asked.
std::unique_ptr<TScriptedServer> Server(const std::string& body, int connections) {
  TScriptedExchange exchange;
  exchange.reply =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  exchange.times = connections;
  return std::make_unique<TScriptedServer>(std::vector<TScriptedExchange>{exchange}, false,
                                           std::chrono::minutes(5));
}

void FillSources(TRSSSources* sources, const TScriptedServer& server, int sites = kSites) {
  TRSSSourceCollection* list = sources->RSSSourceList();
  list->Clear();
  for (int i = 0; i < sites; ++i) {
    TRSSSourceItem* item = list->Add();
    item->SetSite("Site " + std::to_string(i));
    item->SetURL(server.Url("/feed/" + std::to_string(i)));
    item->SetUpdateFrequency(0);  // due at every pass
  }
}

// The baseline: the same pass and parses, with a handler that only parses.
struct TFetchAndParse {
  TComponent owner{nullptr};
  TRSSParser* parser = new TRSSParser(&owner);
  TRSSRetriever* retriever = new TRSSRetriever(&owner);
  TRSSSources* sources = new TRSSSources(&owner);
  size_t parsed = 0;

  explicit TFetchAndParse(const TScriptedServer& server) {
    sources->SetRetriever(retriever);
    sources->OnRSSDataRetrieved = [this](TRSSSources*, TStream* stream, std::string) {
      parser->ParseStream(stream);
      parsed += static_cast<size_t>(parser->ListedItems->Count());
    };
    FillSources(sources, server);
  }
};

void CheckTree(TfrmMain& form) {
  if (form.tvList->Count() != 1 + kSites + kSites * kItems || form.News()->Count() != kSites * kItems) {
    std::fprintf(stderr, "unexpected tree: %d nodes, %d records\n", form.tvList->Count(),
                 form.News()->Count());
    std::exit(1);
  }
}

// Child mode: the first pass of one side in this fresh process, then its peak memory.
void ColdChild(TfrmMain& form, bool update) {
  auto server = Server(Document(kItems), kSites);
  TFetchAndParse baseline(*server);
  FillSources(form.rssSources, *server);
  ReportFigure("before_mb", PeakResidentBytes() / 1e6);
  if (update) {
    ReportFigure("ms", Seconds([&] { form.btnUpdateClick(nullptr); }) * 1e3);
    CheckTree(form);
  } else {
    ReportFigure("ms", Seconds([&] { baseline.sources->UpdateSources(); }) * 1e3);
    if (baseline.parsed != kSites * kItems) std::exit(1);
  }
  ReportFigure("peak_mb", PeakResidentBytes() / 1e6);
}

// One Update from a server of its own, which is gone afterwards with its copy of the documents.
void UpdateFrom(TfrmMain& form, const std::string& body, int sites) {
  auto server = Server(body, sites);
  FillSources(form.rssSources, *server, sites);
  form.btnUpdateClick(nullptr);
}

// Child mode: an Update of the huge titles from hugeSites feeds (or, for 0, an ordinary Update),
// then an ordinary one; the resident memory and the records' text room and text after it.
void AfterHugeChild(TfrmMain& form, int hugeSites) {
  const std::string ordinary = Document(kItems);
  if (hugeSites > 0) {
    UpdateFrom(form, HugeTitlesDocument(kHugeItems / hugeSites), hugeSites);
    if (form.News()->Count() != kHugeItems) std::exit(1);
  } else {
    UpdateFrom(form, ordinary, kOrdinarySites);
  }
  UpdateFrom(form, ordinary, kOrdinarySites);
  const TNewsCollection& news = *form.News();
  if (news.Count() != kOrdinarySites * kItems) std::exit(1);
  size_t text = 0;
  for (int i = 0; i < news.Count(); ++i) text += news.GetItem(i)->Title.size() + news.GetItem(i)->Link.size();
  ReportFigure("rss_mb", ResidentBytes() / 1e6);
  ReportFigure("room_mb", static_cast<double>(news.TextCapacity()) / 1e6);
  ReportFigure("text_mb", static_cast<double>(text) / 1e6);
}

void AfterHugeBench() {
  const std::string self = SelfPath();
  const int hugeSites[] = {1, 100};
  std::vector<double> room[2], text[2];
  const auto resident = [&](int side) {
    const TFreshRun run = RunFresh(self, {"--after-huge", std::to_string(side < 0 ? 0 : hugeSites[side])});
    if (side >= 0) {
      room[side].push_back(FigureOf(run, "room_mb"));
      text[side].push_back(FigureOf(run, "text_mb"));
    }
    return FigureOf(run, "rss_mb");
  };
  const std::vector<double> rss = MediansInTurns(kMemoryRounds, {
                                                                    [&] { return resident(-1); },
                                                                    [&] { return resident(0); },
                                                                    [&] { return resident(1); },
                                                                });
  std::printf("an ordinary Update (%d sites x %d items) after one of %d headlines with %zu KB titles,\n",
              kOrdinarySites, kItems, kHugeItems, kHugeTitleBytes / 1024);
  std::printf(
      "  in a fresh process, medians of %d rounds in turns; after two ordinary Updates instead: %.1f MB\n",
      kMemoryRounds, rss[0]);
  for (int side = 0; side < 2; ++side) {
    const double r = Median(room[side]);
    const double t = Median(text[side]);
    std::printf(
        "  the huge titles from %d feed(s): records' text room %.2f MB for %.2f MB of text, resident %.1f "
        "MB\n",
        hugeSites[side], r, t, rss[1 + side]);
    std::printf("    target: text room <= 4 x text + 1 MB: %s\n", r <= 4 * t + 1 ? "met" : "NOT met");
    const double above = rss[1 + side] - rss[0];
    std::printf("    target: resident <= ordinary + 32 MB: %+.1f MB, %s\n", above,
                above <= 32 ? "met" : "NOT met");
  }
}

void UpdateBench(TfrmMain& form) {
  const std::string body = Document(kItems);
  auto server = Server(body, 2 * kRuns * kSites);
  TFetchAndParse baseline(*server);
  FillSources(form.rssSources, *server);
  const std::vector<double> warm =
      MediansInTurns(kRuns, {
                                [&] { return Seconds([&] { baseline.sources->UpdateSources(); }) * 1e3; },
                                [&] { return Seconds([&] { form.btnUpdateClick(nullptr); }) * 1e3; },
                            });
  CheckTree(form);

  const std::string self = SelfPath();
  std::vector<double> before, fetchPeak, updatePeak;
  const auto cold = [&](const char* side, std::vector<double>& peaks) {
    const TFreshRun run = RunFresh(self, {"--cold", side});
    before.push_back(FigureOf(run, "before_mb"));
    peaks.push_back(FigureOf(run, "peak_mb"));
    return FigureOf(run, "ms");
  };
  const std::vector<double> fresh =
      MediansInTurns(kColdRounds, {
                                      [&] { return cold("fetch", fetchPeak); },
                                      [&] { return cold("update", updatePeak); },
                                  });

  std::printf("update of %d sites x %d items (%zu bytes each), medians of rounds in turns:\n", kSites, kItems,
              body.size());
  std::printf("  warm, %d rounds in one process:\n", kRuns);
  std::printf("    fetch and parse only (baseline): %8.1f ms\n", warm[0]);
  std::printf("    Update into the tree:            %8.1f ms  (%d nodes, %d records)\n", warm[1],
              form.tvList->Count(), form.News()->Count());
  std::printf("  cold, first pass in a fresh process, %d rounds:\n", kColdRounds);
  std::printf("    fetch and parse only (baseline): %8.1f ms\n", fresh[0]);
  std::printf("    Update into the tree:            %8.1f ms\n", fresh[1]);
  std::printf("  peak memory (VmHWM) of the fresh process, medians: %.1f MB before the pass,\n",
              Median(before));
  std::printf("    %.1f MB after the Update, %.1f MB after fetch and parse only\n", Median(updatePeak),
              Median(fetchPeak));
  Target("Update / fetch and parse, warm", warm[1] / warm[0], 1.3);
  Target("Update / fetch and parse, cold", fresh[1] / fresh[0], 1.3);
}

// Fills the window's tree with sites x items headlines through the data-retrieved handler.
void FillTree(TfrmMain& form, int sites, int items) {
  form.tvList->Clear();
  const_cast<TNewsCollection*>(form.News())->Clear();
  RootNode = form.tvList->Add("Tarvis");
  const std::string body = Document(items);
  for (int s = 0; s < sites; ++s) {
    TStringStream stream(body);
    stream.Seek(0, TSeekOrigin::soEnd);
    form.rssSourcesRSSDataRetrieved(form.rssSources, &stream, "Site " + std::to_string(s));
  }
}

// The time of one double-click on the last headline, or on the last headline of the middle site.
double LookupSeconds(TfrmMain& form, bool middle, int repeats) {
  TTreeNode* root = form.tvList->TopLevel(0);
  TTreeNode* site = root->Item(middle ? root->Count() / 2 : root->Count() - 1);
  form.tvList->clearSelection();
  site->Item(site->Count() - 1)->SetSelected(true);
  int opened = 0;
  SetLinkOpener([&](const std::string&) { ++opened; });
  const double t = Seconds([&] {
    for (int i = 0; i < repeats; ++i) form.tvListDblClick(form.tvList);
  });
  SetLinkOpener({});
  if (opened != repeats) {
    std::fprintf(stderr, "%d links opened, expected %d\n", opened, repeats);
    std::exit(1);
  }
  return t / repeats;
}

void LookupBench(TfrmMain& form) {
  TfrmMain large(nullptr);
  FillTree(form, 10, 100);
  FillTree(large, 100, 100);
  const int repeats = 200;
  const std::vector<double> m =
      MediansInTurns(kRuns, {
                                [&] { return LookupSeconds(form, false, repeats); },
                                [&] { return LookupSeconds(large, false, repeats); },
                                [&] { return LookupSeconds(form, true, repeats / 10); },
                                [&] { return LookupSeconds(large, true, repeats / 10); },
                            });
  std::printf("double-click lookup, medians of %d rounds in turns:\n", kRuns);
  std::printf("  the last headline,  1,000 headlines: %8.2f us, 10,000 headlines: %8.2f us\n", m[0] * 1e6,
              m[1] * 1e6);
  // A node inside the tree has its index counted by a walk of the nodes before it.
  std::printf("  a middle headline,  1,000 headlines: %8.2f us, 10,000 headlines: %8.2f us (context)\n",
              m[2] * 1e6, m[3] * 1e6);
  Target("last headline, 10x the headlines: time ratio", m[1] / m[0], 12);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TQtApplication qt(argc, argv);
  TApplication application;
  application.SetTitle("Tarvis");
  // The window's own start-up load finds no table here; its box is answered unseen.
  SetMessageBoxHook([](const TMessageBoxRequest&) { return static_cast<int>(mrOk); });
  TfrmMain form(nullptr);
  if (argc == 3 && std::strcmp(argv[1], "--cold") == 0) {
    ColdChild(form, std::strcmp(argv[2], "update") == 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--after-huge") == 0) {
    AfterHugeChild(form, std::atoi(argv[2]));
    return 0;
  }
  UpdateBench(form);
  LookupBench(form);
  AfterHugeBench();
  return 0;
}
