#include "platform/xml/Dom.h"

#include <algorithm>
#include <cstring>

#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"

namespace {

constexpr size_t kNodesPerBlock = 8192;
constexpr size_t kTextBlockSize = 256 * 1024;

const std::string kDocumentName = "#document";

}  // namespace

TdomNode* TdomNode::lastChild() const {
  TdomNode* last = firstChild_;
  if (last == nullptr) return nullptr;
  while (last->nextSibling_ != nullptr) last = last->nextSibling_;
  return last;
}

TdomDocument::TdomDocument(TDomImplementation* implementation) : implementation_(implementation) {
  static_cast<TdomNode&>(*this).type_ = ntDocument_Node;
  static_cast<TdomNode&>(*this).name_ = &kDocumentName;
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

TdomNode* TdomDocument::NewNode() {
  if (nodesLeftInBlock_ == 0) {
    nodeBlocks_.push_back(std::unique_ptr<TdomNode[]>(new TdomNode[kNodesPerBlock]));
    nodesLeftInBlock_ = kNodesPerBlock;
  }
  return &nodeBlocks_.back()[kNodesPerBlock - nodesLeftInBlock_--];
}

const char* TdomDocument::StoreText(std::string_view text) {
  if (text.empty()) return nullptr;
  if (text.size() > textLeftInBlock_) {
    // A long text gets a block of its own, so that the current block's free room is not lost.
    if (text.size() > kTextBlockSize / 4) {
      textBlocks_.push_back(std::unique_ptr<char[]>(new char[text.size()]));
      std::memcpy(textBlocks_.back().get(), text.data(), text.size());
      return textBlocks_.back().get();
    }
    textBlocks_.push_back(std::unique_ptr<char[]>(new char[kTextBlockSize]));
    textFree_ = textBlocks_.back().get();
    textLeftInBlock_ = kTextBlockSize;
  }
  char* at = textFree_;
  std::memcpy(at, text.data(), text.size());
  textFree_ += text.size();
  textLeftInBlock_ -= text.size();
  return at;
}

TdomNode* TdomDocument::AppendNode(TdomNode* parent, TdomNode* lastChild, TdomNodeType type,
                                   const std::string* name, std::string_view value) {
  if (value.size() > UINT32_MAX) throw EOutOfMemory(SOutOfMemory);
  TdomNode* node = NewNode();
  node->type_ = type;
  node->name_ = name;
  node->value_ = StoreText(value);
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
