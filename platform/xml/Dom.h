#pragma once
// The document tree: W3C DOM nodes, the document that owns them and the DOM implementation that
// owns the documents. Strings are UTF-8, this platform's code page, so callers need no conversion.
//
// Nodes are small plain records kept in blocks that belong to their document: building, walking
// and freeing a document never recurses, whatever its depth.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

class TdomNode {
public:
  TdomNodeType nodeType() const { return type_; }
  // Tag name as written (prefix included), target of a processing instruction, entity name,
  // document type name, or "#text", "#cdata-section", "#comment", "#document".
  const std::string& nodeName() const;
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

  // A node is this header, followed in its document's storage by the name (a pointer to the
  // document's copy) when its type has one of its own, then by the value's bytes when it has one.
  TdomNode* parent_ = nullptr;
  TdomNode* firstChild_ = nullptr;
  TdomNode* nextSibling_ = nullptr;
  uint32_t valueLength_ = 0;
  TdomNodeType type_ = ntUnknown;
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
  TdomNode* AppendNode(TdomNode* parent, TdomNode* lastChild, TdomNodeType type, const std::string* name,
                       std::string_view value);
  const std::string* InternName(std::string_view name);

private:
  // Room for a node of size bytes (a multiple of 8) in the document's storage.
  void* Allocate(size_t size);

  TDomImplementation* implementation_;
  std::string systemId_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t leftInBlock_ = 0;
  size_t nextBlockSize_;
  std::unordered_map<std::string_view, std::unique_ptr<std::string>> names_;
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
  std::vector<std::unique_ptr<TdomDocument>> documents_;
};
