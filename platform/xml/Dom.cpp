#include "platform/xml/Dom.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"

namespace {

// Storage grows in blocks that double up to a ceiling: small documents stay small.
constexpr size_t kFirstBlockSize = 16 * 1024;
constexpr size_t kLargestBlockSize = 1024 * 1024;

const std::string kDocumentName = "#document";
const std::string kTextName = "#text";
const std::string kCdataName = "#cdata-section";
const std::string kCommentName = "#comment";

bool HasOwnName(TdomNodeType type) {
  return type == ntElement_Node || type == ntEntity_Reference_Node || type == ntProcessing_Instruction_Node ||
         type == ntDocument_Type_Node;
}

bool HasValue(TdomNodeType type) {
  return type == ntText_Node || type == ntCDATA_Section_Node || type == ntComment_Node ||
         type == ntProcessing_Instruction_Node;
}

constexpr size_t RoundUp8(size_t n) { return (n + 7) & ~size_t{7}; }

}  // namespace

static_assert(sizeof(TdomNode) % 8 == 0, "what follows a node's header must stay aligned");

const std::string& TdomNode::nodeName() const {
  switch (type_) {
    case ntText_Node:
      return kTextName;
    case ntCDATA_Section_Node:
      return kCdataName;
    case ntComment_Node:
      return kCommentName;
    case ntDocument_Node:
      return kDocumentName;
    default:
      break;
  }
  const std::string* name;
  std::memcpy(&name, reinterpret_cast<const char*>(this) + sizeof(TdomNode), sizeof name);
  return *name;
}

std::string_view TdomNode::nodeValue() const {
  if (valueLength_ == 0) return {};
  const char* value = reinterpret_cast<const char*>(this) + sizeof(TdomNode);
  if (HasOwnName(type_)) value += sizeof(const std::string*);
  return {value, valueLength_};
}

TdomNode* TdomNode::lastChild() const {
  TdomNode* last = firstChild_;
  if (last == nullptr) return nullptr;
  while (last->nextSibling_ != nullptr) last = last->nextSibling_;
  return last;
}

TdomDocument::TdomDocument(TDomImplementation* implementation)
    : implementation_(implementation), nextBlockSize_(kFirstBlockSize) {
  static_cast<TdomNode&>(*this).type_ = ntDocument_Node;
}

TdomDocument::~TdomDocument() = default;

TdomNode* TdomDocument::documentElement() const {
  for (TdomNode* n = firstChild(); n != nullptr; n = n->nextSibling()) {
    if (n->nodeType() == ntElement_Node) return n;
  }
  return nullptr;
}

TdomTreeWalker* TdomDocument::createTreeWalker(TdomNode* root, TdomWhatToShow whatToShow,
                                               TdomNodeFilter* filter, bool entityReferenceExpansion) {
  if (root == nullptr) throw ENot_Supported_Err(SNotSupportedErr);
  walkers_.push_back(
      std::unique_ptr<TdomTreeWalker>(new TdomTreeWalker(root, whatToShow, filter, entityReferenceExpansion)));
  return walkers_.back().get();
}

void TdomDocument::freeTreeWalker(TdomTreeWalker*& walker) {
  if (walker == nullptr) return;
  auto it = std::find_if(walkers_.begin(), walkers_.end(), [&](const auto& w) { return w.get() == walker; });
  if (it == walkers_.end()) throw EWrong_Document_Err(SWrongDocumentErr);
  walkers_.erase(it);
  walker = nullptr;
}

void* TdomDocument::Allocate(size_t size) {
  if (size > leftInBlock_) {
    // A large node gets a block of its own, so that the current block's free room is not lost.
    if (size > nextBlockSize_ / 4) {
      blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
      return blocks_.back().get();
    }
    blocks_.push_back(std::unique_ptr<char[]>(new char[nextBlockSize_]));
    free_ = blocks_.back().get();
    leftInBlock_ = nextBlockSize_;
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
  }
  void* at = free_;
  free_ += size;
  leftInBlock_ -= size;
  return at;
}

TdomNode* TdomDocument::AppendNode(TdomNode* parent, TdomNode* lastChild, TdomNodeType type,
                                   const std::string* name, std::string_view value) {
  if (!HasValue(type)) value = {};
  if (value.size() > UINT32_MAX) throw EOutOfMemory(SOutOfMemory);
  const size_t nameSize = HasOwnName(type) ? sizeof name : 0;
  char* storage = static_cast<char*>(Allocate(RoundUp8(sizeof(TdomNode) + nameSize + value.size())));
  TdomNode* node = new (storage) TdomNode();
  if (nameSize != 0) std::memcpy(storage + sizeof(TdomNode), &name, nameSize);
  if (!value.empty()) std::memcpy(storage + sizeof(TdomNode) + nameSize, value.data(), value.size());
  node->type_ = type;
  node->valueLength_ = static_cast<uint32_t>(value.size());
  node->parent_ = parent;
  if (lastChild == nullptr) {
    parent->firstChild_ = node;
  } else {
    lastChild->nextSibling_ = node;
  }
  return node;
}

const std::string* TdomDocument::InternName(std::string_view name) {
  auto it = names_.find(name);
  if (it != names_.end()) return it->second.get();
  auto stored = std::make_unique<std::string>(name);
  const std::string* result = stored.get();
  names_.emplace(std::string_view(*result), std::move(stored));
  return result;
}

TDomImplementation::TDomImplementation(TComponent* owner) : TComponent(owner) {}

TDomImplementation::~TDomImplementation() = default;

TdomDocument* TDomImplementation::createEmptyDocument() {
  documents_.push_back(std::make_unique<TdomDocument>(this));
  return documents_.back().get();
}

void TDomImplementation::freeDocument(TdomDocument*& document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [&](const auto& d) { return d.get() == document; });
  if (document == nullptr || it == documents_.end()) throw ENot_Found_Err(SNotFoundErr);
  documents_.erase(it);
  document = nullptr;
}
