#pragma once
// The main window: the tree of fetched sites and headlines, the record of every headline's link,
// the feed components, and the actions that update, configure, open links and end the program.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "platform/ui/TreeView.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;
class TComponent;
class TImageList;
class TRSSParser;
class TRSSRetriever;
class TRSSSources;
class TStream;
class TToolBar;

// One record per headline node: the headline's link and the node's absolute index in the tree.
class TNewsItem : public TCollectionItem {
  TARVIS_COLLECTION_ITEM(TNewsItem, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;

  std::string Link;
  std::string Title;
  int NodeIndex = 0;
};

// Emptied at every Update and filled again at once, the list keeps the records it empties and
// hands them out again as new ones: a record then costs no allocation, and its strings reuse
// their room. A record whose title or link outgrew ordinary headlines is freed rather than kept.
class TNewsCollection : public TCollection {
 public:
  TNewsCollection() : TCollection(TNewsItem::StaticClass()) {}
  ~TNewsCollection() override;

  // A record with empty strings and NodeIndex 0 at the end of the list.
  TNewsItem* Add();
  // EListError "List index out of bounds (%d)" outside 0 to Count-1.
  TNewsItem* GetItem(int index) const;
  // Removes every record. The records removed wait to be added again; those that were waiting
  // and not added since are freed, so that what is kept never outgrows the list's last fill.
  void Clear();
  // The room the records' texts take, records waiting to be handed out again included.
  size_t TextCapacity() const;

 private:
  std::vector<TNewsItem*> spare_;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* owner);
  ~TfrmMain() override;

  TRSSParser* rssParser;
  TRSSRetriever* rssRetriever;
  TRSSSources* rssSources;
  TTreeView* tvList;
  QMenuBar* mnuMain;
  QMenu* File1;
  QMenu* Tools1;
  QMenu* Hep1;
  QAction* Exit1;
  QAction* Options1;
  QAction* About1;
  TToolBar* ToolBar1;
  QToolButton* btnConfig;
  TImageList* imgList;
  QToolButton* ToolButton3;
  QToolButton* btnExit;
  QToolButton* btnUpdate;
  QObject* actTool;
  QAction* actUpdate;
  QAction* actConfig;
  QAction* actExit;

  // Parses one fetched document and adds its site node, headline nodes and records.
  void rssSourcesRSSDataRetrieved(TRSSSources* Sender, TStream* Stream, std::string Site);
  // Starts over with an empty tree and fetches every due source.
  void btnUpdateClick(QObject* Sender);
  // Root node, the sites of the table, the news list.
  void FormCreate(QObject* Sender);
  // Shows the Options dialog, then loads the active sites again.
  void ConfigClick(QObject* Sender);
  void ExitClick(QObject* Sender);
  // Hands the selected headline's link to the desktop when it is a web address.
  void tvListDblClick(QObject* Sender);
  void About1Click(QObject* Sender);

  // The headline records, in the order their nodes were added.
  const TNewsCollection* News() const { return NewsList.get(); }

 private:
  void CreateActions();
  void CreateMenu();
  void CreateToolBar(QWidget* client);

  // Owns the feed components, which are not widgets.
  std::unique_ptr<TComponent> components_;
  std::unique_ptr<TNewsCollection> NewsList;
};

// The one main window of the program.
extern TfrmMain* frmMain;
// The tree's current root node.
extern TTreeNode* RootNode;

// The first record whose NodeIndex is nodeIndex, or nullptr.
const TNewsItem* FindNews(const TNewsCollection& list, int nodeIndex);

// Whether link's scheme, the text before its first colon, is http or https in any case.
bool IsWebAddress(const std::string& link);
