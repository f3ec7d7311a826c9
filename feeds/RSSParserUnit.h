#pragma once
// The feed parser: reads a fetched document as RSS-family XML or, failing that, as the
// plain-text headline format, into ListedItems.

#include <string>

#include "feeds/RssParserSupportUnit.h"
#include "platform/base/Component.h"

class TStream;
class TXmlToDomParser;
class TDomImplementation;
class TdomDocument;
class TdomTreeWalker;

class TRSSParser : public TComponent {
public:
  explicit TRSSParser(TComponent* owner);
  ~TRSSParser() override;

  const char* ClassName() const override { return "TRSSParser"; }

  // One step of the item walk, which goes on by calling WalkNodes again.
  virtual void WalkNodes(TdomTreeWalker* walker);
  // Walks Document and refills ListedItems.
  virtual void ParseDocument();
  // Reads the whole stream, from its first byte, as the plain-text headline format: every
  // three record lines give one item, empty lines and "&&" lines separate records.
  virtual void ParseText(TStream* stream);
  // Reads a file as XML only.
  virtual void ParseFile(const std::string& fileName);
  // Reads a stream as XML or, when that fails for whatever reason, as plain text.
  virtual void ParseStream(TStream* stream);

  TXmlToDomParser* XmlParser = nullptr;
  TDomImplementation* DomImplementation = nullptr;
  TdomDocument* Document = nullptr;
  TRSSListedItemCollection* ListedItems = nullptr;
};
