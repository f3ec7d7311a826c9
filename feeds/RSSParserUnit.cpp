#include "feeds/RSSParserUnit.h"

#include <memory>
#include <string_view>

#include "platform/base/Stream.h"
#include "platform/base/Strings.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlToDomParser.h"

namespace {

// Elements, attributes, texts and CDATA sections: the set of type ordinals 0 to 4.
constexpr TdomWhatToShow kItemWalkWhatToShow = 31;

bool IsFieldKind(TRSSTag kind) { return kind >= rtTitle && kind <= rtDescription; }

}  // namespace

TdomFilterResult TRSSFilter::acceptNode(TdomNode* node) {
  const std::string_view name = node->nodeName();
  if (AnsiSameStr(name, "image")) return FILTER_REJECT;
  if (AnsiSameStr(name, "item")) return FILTER_ACCEPT;
  if (TdomNode* parent = node->parentNode()) {
    const std::string_view parentName = parent->nodeName();
    if (AnsiSameStr(parentName, "item") &&
        (AnsiSameStr(name, "title") || AnsiSameStr(name, "link") || AnsiSameStr(name, "description"))) {
      return FILTER_ACCEPT;
    }
    if (IsFieldKind(ClassifyTag(parentName))) return FILTER_ACCEPT;
  }
  return FILTER_SKIP;
}

TRSSParser::TRSSParser(TComponent* owner) : TComponent(owner) {
  ListedItems = new TRSSListedItemCollection(TRSSListedItem::StaticClass());
  XmlParser = new TXmlToDomParser(this);
  DomImplementation = new TDomImplementation(this);
  XmlParser->SetDOMImpl(DomImplementation);
}

TRSSParser::~TRSSParser() {
  delete ListedItems;
  ListedItems = nullptr;
  // Freed here, in this order, rather than left to the component's own end; freeing a
  // component takes it off the parser's list of owned components.
  delete XmlParser;
  XmlParser = nullptr;
  delete DomImplementation;
  DomImplementation = nullptr;
}

void TRSSParser::WalkNodes(TdomTreeWalker* walker) {
  if (walker == nullptr) return;
  for (;;) {
    if (ClassifyTag(walker->currentNode()->nodeName()) == rtItem) {
      if (!ReadItem(walker)) return;
    } else if (walker->nextNode() == nullptr) {
      return;
    }
  }
}

bool TRSSParser::ReadItem(TdomTreeWalker* walker) {
  TRSSListedItem* item = ListedItems->Add();
  // Three turns, each on what the walker stands on, whether or not the moves found a node: an
  // item with fewer than three visible children reads some of them again or runs on past itself.
  walker->firstChild();
  for (int turn = 1; turn <= 3; ++turn) {
    const TRSSTag kind = ClassifyTag(walker->currentNode()->nodeName());
    walker->firstChild();
    SetItemField(item, kind, std::string(walker->currentNode()->nodeValue()));
    walker->parentNode();
    if (turn < 3) walker->nextSibling();
  }
  walker->parentNode();
  return walker->nextSibling() != nullptr;
}

void TRSSParser::ParseDocument() {
  if (Document == nullptr) return;
  auto filter = std::make_unique<TRSSFilter>();
  // The last child rather than the root element: when a comment or a processing instruction
  // follows the root element, the walk starts there and finds nothing.
  TdomTreeWalker* walker = Document->createTreeWalker(Document->lastChild(), kItemWalkWhatToShow, filter.get(), true);
  try {
    ListedItems->Clear();
    WalkNodes(walker);
  } catch (...) {
    filter.reset();
    Document->freeTreeWalker(walker);
    throw;
  }
  filter.reset();
  Document->freeTreeWalker(walker);
}

void TRSSParser::ParseFile(const std::string& fileName) {
  if (fileName.empty()) throw Exception("Must have a valid filename");
  Document = XmlParser->fileToDom(fileName);
  ParseDocument();
}

void TRSSParser::ParseStream(TStream* stream) {
  if (stream == nullptr) throw Exception("Cannot parse a nil stream");
  if (Document != nullptr) XmlParser->DOMImpl()->freeDocument(Document);
  try {
    Document = XmlParser->streamToDom(stream);
    ParseDocument();
  } catch (...) {
    // Whatever went wrong with the XML, the same bytes may be a plain-text feed.
    ParseText(stream);
  }
}

namespace {

bool IsSeparator(std::string_view line) { return line.empty() || AnsiSameStr(UpToNul(line), "&&"); }

bool HoldsHttpAddress(std::string_view line) { return AnsiPos("http://", line) != 0; }

}  // namespace

void TRSSParser::ParseText(TStream* stream) {
  ListedItems->Clear();

  // A memory stream (what a fetch delivers) is read in place: it always holds what its size
  // says, and copying a large document first would cost more than reading it. Any other
  // stream is copied whole, which also checks that it delivers its size.
  std::string text;
  std::string_view rest;
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
    rest = std::string_view(memory->Memory(), static_cast<size_t>(memory->Size()));
    memory->Seek(0, TSeekOrigin::soEnd);
  } else {
    auto copy = std::make_unique<TStringStream>();
    // Sized once up front, so that a large text is not regrown chunk by chunk.
    copy->SetSize(stream->Size());
    copy->CopyFrom(stream, 0);
    text = copy->TakeDataString();
    rest = text;
  }

  // Lines are views into the text: cutting one never copies the rest.
  std::string_view heldTitle;
  std::string_view heldLink;
  std::string_view heldDescription;
  int counter = 0;
  bool last = false;
  while (!last) {
    std::string_view line;
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      line = rest;
      last = true;
    } else {
      line = rest.substr(0, lf);
      rest.remove_prefix(lf + 1);
    }

    if (IsSeparator(line)) {
      counter = 0;
    } else {
      if (counter == 0) {
        heldTitle = line;
      } else if (HoldsHttpAddress(line)) {
        heldLink = line;
      } else {
        heldDescription = line;
      }
      ++counter;
    }

    if (counter == 3) {
      TRSSListedItem* item = ListedItems->Add();
      item->Title = GuardMemory([&] { return std::string(heldTitle); });
      item->Description = GuardMemory([&] { return std::string(heldDescription); });
      item->Link = GuardMemory([&] { return std::string(heldLink); });
      counter = 0;
    }
  }
}
