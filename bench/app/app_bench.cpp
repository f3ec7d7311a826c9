// The reader's own cost on top of the feed components:
// 1. An Update of 100 sites x 100 items from a loopback server into the tree, next to the same
//    fetches and parses with no tree (target: at most 1.5 times the baseline).
// 2. The double-click lookup of the last headline in a tree of 10,000 headlines next to one of
//    1,000 (target: at most linear growth, 10 times the headlines in at most 12 times the time).

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Main.h"
#include "feeds/RSSParserUnit.h"
#include "feeds/RSSRetrieverUnit.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Stream.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenLink.h"
#include "tests/http/ScriptedServer.h"
#include "bench/Timing.h"

namespace {

constexpr int kSites = 100;
constexpr int kItems = 100;
constexpr int kRuns = 10;

std::string Document(int items) {
  std::string xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Bench</title>"
                    "<link>http://bench.example/</link><description>d</description>\n";
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    xml += "<item><title>Headline number " + n + " about something that happened</title>"
           "<link>http://bench.example/articles/" + n + ".html</link>"
           "<description>A short teaser for story " + n +
           ", long enough to look real.</description></item>\n";
  }
  return xml + "</channel></rss>\n";
}

// A server that answers every connection with the same document, for as many as asked.
std::unique_ptr<TScriptedServer> Server(const std::string& body, int connections) {
  TScriptedExchange exchange;
  exchange.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  exchange.times = connections;
  return std::make_unique<TScriptedServer>(std::vector<TScriptedExchange>{exchange}, false,
                                           std::chrono::minutes(5));
}

void FillSources(TRSSSources* sources, const TScriptedServer& server) {
  TRSSSourceCollection* list = sources->RSSSourceList();
  list->Clear();
  for (int i = 0; i < kSites; ++i) {
    TRSSSourceItem* item = list->Add();
    item->SetSite("Site " + std::to_string(i));
    item->SetURL(server.Url("/feed/" + std::to_string(i)));
    item->SetUpdateFrequency(0);  // due at every pass
  }
}

void UpdateBench(TfrmMain& form) {
  const std::string body = Document(kItems);
  auto server = Server(body, 2 * kRuns * kSites);

  // Baseline: the same pass and parses, with a handler that only parses.
  TComponent owner(nullptr);
  auto* parser = new TRSSParser(&owner);
  auto* retriever = new TRSSRetriever(&owner);
  auto* sources = new TRSSSources(&owner);
  sources->SetRetriever(retriever);
  size_t parsed = 0;
  sources->OnRSSDataRetrieved = [&](TRSSSources*, TStream* stream, std::string) {
    parser->ParseStream(stream);
    parsed += static_cast<size_t>(parser->ListedItems->Count());
  };
  FillSources(sources, *server);
  FillSources(form.rssSources, *server);

  // Interleaved, so that both see the same machine.
  double baseline = 1e30, update = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    baseline = std::min(baseline, Seconds([&] { sources->UpdateSources(); }));
    update = std::min(update, Seconds([&] { form.btnUpdateClick(nullptr); }));
  }
  const int nodes = form.tvList->Count();
  std::printf("update of %d sites x %d items (%zu bytes each):\n", kSites, kItems, body.size());
  std::printf("  fetch and parse only (baseline): %8.1f ms\n", baseline * 1e3);
  std::printf("  Update into the tree:            %8.1f ms  (%d nodes, %d records)\n", update * 1e3, nodes,
              form.News()->Count());
  std::printf("  ratio: %.2f (target <= 1.50)\n", update / baseline);
  if (parsed == 0 || nodes != 1 + kSites + kSites * kItems) std::printf("  WARNING: unexpected tree\n");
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
double LookupSeconds(TfrmMain& form, int sites, int items, int repeats, bool middle = false) {
  FillTree(form, sites, items);
  TTreeNode* site = RootNode->child(middle ? RootNode->childCount() / 2 : RootNode->childCount() - 1);
  TTreeNode* last = site->child(site->childCount() - 1);
  form.tvList->clearSelection();
  last->setSelected(true);
  int opened = 0;
  SetLinkOpener([&](const std::string&) { ++opened; });
  const double t = Best(kRuns, [&] {
    for (int i = 0; i < repeats; ++i) form.tvListDblClick(form.tvList);
  });
  SetLinkOpener({});
  if (opened != kRuns * repeats) std::printf("  WARNING: %d links opened\n", opened);
  return t / repeats;
}

void LookupBench(TfrmMain& form) {
  const int repeats = 200;
  const double small = LookupSeconds(form, 10, 100, repeats);
  const double large = LookupSeconds(form, 100, 100, repeats);
  std::printf("double-click lookup of the last headline:\n");
  std::printf("  1,000 headlines:  %8.2f us\n", small * 1e6);
  std::printf("  10,000 headlines: %8.2f us\n", large * 1e6);
  std::printf("  ratio: %.2f for 10x the headlines (target <= 12)\n", large / small);
  // A node inside the tree has its index counted by a walk of the nodes before it.
  const double smallMiddle = LookupSeconds(form, 10, 100, repeats / 10, true);
  const double largeMiddle = LookupSeconds(form, 100, 100, repeats / 10, true);
  std::printf("double-click lookup of a headline in the middle (for context):\n");
  std::printf("  1,000 headlines:  %8.2f us\n", smallMiddle * 1e6);
  std::printf("  10,000 headlines: %8.2f us\n", largeMiddle * 1e6);
  std::printf("  ratio: %.2f for 10x the headlines\n", largeMiddle / smallMiddle);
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
  UpdateBench(form);
  LookupBench(form);
  return 0;
}
