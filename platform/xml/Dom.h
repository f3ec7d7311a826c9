#pragma once
// The document tree: W3C DOM nodes, the document that owns them and the DOM implementation that
// owns the documents. Strings are UTF-8, this platform's code page, so callers need no conversion.
//
// Nodes are small plain records kept in storage blocks that belong to their document: building,
// walking and freeing a document never recurses, whatever its depth. A freed document's blocks go
// back to its DOM implementation, which builds the next documents in them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Component.h"

// Node types; each ordinal is the W3C nodeType code. No parsed node has type 0.
enum TdomNodeType : uint8_t {
  ntUnknown = 0,
  ntElement_Node = 1,
  ntAttribute_Node = 2,
  ntText_Node = 3,
  ntCDATA_Section_Node = 4,
  ntEntity_Reference_Node = 5,
  ntEntity_Node = 6,
  ntProcessing_Instruction_Node = 7,
  ntComment_Node = 8,
  ntDocument_Node = 9,
  ntDocument_Type_Node = 10,
  ntDocument_Fragment_Node = 11,
  ntNotation_Node = 12,
};

// A set of node types: bit n stands for the type of ordinal n.
using TdomWhatToShow = uint16_t;
constexpr TdomWhatToShow ShowType(TdomNodeType type) { return static_cast<TdomWhatToShow>(1u << type); }

class TdomDocument;
class TdomNodeFilter;
class TdomTreeWalker;
class TDomImplementation;

// A name as its document holds it: once, however many of its nodes carry it. A reader of the
// document may keep a note on a name (0 until it sets one), so that what it works out from a name
// it works out once per distinct name rather than once per node.
class alignas(16) TdomName {
 public:
  explicit TdomName(std::string_view text) : text_(text) {}
  TdomName(const TdomName&) = delete;
  TdomName& operator=(const TdomName&) = delete;

  const std::string& text() const { return text_; }
  uint8_t note() const { return note_; }
  void SetNote(uint8_t note) { note_ = note; }

 private:
  std::string text_;
  uint8_t note_ = 0;
};

static_assert(alignof(TdomName) > 0xF, "a node keeps its type in the low bits of its name's address");

class TdomNode {
 public:
  TdomNodeType nodeType() const { return static_cast<TdomNodeType>(kind_ & kTypeBits); }
  // Tag name as written (prefix included), target of a processing instruction, entity name,
  // document type name, or "#text", "#cdata-section", "#comment", "#document".
  const std::string& nodeName() const;
  // The document's record of the name for the types that have a name of their own (element,
  // entity reference, processing instruction, document type); nil for the others, whose name
  // their type fixes.
  TdomName* ownName() const {
    return HasOwnName(nodeType()) ? reinterpret_cast<TdomName*>(kind_ & ~kTypeBits) : nullptr;
  }
  // Text of a text node, CDATA section or comment, data of a processing instruction; empty for
  // the other types.
  std::string_view nodeValue() const;

  TdomNode* parentNode() const { return parent_; }
  TdomNode* firstChild() const { return firstChild_; }
  TdomNode* nextSibling() const { return nextSibling_; }
  // Walks the children: nodes keep no back links, which keeps a large document small.
  TdomNode* lastChild() const;
  bool hasChildNodes() const { return firstChild_ != nullptr; }

 protected:
  TdomNode() = default;

 private:
  friend class TdomDocument;

  static constexpr uintptr_t kTypeBits = 0xF;
  static constexpr bool HasOwnName(TdomNodeType type) {
    return type == ntElement_Node || type == ntEntity_Reference_Node ||
           type == ntProcessing_Instruction_Node || type == ntDocument_Type_Node;
  }

  // A node is this header, followed in its document's storage by its value's bytes when it has a
  // value; a processing instruction, which has both a name and a value, keeps its value's length
  // in front of them.
  TdomNode* parent_ = nullptr;
  TdomNode* firstChild_ = nullptr;
  TdomNode* nextSibling_ = nullptr;
  // The type in the lowest four bits; above them, the address of the name's record (aligned to
  // 16) for a type with a name of its own, or else the value's length from bit 32 on.
  uintptr_t kind_ = ntUnknown;
};

class TdomDocument : public TdomNode {
 public:
  explicit TdomDocument(TDomImplementation* implementation);
  ~TdomDocument();
  TdomDocument(const TdomDocument&) = delete;
  TdomDocument& operator=(const TdomDocument&) = delete;

  TDomImplementation* domImplementation() const { return implementation_; }
  // The root element; nil while the document has none.
  TdomNode* documentElement() const;
  const std::string& systemId() const { return systemId_; }
  void SetSystemId(std::string systemId) { systemId_ = std::move(systemId); }

  // A walker over the subtree of root, recorded by the document until freeTreeWalker or the
  // document's end. A nil root raises ENot_Supported_Err.
  TdomTreeWalker* createTreeWalker(TdomNode* root, TdomWhatToShow whatToShow, TdomNodeFilter* filter,
                                   bool entityReferenceExpansion);
  // Frees a walker this document created and sets the variable to nil; nil does nothing; any
  // other walker raises EWrong_Document_Err.
  void freeTreeWalker(TdomTreeWalker*& walker);

  // Building, for the XML parser: appends a new node as the last child of parent, whose current
  // last child the caller passes (nil when it has none). name (from InternName) is kept for the
  // types that have a name of their own, value (copied) for those that have a value.
  TdomNode* AppendNode(TdomNode* parent, TdomNode* lastChild, TdomNodeType type, TdomName* name,
                       std::string_view value);
  TdomName* InternName(std::string_view name);

 private:
  // Room for a node of size bytes (a multiple of 8) in the document's storage.
  void* Allocate(size_t size);
  // The slot of nameIndex_ that holds the record of name, or the empty slot where it belongs.
  size_t NameSlot(std::string_view name) const;

  TDomImplementation* implementation_;
  std::string systemId_;
  // Blocks of the standard size, which go back to the implementation for later documents, and
  // blocks each holding one large node.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> largeBlocks_;
  char* free_ = nullptr;
  size_t leftInBlock_ = 0;
  // The records of the names, and an index over them: open addressing, a power of two in size,
  // at most half full.
  std::vector<std::unique_ptr<TdomName>> names_;
  std::vector<TdomName*> nameIndex_;
  std::vector<std::unique_ptr<TdomTreeWalker>> walkers_;
};

// Owns the documents built in it.
class TDomImplementation : public TComponent {
 public:
  explicit TDomImplementation(TComponent* owner);
  ~TDomImplementation() override;

  // A new empty document that belongs to this implementation.
  virtual TdomDocument* createEmptyDocument();
  // Frees a document of this implementation with all its nodes and sets the variable to nil;
  // ENot_Found_Err for any other document.
  virtual void freeDocument(TdomDocument*& document);
  int DocumentCount() const { return static_cast<int>(documents_.size()); }

  const char* ClassName() const override { return "TDomImplementation"; }

 private:
  friend class TdomDocument;
  // Storage blocks of freed documents, handed to the documents built next: reading document after
  // document reuses the same memory rather than handing it back to the system and faulting it in
  // again for the next one.
  std::unique_ptr<char[]> TakeSpareBlock();
  void KeepSpareBlocks(std::vector<std::unique_ptr<char[]>>& blocks);

  std::vector<std::unique_ptr<char[]>> spareBlocks_;
  std::vector<std::unique_ptr<TdomDocument>> documents_;
};
