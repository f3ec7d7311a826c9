#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "feeds/RSSRetrieverUnit.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "testkit/ScriptedServer.h"
#include "tests/TestSupport.h"

namespace {

// A day number that minute arithmetic leaves exact in a double.
constexpr TDateTime kDay = 46000.0;
constexpr double kMinute = 1.0 / 1440.0;

// Every test runs on a clock it sets, and the system clock comes back afterwards.
class RSSSources : public testing::Test {
 protected:
  void SetUp() override {
    SetClock([this] { return now; });
  }
  void TearDown() override { SetClock({}); }

  TDateTime now = kDay;
};

// Fetches from a table of documents instead of the network; a URL listed in failing raises.
class TFakeRetriever : public TRSSRetriever {
 public:
  using TRSSRetriever::TRSSRetriever;

  void Retrieve(std::string URL, TStream* Stream) override {
    fetched.push_back(URL);
    if (onRetrieve) onRetrieve();
    if (URL == failing) throw Exception("fetch failed: " + URL);
    const std::string body = "<doc of " + URL + ">";
    Stream->WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
  }

  std::vector<std::string> fetched;
  std::string failing;
  std::function<void()> onRetrieve;
};

struct TReport {
  TRSSSources* sender;
  std::string site;
  std::string content;
  int64_t position;
  int64_t unreadBytes;
};

TRSSSourceItem* AddSource(TRSSSources& sources, const std::string& site, int minutes) {
  TRSSSourceItem* item = sources.RSSSourceList()->Add();
  item->SetSite(site);
  item->SetURL("http://feeds.test/" + site);
  item->SetUpdateFrequency(minutes);
  return item;
}

void ReportInto(TRSSSources& sources, std::vector<TReport>& reports) {
  sources.OnRSSDataRetrieved = [&reports](TRSSSources* sender, TStream* stream, std::string site) {
    const int64_t position = stream->Position();
    char probe[16];
    const int64_t unread = stream->Read(probe, sizeof probe);
    std::string content(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(content.data(), stream->Size());
    reports.push_back({sender, site, content, position, unread});
  };
}

TEST_F(RSSSources, StartsEmptyWithoutRetrieverOrHandlerAndOwnsItsList) {
  TRSSSources sources(nullptr);
  EXPECT_EQ(sources.Retriever(), nullptr);
  EXPECT_FALSE(sources.OnRSSDataRetrieved);
  ASSERT_NE(sources.RSSSourceList(), nullptr);
  EXPECT_EQ(sources.RSSSourceList()->Count(), 0);
  EXPECT_EQ(sources.RSSSourceList()->OwnerSources, &sources);
  EXPECT_EQ(sources.RSSSourceList()->GetOwner(), &sources);

  const TRSSSourceItem* item = sources.RSSSourceList()->Add();
  EXPECT_EQ(item->URL(), "");
  EXPECT_EQ(item->Site(), "");
  EXPECT_EQ(item->UpdateFrequency(), 0);
  EXPECT_EQ(item->LastUpdated(), 0.0);
}

TEST_F(RSSSources, FailsWithoutARetrieverBeforeLookingAtAnySource) {
  TRSSSources sources(nullptr);
  for (int withSources : {0, 1}) {
    if (withSources != 0) AddSource(sources, "a", 0);
    const auto e = Thrown<Exception>([&] { sources.UpdateSources(); });
    EXPECT_STREQ(e->ClassName(), "Exception");
    EXPECT_EQ(e->Message(), "No RSS Retriever Assigned");
  }
  EXPECT_EQ(sources.RSSSourceList()->GetItem(0)->LastUpdated(), 0.0);
}

TEST_F(RSSSources, DoesNothingWhenNoSourceIsDue) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  std::vector<TReport> reports;
  ReportInto(sources, reports);
  sources.UpdateSources();  // empty list

  AddSource(sources, "a", 60)->MarkUpdated();
  now += 59 * kMinute;
  sources.UpdateSources();
  EXPECT_TRUE(retriever.fetched.empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(RSSSources, FetchesReportsAndStampsEveryDueSourceInListOrder) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "first", 30);
  AddSource(sources, "second", 30)->SetURL("http://feeds.test/same");
  AddSource(sources, "third", 30)->SetURL("http://feeds.test/same");
  std::vector<TReport> reports;
  ReportInto(sources, reports);

  sources.UpdateSources();

  EXPECT_EQ(retriever.fetched, (std::vector<std::string>{"http://feeds.test/first", "http://feeds.test/same",
                                                         "http://feeds.test/same"}));
  ASSERT_EQ(reports.size(), 3u);
  const char* sites[] = {"first", "second", "third"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reports[i].sender, &sources);
    EXPECT_EQ(reports[i].site, sites[i]);
    EXPECT_EQ(reports[i].content, "<doc of " + retriever.fetched[i] + ">");
    // The handler gets the stream positioned at its end: reading on yields nothing.
    EXPECT_EQ(reports[i].position, static_cast<int64_t>(reports[i].content.size()));
    EXPECT_EQ(reports[i].unreadBytes, 0);
    EXPECT_EQ(sources.RSSSourceList()->GetItem(static_cast<int>(i))->LastUpdated(), kDay);
  }
}

TEST_F(RSSSources, CountsASourceDueFromItsStampPlusItsIntervalIncludedAndNotBefore) {
  struct Case {
    const char* name;
    int minutes;
    double minutesSinceStamp;  // where the clock stands relative to the stamp
    bool due;
  };
  const Case cases[] = {
      {"30 minutes, one minute on: no integer division", 30, 1, false},
      {"30 minutes, 29 minutes on", 30, 29, false},
      {"30 minutes, exactly 30 on: equality is due", 30, 30, true},
      {"30 minutes, 31 on", 30, 31, true},
      {"a day and a half, a day on", 2160, 1440, false},
      {"a day and a half, exactly on", 2160, 2160, true},
      {"interval 0 at the stamp", 0, 0, true},
      {"negative interval", -5, 0, true},
      {"interval 0, clock set back", 0, -1, false},
      {"30 minutes, clock set back", 30, -10, false},
  };
  for (const Case& c : cases) {
    TRSSSources sources(nullptr);
    TRSSSourceItem* item = AddSource(sources, "a", c.minutes);
    now = kDay;
    item->MarkUpdated();
    // The same expression the interval is made of, so that "exactly" means equal bits.
    now = kDay + c.minutesSinceStamp / static_cast<double>(1440.0f);
    EXPECT_EQ(item->NeedsUpdate(), c.due) << c.name;
  }
}

TEST_F(RSSSources, CountsANeverFetchedSourceDueForIntervalsUpToTheTimeSinceTheZeroPoint) {
  TRSSSources sources(nullptr);
  TRSSSourceItem* item = AddSource(sources, "a", 0);
  now = 2.0;  // two days after the zero point
  item->SetUpdateFrequency(2880);
  EXPECT_TRUE(item->NeedsUpdate());
  item->SetUpdateFrequency(2881);
  EXPECT_FALSE(item->NeedsUpdate());
}

TEST_F(RSSSources, ReadsTheClockAfreshForEverySource) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "slow", 0);
  TRSSSourceItem* later = AddSource(sources, "later", 10);
  now = kDay - 5 * kMinute;
  later->MarkUpdated();
  now = kDay;
  // Fetching the first source takes ten minutes, by which time the second has fallen due.
  retriever.onRetrieve = [this] { now += 10 * kMinute; };
  sources.UpdateSources();
  EXPECT_EQ(retriever.fetched.size(), 2u);
}

TEST_F(RSSSources, StampsASourceWithTheTimeItsHandlerReturned) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "a", 30);
  sources.OnRSSDataRetrieved = [this](TRSSSources*, TStream*, std::string) { now += 7 * kMinute; };
  sources.UpdateSources();
  EXPECT_EQ(sources.RSSSourceList()->GetItem(0)->LastUpdated(), kDay + 7 * kMinute);
}

TEST_F(RSSSources, FetchesAndStampsDueSourcesWithoutAHandler) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "a", 30);
  AddSource(sources, "b", 30);
  sources.UpdateSources();
  EXPECT_EQ(retriever.fetched.size(), 2u);
  EXPECT_EQ(sources.RSSSourceList()->GetItem(1)->LastUpdated(), kDay);
}

TEST_F(RSSSources, EndsThePassAtTheFirstFailingFetchOrHandlerWithoutStampingThatSource) {
  for (const bool handlerFails : {false, true}) {
    TFakeRetriever retriever(nullptr);
    TRSSSources sources(nullptr);
    sources.SetRetriever(&retriever);
    AddSource(sources, "a", 60);
    AddSource(sources, "b", 60);
    AddSource(sources, "c", 60);
    std::vector<std::string> reported;
    if (handlerFails) {
      sources.OnRSSDataRetrieved = [&reported](TRSSSources*, TStream*, const std::string& site) {
        if (site == "b") throw Exception("handler failed");
        reported.push_back(site);
      };
    } else {
      retriever.failing = "http://feeds.test/b";
      sources.OnRSSDataRetrieved = [&reported](TRSSSources*, TStream*, const std::string& site) {
        reported.push_back(site);
      };
    }
    now = kDay;
    EXPECT_THROW(sources.UpdateSources(), Exception);
    EXPECT_EQ(retriever.fetched, (std::vector<std::string>{"http://feeds.test/a", "http://feeds.test/b"}));
    EXPECT_EQ(reported, std::vector<std::string>{"a"});
    EXPECT_EQ(sources.RSSSourceList()->GetItem(0)->LastUpdated(), kDay);
    EXPECT_EQ(sources.RSSSourceList()->GetItem(1)->LastUpdated(), 0.0);
    EXPECT_EQ(sources.RSSSourceList()->GetItem(2)->LastUpdated(), 0.0);

    // The next pass fetches the failed source again, and the later one, but not the first.
    retriever.failing.clear();
    retriever.fetched.clear();
    if (handlerFails) sources.OnRSSDataRetrieved = nullptr;
    now = kDay + kMinute;
    sources.UpdateSources();
    EXPECT_EQ(retriever.fetched, (std::vector<std::string>{"http://feeds.test/b", "http://feeds.test/c"}));
  }
}

TEST_F(RSSSources, EndsThePassWithAListErrorWhenTheHandlerRemovesSources) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "a", 0);
  AddSource(sources, "b", 0);
  sources.OnRSSDataRetrieved = [&sources](TRSSSources*, TStream*, std::string) {
    sources.RSSSourceList()->Clear();
  };
  EXPECT_EQ(Thrown<EListError>([&] { sources.UpdateSources(); })->Message(), "List index out of bounds (0)");
}

// Counts how many copies of a handler are alive, so a test can see whether the running one
// was destroyed under its own feet.
struct THandlerProbe {
  static inline int alive = 0;
  THandlerProbe() { ++alive; }
  THandlerProbe(const THandlerProbe&) { ++alive; }
  ~THandlerProbe() { --alive; }
};

TEST_F(RSSSources, KeepsARunningHandlerAliveWhenItReplacesOrClearsItself) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "a", 0);
  AddSource(sources, "b", 0);
  static TRSSSources* current = nullptr;
  static int aliveAfterClearing = -1;
  static int calls = 0;
  current = &sources;
  calls = 0;
  sources.OnRSSDataRetrieved = [probe = THandlerProbe()](TRSSSources*, TStream*, std::string) {
    // A one-shot handler: it takes itself off, then goes on with its own work.
    current->OnRSSDataRetrieved = nullptr;
    aliveAfterClearing = THandlerProbe::alive;
    ++calls;
  };
  sources.UpdateSources();
  EXPECT_GE(aliveAfterClearing, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(retriever.fetched.size(), 2u);
  EXPECT_EQ(sources.RSSSourceList()->GetItem(1)->LastUpdated(), kDay);
}

TEST_F(RSSSources, EndsThePassWithAClearErrorWhenTheHandlerClearsTheRetriever) {
  TFakeRetriever retriever(nullptr);
  TRSSSources sources(nullptr);
  sources.SetRetriever(&retriever);
  AddSource(sources, "a", 0);
  AddSource(sources, "b", 0);
  sources.OnRSSDataRetrieved = [&sources](TRSSSources*, TStream*, std::string) {
    sources.SetRetriever(nullptr);
  };
  EXPECT_EQ(Thrown<Exception>([&] { sources.UpdateSources(); })->Message(), "No RSS Retriever Assigned");
  EXPECT_EQ(retriever.fetched.size(), 1u);
  EXPECT_EQ(sources.RSSSourceList()->GetItem(0)->LastUpdated(), kDay);
  EXPECT_EQ(sources.RSSSourceList()->GetItem(1)->LastUpdated(), 0.0);
}

TEST_F(RSSSources, GetItemOutsideTheListFailsWithThePosition) {
  TRSSSources sources(nullptr);
  AddSource(sources, "a", 0);
  for (int index : {-1, 1}) {
    EXPECT_EQ(Thrown<EListError>([&] { sources.RSSSourceList()->GetItem(index); })->Message(),
              "List index out of bounds (" + std::to_string(index) + ")");
  }
}

TEST_F(RSSSources, AssigningAListCopiesItsItemsIntoTheOwnedList) {
  TRSSSources sources(nullptr);
  AddSource(sources, "old", 5);
  TRSSSourceCollection* owned = sources.RSSSourceList();

  TRSSSources other(nullptr);
  AddSource(other, "x", 10);
  AddSource(other, "y", 20)->MarkUpdated();
  AddSource(other, "z", 30);
  sources.SetRSSSourceList(other.RSSSourceList());

  EXPECT_EQ(sources.RSSSourceList(), owned);
  ASSERT_EQ(owned->Count(), 3);
  ASSERT_EQ(other.RSSSourceList()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TRSSSourceItem* copy = owned->GetItem(i);
    const TRSSSourceItem* given = other.RSSSourceList()->GetItem(i);
    EXPECT_NE(copy, given);
    EXPECT_EQ(copy->Site(), given->Site());
    EXPECT_EQ(copy->URL(), given->URL());
    EXPECT_EQ(copy->UpdateFrequency(), given->UpdateFrequency());
    EXPECT_EQ(copy->LastUpdated(), given->LastUpdated());
    EXPECT_EQ(copy->Collection(), owned);
  }

  // Assigning the list to itself keeps it; an empty list empties it.
  sources.SetRSSSourceList(sources.RSSSourceList());
  EXPECT_EQ(owned->Count(), 3);
  TRSSSourceCollection empty(nullptr);
  sources.SetRSSSourceList(&empty);
  EXPECT_EQ(owned->Count(), 0);
}

TEST_F(RSSSources, AssigningNoListFailsAndChangesNothing) {
  TRSSSources sources(nullptr);
  AddSource(sources, "kept", 5);
  EXPECT_EQ(Thrown<EConvertError>([&] { sources.SetRSSSourceList(nullptr); })->Message(),
            "Cannot assign a nil to a TRSSSourceCollection");
  ASSERT_EQ(sources.RSSSourceList()->Count(), 1);
  EXPECT_EQ(sources.RSSSourceList()->GetItem(0)->Site(), "kept");
}

TEST_F(RSSSources, RunsAPassOverHttpWithTheRealRetriever) {
  TScriptedServer server(
      {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", 2},
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nsecond\r\n0\r\n\r\n", 3}});
  TComponent form(nullptr);
  auto* retriever = new TRSSRetriever(&form);
  auto* sources = new TRSSSources(&form);
  sources->SetRetriever(retriever);
  AddSource(*sources, "one", 30)->SetURL(server.Url("/one.xml"));
  AddSource(*sources, "two", 30)->SetURL(server.Url("/two.xml"));
  std::vector<TReport> reports;
  ReportInto(*sources, reports);
  sources->UpdateSources();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].content, "first");
  EXPECT_EQ(reports[1].content, "second");
  EXPECT_EQ(reports[1].position, 6);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].substr(0, 24), "GET /two.xml HTTP/1.1\r\nH");
}

}  // namespace
