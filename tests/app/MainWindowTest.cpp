/*
 * Tests the main window as start-up builds it, with no site table beside the test program, so each
 * window's start-up load reports exactly one message box. SetUp builds a fresh window for every
 * test and points the global frmMain at it. Serve swaps the source list for sources fetched from a
 * scripted local server; triggering actUpdate then runs a pass that rebuilds the tree under one
 * root node and refills the News list. Indices and Root read that result back, while the two
 * recorders collect the message boxes raised and the links opened.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/About.h"
#include "app/Main.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Stream.h"
#include "platform/ui/ToolBar.h"
#include "tests/TestSupport.h"
#include "tests/app/AppTestSupport.h"

namespace {

// A main window as start-up creates it. This program lies in a folder without a site table, so
// the window's start-up load fails and is reported.
class MainWindowTest : public QtFixture {
 protected:
  // The title is set before the window is built; the tests expect both the window title and the
  // root node's text to read "Tarvis".
  void SetUp() override {
    application.SetTitle("Tarvis");
    form = std::make_unique<TfrmMain>(nullptr);
    frmMain = form.get();
  }
  // Clears the global pointer before destroying the window, so frmMain never points at a freed
  // form.
  void TearDown() override {
    frmMain = nullptr;
    form.reset();
  }

  // Replaces the source list with one source per document on a server that serves them in
  // order; every source is due at every pass.
  void Serve(const std::vector<TScriptedExchange>& replies, const std::vector<std::string>& sites) {
    // Replaces any earlier server; the old one is destroyed here.
    server = std::make_unique<TScriptedServer>(replies);
    TRSSSourceCollection* list = form->rssSources->RSSSourceList();
    // Drops the source the window loaded at start-up, so only the listed sites are fetched.
    list->Clear();
    for (size_t i = 0; i < sites.size(); ++i) {
      TRSSSourceItem* item = list->Add();
      item->SetSite(sites[i]);
      // Each source gets its own path: sites {"One", "Two"} fetch /feed0 and /feed1.
      item->SetURL(server->Url("/feed" + std::to_string(i)));
      item->SetUpdateFrequency(0);
    }
  }

  // Reads each record's NodeIndex in list order, for comparison with the tree's pre-order
  // numbering.
  std::vector<int> Indices() const {
    std::vector<int> result;
    for (int i = 0; i < form->News()->Count(); ++i) result.push_back(form->News()->GetItem(i)->NodeIndex);
    return result;
  }

  // The tree's first top-level node; the tests expect it to be the only one and the same node as
  // the global RootNode.
  TTreeNode* Root() const { return form->tvList->TopLevel(0); }

  // Declared before application and form, so these are built before the window's constructor
  // raises the start-up box and destroyed after it.
  MessageBoxRecorder boxes;
  LinkRecorder opened;
  TApplication application;
  std::unique_ptr<TfrmMain> form;
  std::unique_ptr<TScriptedServer> server;
};

TEST_F(MainWindowTest, TheWindowIsLaidOutWithItsComponentsUnderTheirNames) {
  EXPECT_EQ(form->windowTitle(), "Tarvis");
  EXPECT_EQ(form->pos(), QPoint(289, 262));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->tvList->geometry(), QRect(8, 40, 289, 273));
  EXPECT_EQ(form->tvList->indentation(), 19);
  EXPECT_EQ(form->tvList->objectName(), "tvList");

  struct Button {
    QToolButton* button;
    const char* name;
    int left;
    int width;
    QAction* action;
    const char* tip;
  };
  // Buttons sit edge to edge, each left being the previous left plus its width: 0+27=27, 27+27=54,
  // 54+8=62. ToolButton3 has no action, so only its placement and size are checked.
  const Button buttons[] = {
      {form->btnUpdate, "btnUpdate", 0, 27, form->actUpdate, "Update News"},
      {form->btnConfig, "btnConfig", 27, 27, form->actConfig, "Configuration"},
      {form->ToolButton3, "ToolButton3", 54, 8, nullptr, ""},
      {form->btnExit, "btnExit", 62, 27, form->actExit, "Exit"},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button->objectName(), b.name);
    EXPECT_EQ(b.button->x(), b.left);
    EXPECT_EQ(b.button->width(), b.width);
    EXPECT_EQ(b.button->height(), 26);
    EXPECT_EQ(b.button->defaultAction(), b.action);
    if (b.action != nullptr) {
      EXPECT_EQ(b.button->toolTip(), b.tip);
      // An action's text is its object name, so the readable hint comes only from the button's
      // tool tip.
      EXPECT_EQ(b.action->text(), b.action->objectName());
      EXPECT_EQ(b.action->icon().actualSize(QSize(20, 20)), QSize(20, 20));
    }
  }
  EXPECT_EQ(form->btnUpdate->toolButtonStyle(), Qt::ToolButtonIconOnly);

  const QList<QAction*> menus = form->mnuMain->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[1]->text(), "&Tools");
  EXPECT_EQ(menus[2]->text(), "&Help");
  EXPECT_EQ(form->File1->actions(), QList<QAction*>{form->Exit1});
  EXPECT_EQ(form->Tools1->actions(), QList<QAction*>{form->Options1});
  EXPECT_EQ(form->Hep1->actions(), QList<QAction*>{form->About1});
  EXPECT_EQ(form->Exit1->text(), "E&xit");
  EXPECT_EQ(form->Options1->text(), "&Options");
  EXPECT_EQ(form->About1->text(), "&About");
  for (QAction* item : {form->Exit1, form->Options1, form->About1}) EXPECT_TRUE(item->shortcut().isEmpty());
}

// The buttons show pictures only, so a screen reader has nothing to read but their names: the
// hints, not the actions' names, while the actions keep theirs.
TEST_F(MainWindowTest, AScreenReaderAnnouncesEachToolbarButtonByItsHint) {
  const std::pair<QToolButton*, const char*> buttons[] = {
      {form->btnUpdate, "Update News"}, {form->btnConfig, "Configuration"}, {form->btnExit, "Exit"}};
  for (const auto& [button, hint] : buttons) {
    SCOPED_TRACE(hint);
    EXPECT_EQ(button->accessibleName().toStdString(), hint);
    // Asks the accessibility layer itself, so the check covers what a screen reader receives and
    // not only the widget property.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), hint);
  }
  EXPECT_EQ(form->actUpdate->text(), "actUpdate");
  EXPECT_EQ(form->actConfig->text(), "actConfig");
  EXPECT_EQ(form->actExit->text(), "actExit");
}

TEST_F(MainWindowTest, TheTreeGrowsAndShrinksWithTheWindow) {
  const QSize before = form->size();
  // Growing the window by 50 by 30 grows the tree by the same amount while its top left stays at
  // (8, 40): 289+50=339 wide, 273+30=303 high.
  form->resize(before + QSize(50, 30));
  form->show();
  EXPECT_EQ(form->tvList->geometry(), QRect(8, 40, 339, 303));
  EXPECT_EQ(form->ToolBar1->width(), form->centralWidget()->width());
}

TEST_F(MainWindowTest, AFailedStartUpLoadIsReportedAndTheWindowStillWorks) {
  // The single box is the one raised by the window's start-up load in SetUp.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Tarvis");
  // rfind with position 0 only matches at the start, so this checks that the text begins with the
  // prefix; the rest of the message is left open.
  EXPECT_EQ(boxes.boxes[0].Text.rfind("DBISAM Engine Error # 11010 ", 0), 0u) << boxes.boxes[0].Text;
  // The list keeps the source that the window's layout holds.
  TRSSSourceCollection* list = form->rssSources->RSSSourceList();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetItem(0)->UpdateFrequency(), 60);
  EXPECT_EQ(form->rssSources->Retriever(), form->rssRetriever);
  ASSERT_EQ(form->tvList->TopLevelCount(), 1);
  EXPECT_EQ(Root()->Text(), "Tarvis");
  // The global RootNode is the tree's only top-level node.
  EXPECT_EQ(RootNode, Root());
  ASSERT_NE(form->News(), nullptr);
  EXPECT_EQ(form->News()->Count(), 0);
}

TEST_F(MainWindowTest, AnUpdateNumbersTheHeadlineNodesInPreOrder) {
  Serve({FeedReply(Fixture("two_items.xml")), FeedReply(Fixture("three_items.xml"))}, {"One", "Two"});
  form->actUpdate->trigger();
  EXPECT_EQ(boxes.boxes.size(), 1u);  // only the start-up load's
  // Pre-order numbering counts the root and the site nodes too: root 0, "One" 1, its headlines 2
  // and 3, "Two" 4, its headlines 5, 6 and 7. Only headlines have records.
  EXPECT_EQ(Indices(), (std::vector<int>{2, 3, 5, 6, 7}));
  ASSERT_EQ(Root()->Count(), 2);
  EXPECT_EQ(Root()->Item(0)->Text(), "One");
  EXPECT_EQ(Root()->Item(1)->Text(), "Two");
  EXPECT_EQ(Root()->Item(1)->Item(2)->Text(), "Epsilon");
  const TNewsItem* last = form->News()->GetItem(4);
  EXPECT_EQ(last->Title, "Epsilon");
  EXPECT_EQ(last->Link, "http://second.example/epsilon");
  // After a pass only the root is expanded; site nodes stay collapsed.
  EXPECT_TRUE(Root()->Expanded());
  EXPECT_FALSE(Root()->Item(0)->Expanded());
  EXPECT_FALSE(Root()->Item(1)->Expanded());
  // One request per source.
  EXPECT_EQ(server->Requests().size(), 2u);
}

TEST_F(MainWindowTest, TwoUpdatesInARowKeepOnlyTheSecondPass) {
  Serve({FeedReply(Fixture("three_items.xml")), FeedReply(Fixture("two_items.xml"))}, {"Same"});
  form->actUpdate->trigger();
  ASSERT_EQ(form->News()->Count(), 3);
  // The second pass replaces the first one's three headlines with two, numbered again from 2.
  form->actUpdate->trigger();
  EXPECT_EQ(Indices(), (std::vector<int>{2, 3}));
  EXPECT_EQ(form->tvList->TopLevelCount(), 1);
  EXPECT_EQ(Root()->Count(), 1);
  // The root node object survives the pass, so a pass clears what lies under the root rather than
  // building a new root.
  EXPECT_EQ(RootNode, Root());
}

TEST_F(MainWindowTest, AnUpdateWithNothingDueLeavesOnlyTheRoot) {
  // With no sources nothing is requested, and the pass leaves only the root.
  Serve({}, {});
  form->actUpdate->trigger();
  EXPECT_EQ(form->tvList->Count(), 1);
  EXPECT_EQ(Root()->Text(), "Tarvis");
  EXPECT_EQ(form->News()->Count(), 0);
}

TEST_F(MainWindowTest, ADocumentWithoutItemsGivesASiteNodeWithoutChildren) {
  Serve({FeedReply(Fixture("no_items.xml"))}, {"Quiet"});
  form->actUpdate->trigger();
  ASSERT_EQ(Root()->Count(), 1);
  EXPECT_EQ(Root()->Item(0)->Text(), "Quiet");
  EXPECT_EQ(Root()->Item(0)->Count(), 0);
  // The root is expanded even when its only site has no headlines.
  EXPECT_TRUE(Root()->Expanded());
}

TEST_F(MainWindowTest, APlainTextDocumentShowsItsHeadlines) {
  Serve({FeedReply(Fixture("plain_text_feed.txt"))}, {"Text"});
  form->actUpdate->trigger();
  ASSERT_EQ(Root()->Count(), 1);
  ASSERT_EQ(Root()->Item(0)->Count(), 2);
  EXPECT_EQ(Root()->Item(0)->Item(1)->Text(), "Second plain headline");
  // Record 1 belongs to the second headline node, so record order follows node order.
  EXPECT_EQ(form->News()->GetItem(1)->Link, "http://text.example/two");
}

TEST_F(MainWindowTest, AFailedFetchEndsThePassKeepingWhatCameBefore) {
  // The second source answers "not found", so the pass stops there: "Later" is never requested,
  // and the earlier site's nodes stay.
  Serve({FeedReply(Fixture("two_items.xml")), NotFoundReply(), FeedReply(Fixture("no_items.xml"))},
        {"Good", "Broken", "Later"});
  form->actUpdate->trigger();
  // Box 0 is the start-up load's; box 1 reports the failed fetch.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].Caption, "Tarvis");
  EXPECT_FALSE(boxes.boxes[1].Text.empty());
  ASSERT_EQ(Root()->Count(), 1);
  EXPECT_EQ(Root()->Item(0)->Text(), "Good");
  EXPECT_EQ(Indices(), (std::vector<int>{2, 3}));
  EXPECT_EQ(server->Requests().size(), 2u);
  // The program carries on: the next pass fetches again from the first source.
}

// Claims bytes that it never delivers: neither the XML nor the plain-text reading gets them.
class TStreamThatFailsToRead : public TStream {
 public:
  // Every read delivers 0 bytes while Size claims 100.
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() override { return 100; }
  void SetSize(int64_t) override {}
};

// Calls the data handler directly, once with a null stream and once with the failing stream; both
// must throw and leave the tree as the earlier pass built it: root, one site and two headlines.
TEST_F(MainWindowTest, ADocumentThatCannotBeReadAddsNothingOfItsSite) {
  Serve({FeedReply(Fixture("two_items.xml"))}, {"One"});
  form->actUpdate->trigger();
  // Four nodes: the root, the site "One" and its two headlines.
  ASSERT_EQ(form->tvList->Count(), 4);
  std::vector<std::unique_ptr<TStream>> streams;
  streams.push_back(nullptr);
  streams.push_back(std::make_unique<TStreamThatFailsToRead>());
  for (const auto& stream : streams) {
    EXPECT_THROW(form->rssSourcesRSSDataRetrieved(form->rssSources, stream.get(), "Broken"), Exception);
    EXPECT_EQ(form->tvList->Count(), 4);
    EXPECT_EQ(Root()->Count(), 1);
    EXPECT_EQ(Indices(), (std::vector<int>{2, 3}));
  }
}

TEST_F(MainWindowTest, ADoubleClickOpensOnlyWebLinksOfHeadlineNodes) {
  Serve({FeedReply(Fixture("links_of_every_kind.xml"))}, {"Links"});
  form->actUpdate->trigger();
  TTreeNode* site = Root()->Item(0);
  // The fixture holds eight items, one for each kind of link tried below.
  ASSERT_EQ(site->Count(), 8);
  // Each case selects one node, or none, and names the link that a double click must open.
  struct Case {
    const char* what;
    TTreeNode* node;
    const char* opened;  // nullptr: nothing
  };
  // Only http and https links open, in any letter case; mail, file, script and schemeless links do
  // not, and neither do clicks on the root, on a site or with nothing selected.
  const Case cases[] = {
      {"root", Root(), nullptr},
      {"site", site, nullptr},
      {"no selection", nullptr, nullptr},
      {"http", site->Item(0), "http://links.example/plain"},
      {"HTTP in capitals", site->Item(1), "HTTP://LINKS.EXAMPLE/CAPITALS"},
      {"https", site->Item(2), "https://links.example/secure"},
      {"mail address", site->Item(3), nullptr},
      {"file path", site->Item(4), nullptr},
      {"script", site->Item(5), nullptr},
      {"no scheme", site->Item(6), nullptr},
      {"empty title", site->Item(7), "http://links.example/untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.links.clear();
    // Clears the selection before every case so that only that case's node is selected.
    form->tvList->clearSelection();
    if (c.node != nullptr) c.node->SetSelected(true);
    // Calls the double-click handler directly, which acts on the tree's current selection.
    form->tvListDblClick(form->tvList);
    if (c.opened == nullptr) {
      EXPECT_TRUE(opened.links.empty());
    } else {
      EXPECT_EQ(opened.links, std::vector<std::string>{c.opened});
    }
  }
  // The headline with an empty title still opened its link, even though its node shows no text.
  EXPECT_EQ(site->Item(7)->Text(), "");
}

TEST_F(MainWindowTest, ARealDoubleClickOnAHeadlineOpensItsLink) {
  Serve({FeedReply(Fixture("two_items.xml"))}, {"One"});
  // The window is shown and the site expanded, so the headline has an on-screen rectangle to
  // click.
  form->show();
  form->actUpdate->trigger();
  TTreeNode* site = Root()->Item(0);
  site->SetExpanded(true);
  const QRect rect = form->tvList->visualRect(form->tvList->IndexOf(site->Item(1)));
  // A real mouse double click at the centre of the second headline's row.
  QTest::mouseDClick(form->tvList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  EXPECT_EQ(opened.links, std::vector<std::string>{"http://first.example/beta"});
}

TEST_F(MainWindowTest, ARealWorldFeedShowsEveryHeadlineWhole) {
  // Escaped ampersands and quotes, CDATA descriptions, an indented link, foreign elements in
  // every item and a cache's comment after the root element.
  Serve({FeedReply(Fixture("real_world_rss2.xml"))}, {"Town"});
  form->show();
  form->actUpdate->trigger();
  ASSERT_EQ(Root()->Count(), 1);
  TTreeNode* site = Root()->Item(0);
  ASSERT_EQ(site->Count(), 3);
  // Escaped entities must reach the node text decoded, with no markup left in it.
  EXPECT_EQ(site->Item(0)->Text(), "Q&A with the mayor");
  EXPECT_EQ(site->Item(1)->Text(), "Rain \u2013 and more rain \u2013 for the weekend");
  EXPECT_EQ(site->Item(2)->Text(), "Fish & chips shop \"The Golden Fry\" reopens");
  EXPECT_EQ(form->News()->GetItem(1)->Link,
            "http://news.example/story.php?id=43&utm_source=rss&utm_medium=rss");

  site->SetExpanded(true);
  const QRect rect = form->tvList->visualRect(form->tvList->IndexOf(site->Item(0)));
  QTest::mouseDClick(form->tvList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  // The opened link must match exactly, so the link text must carry no surrounding whitespace and
  // its escaped ampersands must be decoded.
  EXPECT_EQ(opened.links, std::vector<std::string>{"http://news.example/story.php?id=42&page=2"});
}

TEST_F(MainWindowTest, ExitClosesTheWindowWithoutAQuestion) {
  form->show();
  form->Exit1->trigger();
  EXPECT_FALSE(form->isVisible());
  // Exiting raises no box beyond the start-up one.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(MainWindowTest, AboutShowsTheAboutDialogModally) {
  TdlgAbout about(nullptr);
  // Points the global at a local dialog for the About action to show; it is reset before the
  // dialog goes out of scope.
  dlgAbout = &about;
  bool shownModally = false;
  // Runs once the dialog's own loop is running, so it can see the dialog open and modal; accept
  // ends that loop so that trigger returns.
  WhenLoopRuns(&about, [&] {
    shownModally = about.isVisible() && about.isModal();
    about.accept();
  });
  form->About1->trigger();
  dlgAbout = nullptr;
  EXPECT_TRUE(shownModally);
}

TEST_F(MainWindowTest, TheLookupFindsTheRecordOfAnIndexOrNone) {
  TNewsCollection list;
  // An empty list finds nothing.
  EXPECT_EQ(FindNews(list, 0), nullptr);
  for (int index : {2, 3, 5, 6, 7}) list.Add()->NodeIndex = index;
  for (int index : {2, 3, 5, 6, 7}) EXPECT_EQ(FindNews(list, index)->NodeIndex, index);
  // Misses include negatives and the numbers that site nodes take, such as 1 and 4 in the earlier
  // tree.
  for (int index : {-1, 0, 1, 4, 8}) EXPECT_EQ(FindNews(list, index), nullptr) << index;
}

TEST_F(MainWindowTest, RecordsAddedAfterTheListIsEmptiedStartEmpty) {
  TNewsCollection list;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Fewer records each round: some of the emptied ones are handed out again, some are not.
    const int count = 4 - round;
    std::set<const TNewsItem*> records;
    for (int i = 0; i < count; ++i) {
      TNewsItem* news = list.Add();
      // Every record handed out after a Clear must start with an empty title and link and
      // NodeIndex 0.
      EXPECT_EQ(news->Title, "");
      EXPECT_EQ(news->Link, "");
      EXPECT_EQ(news->NodeIndex, 0);
      news->Title = "A title long enough to live outside the string " + std::to_string(i);
      news->Link = "http://records.example/a/link/long/enough/" + std::to_string(i);
      news->NodeIndex = i + 2;
      records.insert(news);
    }
    EXPECT_EQ(records.size(), static_cast<size_t>(count));
    ASSERT_EQ(list.Count(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list.GetItem(i)->NodeIndex, i + 2);
      // Every record reports the list it belongs to.
      EXPECT_EQ(list.GetItem(i)->Collection(), &list);
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // After Clear even index 0 is out of bounds.
    EXPECT_THROW(list.GetItem(0), EListError);
  }
}

TEST_F(MainWindowTest, RecordsOfHugeTitlesLeaveNoRoomToTheNextFill) {
  TNewsCollection list;
  // Each title is 51200 characters, far above the 1024 bound checked below.
  const std::string hugeTitle(50 * 1024, 'x');
  for (int i = 0; i < 4; ++i) {
    TNewsItem* news = list.Add();
    news->Title = hugeTitle;
    news->Link = "http://records.example/" + std::to_string(i);
  }
  list.Clear();
  // After Clear, the list's text capacity must fall below 1024 rather than keep the four large
  // titles' room.
  EXPECT_LT(list.TextCapacity(), 1024u);
  for (int i = 0; i < 4; ++i) {
    TNewsItem* news = list.Add();
    EXPECT_EQ(news->Title, "");
    news->Title = "An ordinary headline " + std::to_string(i);
  }
  // Refilling with short titles keeps the capacity under the same bound.
  EXPECT_LT(list.TextCapacity(), 1024u);
}

TEST_F(MainWindowTest, TheNewsListRefusesAnIndexOutOfBounds) {
  TNewsCollection list;
  list.Add();
  EXPECT_EQ(list.GetItem(0)->NodeIndex, 0);
  EXPECT_EQ(list.GetItem(0)->Link, "");
  // The error message carries the refused index.
  EXPECT_EQ(Thrown<EListError>([&] { list.GetItem(1); })->Message(), "List index out of bounds (1)");
}

}  // namespace
