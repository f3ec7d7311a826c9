#include "feeds/RSSParserUnit.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/base/Stream.h"
#include "platform/base/Strings.h"
#include "platform/base/SystemMemory.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlToDomParser.h"

namespace {

// Elements, attributes (which are no children, so the walk never meets one), texts and CDATA
// sections. The set has always run from type 0, which no parsed node has; it stays in.
constexpr TdomWhatToShow kItemWalkWhatToShow =
    ShowType(ntUnknown) | SHOW_ELEMENT | SHOW_ATTRIBUTE | SHOW_TEXT | SHOW_CDATA_SECTION;

// A parse this large leaves, once given up, more freed memory than the allocator should keep for
// good: an input of a megabyte, whose document takes more, or a list of many items, each a record
// of its own however short the input. Smaller parses go without asking the system to take memory
// back, which would cost more than reading an ordinary feed.
constexpr int64_t kLargeInput = 1 << 20;
constexpr int kManyItems = 8192;

bool IsFieldKind(TRSSTag kind) { return kind >= rtTitle && kind <= rtDescription; }

// The names the filter compares with heed to letter case.
enum TExactName : uint8_t { enOther, enImage, enItem, enTitle, enLink, enDescription };

// Title, link or description: the names of an item's fields, in small letters.
bool IsExactFieldName(TExactName exact) {
  return exact == enTitle || exact == enLink || exact == enDescription;
}

TExactName ExactName(std::string_view name) {
  if (AnsiSameStr(name, "image")) return enImage;
  if (AnsiSameStr(name, "item")) return enItem;
  if (AnsiSameStr(name, "title")) return enTitle;
  if (AnsiSameStr(name, "link")) return enLink;
  if (AnsiSameStr(name, "description")) return enDescription;
  return enOther;
}

// What the walk and the filter know of a node's name: its kind, and which of the names compared
// with heed to letter case it is.
struct TNameFacts {
  TRSSTag kind;
  TExactName exact;
};

// A name's note: the exact name in its lowest bits, the kind above them, and a top bit that tells a
// note from none (a name starts with the note 0).
constexpr uint8_t kNoteExactMask = 0x07;
constexpr int kNoteKindShift = 3;
constexpr uint8_t kNoteKindMask = 0x07 << kNoteKindShift;
constexpr uint8_t kNoteTaken = 0x80;
static_assert(enDescription <= kNoteExactMask && rtDescription <= kNoteKindMask >> kNoteKindShift);

// Worked out once per distinct name of a document and kept as the name's note. Texts, CDATA
// sections and the document, whose names are fixed ("#text" and the like), are none of the names.
TNameFacts FactsOf(const TdomNode* node) {
  TdomName* name = node->ownName();
  if (name == nullptr) return {rtOther, enOther};
  uint8_t note = name->note();
  if (note == 0) {
    note = static_cast<uint8_t>(kNoteTaken | ClassifyTag(name->text()) << kNoteKindShift |
                                ExactName(name->text()));
    name->SetNote(note);
  }
  return {static_cast<TRSSTag>((note & kNoteKindMask) >> kNoteKindShift),
          static_cast<TExactName>(note & kNoteExactMask)};
}

// The text of anything else than a field's element is never read, so white space alone there
// may leave no node. Every field element bears one of these names; what stands inside it keeps
// its white space at any depth, since a field is read whole before it is trimmed.
bool KeepsWhiteSpace(std::string_view elementName) { return IsExactFieldName(ExactName(elementName)); }

// Hands out the pieces of the whole text inside a field element in document order: its texts,
// CDATA sections and references, and those of the elements inside it at any depth. A reference
// stands for its text: the five predefined entities for their character, any other for itself as
// written, since no entity's replacement text is ever read. Nested by a loop, not by recursion.
template <typename Take>
void ForEachPiece(const TdomNode* field, Take&& take) {
  static constexpr std::pair<std::string_view, std::string_view> kPredefined[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  const TdomNode* node = field->firstChild();
  while (node != nullptr) {
    switch (node->nodeType()) {
      case ntText_Node:
      case ntCDATA_Section_Node:
        take(node->nodeValue());
        break;
      case ntEntity_Reference_Node: {
        const std::string_view name = node->nodeName();
        const auto* predefined = std::find_if(std::begin(kPredefined), std::end(kPredefined),
                                              [&](const auto& entry) { return entry.first == name; });
        if (predefined != std::end(kPredefined)) {
          take(predefined->second);
        } else {
          take("&");
          take(name);
          take(";");
        }
        break;
      }
      default:
        break;
    }
    if (node->nodeType() == ntElement_Node && node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != field && node->nextSibling() == nullptr) node = node->parentNode();
    node = node == field ? nullptr : node->nextSibling();
  }
}

// A field's text, trimmed of the line breaks and indentation a pretty-printed feed puts around
// it. Measured before it is put together, so that the item holds it without room to spare.
std::string FieldText(const TdomNode* field) {
  size_t size = 0;
  ForEachPiece(field, [&](std::string_view piece) { size += piece.size(); });
  std::string text;
  text.reserve(size);
  ForEachPiece(field, [&](std::string_view piece) { text += piece; });
  constexpr std::string_view kWhiteSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) return {};
  text.erase(text.find_last_not_of(kWhiteSpace) + 1);
  text.erase(0, first);
  return text;
}

}  // namespace

TdomFilterResult TRSSFilter::acceptNode(TdomNode* node) {
  const TNameFacts name = FactsOf(node);
  if (name.exact == enImage) return FILTER_REJECT;
  if (name.exact == enItem) return FILTER_ACCEPT;
  if (TdomNode* parent = node->parentNode()) {
    const TNameFacts parentName = FactsOf(parent);
    if (parentName.exact == enItem && IsExactFieldName(name.exact)) return FILTER_ACCEPT;
    if (IsFieldKind(parentName.kind)) return FILTER_ACCEPT;
  }
  return FILTER_SKIP;
}

TRSSParser::TRSSParser(TComponent* owner) : TComponent(owner) {
  ListedItems = new TRSSListedItemCollection(TRSSListedItem::StaticClass());
  XmlParser = new TXmlToDomParser(this);
  DomImplementation = new TDomImplementation(this);
  XmlParser->SetDOMImpl(DomImplementation);
  XmlParser->SetKeepsWhiteSpace(&KeepsWhiteSpace);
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
    if (FactsOf(walker->currentNode()).kind == rtItem) {
      if (!ReadItem(walker)) return;
    } else if (walker->nextNode() == nullptr) {
      return;
    }
  }
}

bool TRSSParser::ReadItem(TdomTreeWalker* walker) {
  TdomNode* itemNode = walker->currentNode();
  TRSSListedItem* item = ListedItems->Add();
  // Of what the walker shows inside an item, only the item's own title, link and description
  // children (the filter shows them under these exact names) set a field; a later one of the same
  // name wins. The rest (a nested item, the text inside a "Title") sets nothing.
  for (TdomNode* child = walker->firstChild(); child != nullptr; child = walker->nextSibling()) {
    if (child->parentNode() != itemNode) continue;
    const TRSSTag kind = FactsOf(child).kind;
    if (IsFieldKind(kind)) SetItemField(item, kind, FieldText(child));
  }
  // On to the first visible node after the item and all it holds, so that an item inside it is
  // not listed.
  walker->SetCurrentNode(itemNode);
  for (;;) {
    if (walker->nextSibling() != nullptr) return true;
    if (walker->parentNode() == nullptr) return false;
  }
}

void TRSSParser::ParseDocument() {
  if (Document == nullptr) return;
  // The root element rather than the document's last child, which is a comment or a processing
  // instruction when one follows the root element (many generators add one).
  TdomTreeWalker* walker =
      Document->createTreeWalker(Document->documentElement(), kItemWalkWhatToShow, &filter_, true);
  try {
    ListedItems->Clear();
    WalkNodes(walker);
  } catch (...) {
    Document->freeTreeWalker(walker);
    throw;
  }
  Document->freeTreeWalker(walker);
}

void TRSSParser::ParseFile(const std::string& fileName) {
  if (fileName.empty()) throw Exception("Must have a valid filename");
  Document = XmlParser->fileToDom(fileName);
  ParseDocument();
}

void TRSSParser::ParseStream(TStream* stream) {
  if (stream == nullptr) throw Exception("Cannot parse a nil stream");
  const bool lastWasLarge = lastInputSize_ > kLargeInput || ListedItems->Count() > kManyItems;
  if (Document != nullptr) XmlParser->DOMImpl()->freeDocument(Document);
  lastInputSize_ = stream->Size();
  // What a large parse held goes back to the system once an ordinary one follows, rather than
  // staying with the allocator for the rest of the run; a large one next reuses it. The items go
  // with their document here, as either reading below empties the list first.
  if (lastWasLarge && lastInputSize_ <= kLargeInput) {
    ListedItems->Clear();
    ReturnFreeMemory();
  }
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
        // A record's link and description are its own: what it does not give stays empty.
        heldTitle = line;
        heldLink = {};
        heldDescription = {};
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
