#pragma once
// The feed parser: reads a fetched document as RSS-family XML or, failing that, as the
// plain-text headline format, into ListedItems.

#include <cstdint>
#include <string>

#include "feeds/RssParserSupportUnit.h"
#include "platform/base/Component.h"
#include "platform/xml/TreeWalker.h"

class TStream;
class TXmlToDomParser;
class TDomImplementation;
class TdomDocument;

// The node filter of the item walk: items, their title, link and description children, and
// whatever stands inside a title, link or description are shown; "image" elements are hidden with
// all they hold; everything else is looked through.
class TRSSFilter : public TdomNodeFilter {
 public:
  TdomFilterResult acceptNode(TdomNode* node) override;
};

class TRSSParser : public TComponent {
 public:
  explicit TRSSParser(TComponent* owner);
  ~TRSSParser() override;

  const char* ClassName() const override { return "TRSSParser"; }

  // The item walk from the walker's current node on, appending items to ListedItems; nil does
  // nothing. The steps run in a loop, so that a document of any length leaves the stack alone.
  virtual void WalkNodes(TdomTreeWalker* walker);
  // Walks Document from its root element and refills ListedItems; does nothing without a Document.
  virtual void ParseDocument();
  // Reads the whole stream, from its first byte, as the plain-text headline format: every
  // three record lines give one item, empty lines and "&&" lines separate records.
  virtual void ParseText(TStream* stream);
  // Reads a file as XML only; every failure leaves it. The document it replaces stays with
  // DomImplementation until the parser is destroyed.
  virtual void ParseFile(const std::string& fileName);
  // Reads a stream as XML or, when that fails for whatever reason, as plain text; frees the
  // previous document first. When the previous parse was large and this stream is not, the
  // memory the previous one held goes back to the system.
  virtual void ParseStream(TStream* stream);

  TXmlToDomParser* XmlParser = nullptr;
  TDomImplementation* DomImplementation = nullptr;
  TdomDocument* Document = nullptr;
  TRSSListedItemCollection* ListedItems = nullptr;

 private:
  // Reads the item the walker stands on; false when the walk ends with it.
  bool ReadItem(TdomTreeWalker* walker);

  // The filter holds nothing of a walk, so one serves every walk of the parser.
  TRSSFilter filter_;
  // The size of the stream ParseStream read last.
  int64_t lastInputSize_ = 0;
};
