#include "app/Main.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <new>

#include "app/About.h"
#include "app/Options.h"
#include "app/SiteLoading.h"
#include "feeds/RSSParserUnit.h"
#include "feeds/RSSRetrieverUnit.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Component.h"
#include "platform/base/Strings.h"
#include "platform/base/SystemMemory.h"
#include "platform/table/DBISAMTable.h"
#include "platform/ui/Anchors.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/OpenLink.h"
#include "platform/ui/ToolBar.h"

// Resources compiled into a static library register only when asked to.
static void InitResources() { Q_INIT_RESOURCE(tarvis); }

TfrmMain* frmMain = nullptr;
TTreeNode* RootNode = nullptr;

namespace {

// The window's outer size and place; the client area under the menu is the outer size less a
// frame of 4 pixels on each side and a caption of 19.
constexpr int kLeft = 289;
constexpr int kTop = 262;
constexpr int kClientWidth = 311 - 2 * 4;
constexpr int kClientHeight = 371 - 2 * 4 - 19 - 19;  // less the menu bar too

// The source that the window's layout holds until the site table replaces it.
constexpr const char* kLayoutSourceURL = "http://www.example.com/news/headlines.rdf";
constexpr const char* kLayoutSourceSite = "Example";

enum { kExitPicture, kUpdatePicture, kOptionsPicture };

// The most room a record's title or link may hold for the record to be kept for the next Update:
// enough for the headlines and links of ordinary feeds, so that refilling the list allocates
// nothing, and no more, so that one Update of huge titles does not leave every later one holding
// their room.
constexpr size_t kKeptTextRoom = 256;

// Text room of the records far beyond what an Update of ordinary feeds needs (the tree holds as
// much text again): giving it up is worth asking the system to take memory back.
constexpr size_t kMuchNewsText = 8 * 1024 * 1024;

template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

}  // namespace

TNewsCollection::~TNewsCollection() {
  for (TNewsItem* item : spare_) delete item;
}

TNewsItem* TNewsCollection::Add() {
  if (spare_.empty()) return static_cast<TNewsItem*>(TCollection::Add());
  TNewsItem* item = spare_.back();
  item->Link.clear();
  item->Title.clear();
  item->NodeIndex = 0;
  InsertItem(item);
  spare_.pop_back();
  return item;
}

void TNewsCollection::Clear() {
  for (TNewsItem* item : spare_) delete item;
  spare_.clear();
  try {
    spare_.reserve(static_cast<size_t>(Count()));
  } catch (const std::bad_alloc&) {
    TCollection::Clear();
    return;
  }
  while (Count() > 0) {
    TNewsItem* item = GetItem(Count() - 1);
    RemoveItem(item);
    // A record whose texts outgrew ordinary headlines is not kept: its room would outlast the
    // Update that needed it, and the record itself lies among that room.
    if (item->Title.capacity() > kKeptTextRoom || item->Link.capacity() > kKeptTextRoom) {
      delete item;
    } else {
      spare_.push_back(item);
    }
  }
}

size_t TNewsCollection::TextCapacity() const {
  size_t room = 0;
  const auto add = [&room](const TNewsItem* item) { room += item->Title.capacity() + item->Link.capacity(); };
  for (int i = 0; i < Count(); ++i) add(GetItem(i));
  for (const TNewsItem* item : spare_) add(item);
  return room;
}

TNewsItem* TNewsCollection::GetItem(int index) const {
  return static_cast<TNewsItem*>(TCollection::GetItem(index));
}

const TNewsItem* FindNews(const TNewsCollection& list, int nodeIndex) {
  // Records stand in the order their nodes were added, with strictly increasing indices, so the
  // first record with the index is found by halving.
  int low = 0;
  int high = list.Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (list.GetItem(middle)->NodeIndex < nodeIndex)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < list.Count() && list.GetItem(low)->NodeIndex == nodeIndex) return list.GetItem(low);
  return nullptr;
}

bool IsWebAddress(const std::string& link) {
  const size_t colon = link.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view scheme(link.data(), colon);
  return AnsiSameText(scheme, "http") || AnsiSameText(scheme, "https");
}

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner), components_(std::make_unique<TComponent>(nullptr)) {
  InitResources();
  setObjectName("frmMain");
  setWindowTitle("Tarvis");
  setWindowIcon(QIcon(":/tarvis.png"));

  rssParser = new TRSSParser(components_.get());
  rssParser->SetName("rssParser");
  rssRetriever = new TRSSRetriever(components_.get());
  rssRetriever->SetName("rssRetriever");
  rssSources = new TRSSSources(components_.get());
  rssSources->SetName("rssSources");
  rssSources->SetRetriever(rssRetriever);
  rssSources->OnRSSDataRetrieved = [this](TRSSSources* Sender, TStream* Stream, std::string Site) {
    rssSourcesRSSDataRetrieved(Sender, Stream, std::move(Site));
  };
  TRSSSourceItem* entry = rssSources->RSSSourceList()->Add();
  entry->SetURL(kLayoutSourceURL);
  entry->SetSite(kLayoutSourceSite);
  entry->SetUpdateFrequency(60);

  auto* client = new QWidget(this);
  client->resize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  tvList = Named(new TTreeView(client), "tvList");
  tvList->setGeometry(8, 40, 289, 273);
  AnchorToAllSides(tvList);
  tvList->setIndentation(19);
  tvList->OnDblClick = [this](QObject* Sender) { tvListDblClick(Sender); };

  CreateActions();
  CreateMenu();
  CreateToolBar(client);

  tvList->setFocus();
  resize(kClientWidth, kClientHeight + mnuMain->sizeHint().height());
  move(kLeft, kTop);

  Guarded([this] { FormCreate(this); });
}

TfrmMain::~TfrmMain() {
  if (RootNode != nullptr && RootNode->TreeView() == tvList) RootNode = nullptr;
  components_.reset();
}

void TfrmMain::CreateActions() {
  actTool = Named(new QObject(this), "actTool");
  imgList = Named(new TImageList(this, 20, 20), "imgList");
  imgList->Add(QPixmap(":/toolbar/exit.png"));
  imgList->Add(QPixmap(":/toolbar/update.png"));
  imgList->Add(QPixmap(":/toolbar/options.png"));

  struct ActionLayout {
    QAction** action;
    const char* name;
    const char* hint;
    int picture;
    void (TfrmMain::*handler)(QObject*);
  };
  const ActionLayout layouts[] = {
      {&actUpdate, "actUpdate", "Update News", kUpdatePicture, &TfrmMain::btnUpdateClick},
      {&actConfig, "actConfig", "Configuration", kOptionsPicture, &TfrmMain::ConfigClick},
      {&actExit, "actExit", "Exit", kExitPicture, &TfrmMain::ExitClick},
  };
  for (const ActionLayout& s : layouts) {
    QAction* action = Named(new QAction(s.name, actTool), s.name);
    action->setToolTip(s.hint);
    action->setIcon(imgList->GetIcon(s.picture));
    const auto handler = s.handler;
    connect(action, &QAction::triggered, this,
            [this, action, handler] { Guarded([&] { (this->*handler)(action); }); });
    *s.action = action;
  }
}

void TfrmMain::CreateMenu() {
  mnuMain = Named(new QMenuBar(this), "mnuMain");
  setMenuBar(mnuMain);
  File1 = Named(mnuMain->addMenu("&File"), "File1");
  Tools1 = Named(mnuMain->addMenu("&Tools"), "Tools1");
  Hep1 = Named(mnuMain->addMenu("&Help"), "Hep1");

  // The items carry their own captions and hand over to the actions.
  Exit1 = Named(File1->addAction("E&xit"), "Exit1");
  connect(Exit1, &QAction::triggered, actExit, &QAction::trigger);
  Options1 = Named(Tools1->addAction("&Options"), "Options1");
  connect(Options1, &QAction::triggered, actConfig, &QAction::trigger);
  About1 = Named(Hep1->addAction("&About"), "About1");
  connect(About1, &QAction::triggered, this, [this] { Guarded([this] { About1Click(About1); }); });
}

void TfrmMain::CreateToolBar(QWidget* client) {
  ToolBar1 = Named(new TToolBar(client, 27, 26), "ToolBar1");
  btnUpdate = Named(ToolBar1->AddButton(actUpdate), "btnUpdate");
  btnConfig = Named(ToolBar1->AddButton(actConfig), "btnConfig");
  ToolButton3 = Named(ToolBar1->AddSeparator(8), "ToolButton3");
  btnExit = Named(ToolBar1->AddButton(actExit), "btnExit");
  for (QToolButton* b : {btnUpdate, btnConfig, btnExit}) {
    b->setIconSize(QSize(imgList->Width(), imgList->Height()));
  }
}

void TfrmMain::FormCreate(QObject*) {
  RootNode = tvList->Add("Tarvis");
  // A table that cannot be read is reported, and the window goes on without it.
  Guarded([this] { LoadSitesAtStartup(Application, rssSources->RSSSourceList()); });
  NewsList = std::make_unique<TNewsCollection>();
}

void TfrmMain::btnUpdateClick(QObject*) {
  const bool heldMuch = NewsList->TextCapacity() > kMuchNewsText;
  tvList->Clear();
  NewsList->Clear();
  // The tree and the records of an Update of huge headlines, once given up, would otherwise stay
  // with the allocator for the rest of the run.
  if (heldMuch) ReturnFreeMemory();
  RootNode = tvList->Add("Tarvis");
  rssSources->UpdateSources();
}

void TfrmMain::rssSourcesRSSDataRetrieved(TRSSSources*, TStream* Stream, std::string Site) {
  rssParser->ParseStream(Stream);
  // The site's node takes its headline nodes before it joins the tree as the last node of the
  // pre-order walk, which spares the view a notice per headline; each record gets the index its
  // node has once joined. Whatever was added joins even if something fails on the way.
  TTreeNode* siteNode = tvList->CreateNode(Site);
  const int siteIndex = tvList->Count();
  try {
    TRSSListedItemCollection* items = rssParser->ListedItems;
    const int count = items->Count();
    for (int i = 0; i < count; ++i) {
      const TRSSListedItem* item = items->GetItem(i);
      tvList->AddChild(siteNode, item->Title);
      TNewsItem* news = NewsList->Add();
      news->Title = item->Title;
      news->Link = item->Link;
      news->NodeIndex = siteIndex + 1 + i;
    }
  } catch (...) {
    tvList->AttachChild(RootNode, siteNode);
    throw;
  }
  tvList->AttachChild(RootNode, siteNode);
  RootNode->SetExpanded(true);
}

void TfrmMain::ConfigClick(QObject*) {
  dlgOptions->ShowModal();
  TDBISAMTable* table = dlgOptions->dbSites;
  FilterActiveSites(table);
  RefreshActiveSites(table, rssSources->RSSSourceList());
  table->SetFiltered(false);
}

void TfrmMain::ExitClick(QObject*) { close(); }

void TfrmMain::tvListDblClick(QObject*) {
  TTreeNode* node = tvList->Selected();
  if (node == nullptr) return;
  const TNewsItem* news = FindNews(*NewsList, tvList->AbsoluteIndex(node));
  if (news == nullptr) return;
  // The link goes over exactly as stored, up to a NUL as a C string would end.
  const std::string link(UpToNul(news->Link));
  if (IsWebAddress(link)) OpenLink(link);
}

void TfrmMain::About1Click(QObject*) {
  if (dlgAbout != nullptr) dlgAbout->exec();
}
