/*
 * Builds DOM trees in storage owned by each document. Allocate hands out pieces of 64 KiB blocks
 * by bumping a pointer, and the document takes those blocks from its implementation's spare pool
 * and returns them to it at its end. AppendNode places each node's value right behind its header
 * and links the node as the last child, with the caller supplying the current last child. Names
 * are interned once per document through an open-addressing table, and a node keeps the name's
 * pointer inside kind_. The implementation owns every document and frees one by pointer in
 * freeDocument.
 */
#include "platform/xml/Dom.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"

namespace {

// Storage comes in blocks of one size, so that any freed block serves any later document; a node
// larger than a quarter of a block gets a block of its own, so that the current block's free room
// is not lost.
constexpr size_t kBlockSize = 64 * 1024;
// Only a node that does not fit the current block is checked against this limit. For example,
// 20000 bytes then gets a block of its own, while 10000 bytes starts a fresh shared block.
constexpr size_t kLargeNodeSize = kBlockSize / 4;
// What the implementation keeps of freed documents: enough for the largest of ordinary feeds,
// little enough to hand the storage of a very large document back to the system.
constexpr size_t kMostSpareBlocks = 64;

// Names for node types that carry no name of their own; nodeName returns references to these.
const std::string kDocumentName = "#document";
const std::string kTextName = "#text";
const std::string kCdataName = "#cdata-section";
const std::string kCommentName = "#comment";

// Types whose text is stored behind the node; AppendNode drops the value of any other type.
bool HasValue(TdomNodeType type) {
  return type == ntText_Node || type == ntCDATA_Section_Node || type == ntComment_Node ||
         type == ntProcessing_Instruction_Node;
}

// Keeps each piece a multiple of 8: 13 becomes 16, and 16 stays 16.
constexpr size_t RoundUp8(size_t n) { return (n + 7) & ~size_t{7}; }

// A power of two, as the masking in NameSlot needs; doubling keeps it one.
constexpr size_t kFirstNameIndexSize = 64;

// Names are short and a document has a few dozen: their length and their first and last eight
// bytes tell them apart well enough, and cost the same whatever their length.
size_t NameHash(std::string_view name) {
  uint64_t head = 0;
  uint64_t tail = 0;
  // Names of 8 bytes or fewer leave tail at 0. Names of 9 to 15 bytes read some bytes into both
  // head and tail.
  std::memcpy(&head, name.data(), std::min<size_t>(name.size(), 8));
  if (name.size() > 8) std::memcpy(&tail, name.data() + name.size() - 8, 8);
  // Only the low bits survive the mask in NameSlot, so the upper half of the product is folded
  // into them.
  const uint64_t mixed = (head ^ (tail * 0xFF51AFD7ED558CCDu) ^ name.size()) * 0x9E3779B97F4A7C15u;
  return static_cast<size_t>(mixed >> 32 ^ mixed);
}

}  // namespace

static_assert(sizeof(TdomNode) % 8 == 0, "what follows a node's header must stay aligned");
static_assert(sizeof(uintptr_t) == 8, "a node's kind holds a 32-bit length above its type");

const std::string& TdomNode::nodeName() const {
  switch (nodeType()) {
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
  return ownName()->text();
}

std::string_view TdomNode::nodeValue() const {
  // Values sit right behind the node's header, in the same allocation.
  const char* value = reinterpret_cast<const char*>(this) + sizeof(TdomNode);
  switch (nodeType()) {
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntComment_Node:
      // For these three types the upper 32 bits of kind_ hold the length, so no length field is
      // stored.
      return {value, static_cast<size_t>(kind_ >> 32)};
    case ntProcessing_Instruction_Node: {
      // A processing instruction's kind_ holds its name pointer instead, so its length is the 8
      // bytes in front of the value.
      uint64_t length;
      std::memcpy(&length, value, sizeof length);
      return {value + sizeof length, static_cast<size_t>(length)};
    }
    default:
      return {};
  }
}

TdomNode* TdomNode::lastChild() const {
  // Children form a singly linked list, so this walks every sibling.
  TdomNode* last = firstChild_;
  if (last == nullptr) return nullptr;
  while (last->nextSibling_ != nullptr) last = last->nextSibling_;
  return last;
}

TdomDocument::TdomDocument(TDomImplementation* implementation) : implementation_(implementation) {
  // The document is itself the root node; with no name and no length, its kind_ is just the type.
  static_cast<TdomNode&>(*this).kind_ = ntDocument_Node;
}

TdomDocument::~TdomDocument() {
  // Ordinary blocks go back to the implementation's pool. Large blocks, and blocks beyond the
  // pool's limit, are freed with the document.
  if (implementation_ != nullptr) implementation_->KeepSpareBlocks(blocks_);
}

TdomNode* TdomDocument::documentElement() const {
  for (TdomNode* n = firstChild(); n != nullptr; n = n->nextSibling()) {
    // Only the first element child counts; comments or processing instructions before it are
    // skipped.
    if (n->nodeType() == ntElement_Node) return n;
  }
  return nullptr;
}

TdomTreeWalker* TdomDocument::createTreeWalker(TdomNode* root, TdomWhatToShow whatToShow,
                                               TdomNodeFilter* filter, bool entityReferenceExpansion) {
  if (root == nullptr) throw ENot_Supported_Err(SNotSupportedErr);
  walkers_.push_back(std::unique_ptr<TdomTreeWalker>(
      new TdomTreeWalker(root, whatToShow, filter, entityReferenceExpansion)));
  // The document owns the walker, and the pointer stays valid until freeTreeWalker or the
  // document's end.
  return walkers_.back().get();
}

void TdomDocument::freeTreeWalker(TdomTreeWalker*& walker) {
  if (walker == nullptr) return;
  auto it = std::find_if(walkers_.begin(), walkers_.end(), [&](const auto& w) { return w.get() == walker; });
  // A walker of another document, or one already freed, raises, and the caller's pointer is set to
  // nullptr only on success.
  if (it == walkers_.end()) throw EWrong_Document_Err(SWrongDocumentErr);
  walkers_.erase(it);
  walker = nullptr;
}

void* TdomDocument::Allocate(size_t size) {
  // AppendNode always asks for a multiple of 8, so free_ stays 8-aligned within a block.
  if (size > leftInBlock_) {
    if (size > kLargeNodeSize) {
      largeBlocks_.push_back(std::unique_ptr<char[]>(new char[size]));
      return largeBlocks_.back().get();
    }
    // A recycled block is used before a new one. Whatever was left in the previous block goes
    // unused.
    std::unique_ptr<char[]> block = implementation_ != nullptr ? implementation_->TakeSpareBlock() : nullptr;
    if (block == nullptr) block.reset(new char[kBlockSize]);
    blocks_.push_back(std::move(block));
    free_ = blocks_.back().get();
    leftInBlock_ = kBlockSize;
  }
  void* at = free_;
  free_ += size;
  leftInBlock_ -= size;
  return at;
}

TdomNode* TdomDocument::AppendNode(TdomNode* parent, TdomNode* lastChild, TdomNodeType type, TdomName* name,
                                   std::string_view value) {
  if (!HasValue(type)) value = {};
  // The length must fit the 32 bits above the type in kind_.
  if (value.size() > UINT32_MAX) throw EOutOfMemory(SOutOfMemory);
  // Only a processing instruction has a name and a value; its length stands in front of its value.
  const size_t lengthSize = type == ntProcessing_Instruction_Node ? sizeof(uint64_t) : 0;
  // A 5-byte text takes RoundUp8(sizeof(TdomNode)+5); a processing instruction with a 5-byte value
  // takes RoundUp8(sizeof(TdomNode)+8+5).
  char* storage = static_cast<char*>(Allocate(RoundUp8(sizeof(TdomNode) + lengthSize + value.size())));
  TdomNode* node = new (storage) TdomNode();
  if (HasOwnName(type)) {
    node->kind_ = reinterpret_cast<uintptr_t>(name) | type;
  } else {
    node->kind_ = static_cast<uintptr_t>(value.size()) << 32 | type;
  }
  if (lengthSize != 0) {
    const uint64_t length = value.size();
    std::memcpy(storage + sizeof(TdomNode), &length, sizeof length);
  }
  if (!value.empty()) std::memcpy(storage + sizeof(TdomNode) + lengthSize, value.data(), value.size());
  node->parent_ = parent;
  // Because the caller passes the current last child, appending needs no walk. A nullptr means the
  // parent has no children yet.
  if (lastChild == nullptr) {
    parent->firstChild_ = node;
  } else {
    lastChild->nextSibling_ = node;
  }
  return node;
}

size_t TdomDocument::NameSlot(std::string_view name) const {
  // The table size is a power of two, so the mask wraps the probe. Probing stops at the name or at
  // the first empty slot, and growing at half full keeps empty slots in the table.
  const size_t mask = nameIndex_.size() - 1;
  size_t slot = NameHash(name) & mask;
  while (nameIndex_[slot] != nullptr && nameIndex_[slot]->text() != name) slot = (slot + 1) & mask;
  return slot;
}

TdomName* TdomDocument::InternName(std::string_view name) {
  // The table is created on the first name.
  if (nameIndex_.empty()) nameIndex_.assign(kFirstNameIndexSize, nullptr);
  const size_t slot = NameSlot(name);
  if (nameIndex_[slot] != nullptr) return nameIndex_[slot];
  names_.push_back(std::make_unique<TdomName>(name));
  TdomName* added = names_.back().get();
  nameIndex_[slot] = added;
  // The table grows once more than half of it is used: the 33rd name in 64 slots doubles it to
  // 128, and every name is placed again.
  if (names_.size() * 2 > nameIndex_.size()) {
    std::vector<TdomName*> larger(nameIndex_.size() * 2, nullptr);
    nameIndex_.swap(larger);
    // The returned pointer stays valid, because the records stay in names_ and only the index is
    // rebuilt.
    for (const auto& record : names_) nameIndex_[NameSlot(record->text())] = record.get();
  }
  return added;
}

TDomImplementation::TDomImplementation(TComponent* owner) : TComponent(owner) {
  spareBlocks_.reserve(kMostSpareBlocks);
}

TDomImplementation::~TDomImplementation() = default;

TdomDocument* TDomImplementation::createEmptyDocument() {
  documents_.push_back(std::make_unique<TdomDocument>(this));
  return documents_.back().get();
}

std::unique_ptr<char[]> TDomImplementation::TakeSpareBlock() {
  if (spareBlocks_.empty()) return nullptr;
  std::unique_ptr<char[]> block = std::move(spareBlocks_.back());
  spareBlocks_.pop_back();
  return block;
}

void TDomImplementation::KeepSpareBlocks(std::vector<std::unique_ptr<char[]>>& blocks) {
  // Room for the spare blocks was reserved up front: a document's end never allocates.
  for (auto& block : blocks) {
    // Blocks beyond the limit stay in blocks and are freed by the clear below.
    if (spareBlocks_.size() < kMostSpareBlocks) spareBlocks_.push_back(std::move(block));
  }
  blocks.clear();
}

void TDomImplementation::freeDocument(TdomDocument*& document) {
  auto it =
      std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == document; });
  // A null or unknown document raises. The erase destroys a found document, which returns its
  // blocks to the pool.
  if (document == nullptr || it == documents_.end()) throw ENot_Found_Err(SNotFoundErr);
  documents_.erase(it);
  document = nullptr;
}
