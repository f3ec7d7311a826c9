#pragma once
// DOM Level 2 Traversal: a node filter and a tree walker that shows the nodes of a subtree which
// the filter accepts and whose type is in whatToShow.

#include <cstdint>
#include <unordered_map>

#include "platform/xml/Dom.h"

// The filter results, numbered from 0 in this order; the DOM standard numbers the same three from 1.
enum TdomFilterResult : uint8_t { FILTER_ACCEPT = 0, FILTER_REJECT = 1, FILTER_SKIP = 2 };

// The members of whatToShow by their DOM standard names. Bit n stands for the node type of ordinal
// n, so each lies one bit higher than the standard's value of the same name.
constexpr TdomWhatToShow SHOW_ELEMENT = ShowType(ntElement_Node);
constexpr TdomWhatToShow SHOW_ATTRIBUTE = ShowType(ntAttribute_Node);
constexpr TdomWhatToShow SHOW_TEXT = ShowType(ntText_Node);
constexpr TdomWhatToShow SHOW_CDATA_SECTION = ShowType(ntCDATA_Section_Node);
constexpr TdomWhatToShow SHOW_ENTITY_REFERENCE = ShowType(ntEntity_Reference_Node);
constexpr TdomWhatToShow SHOW_ENTITY = ShowType(ntEntity_Node);
constexpr TdomWhatToShow SHOW_PROCESSING_INSTRUCTION = ShowType(ntProcessing_Instruction_Node);
constexpr TdomWhatToShow SHOW_COMMENT = ShowType(ntComment_Node);
constexpr TdomWhatToShow SHOW_DOCUMENT = ShowType(ntDocument_Node);
constexpr TdomWhatToShow SHOW_DOCUMENT_TYPE = ShowType(ntDocument_Type_Node);
constexpr TdomWhatToShow SHOW_DOCUMENT_FRAGMENT = ShowType(ntDocument_Fragment_Node);
constexpr TdomWhatToShow SHOW_NOTATION = ShowType(ntNotation_Node);

class TdomNodeFilter {
 public:
  virtual ~TdomNodeFilter() = default;
  virtual TdomFilterResult acceptNode(TdomNode* node) = 0;
};

// A node is visible when its type is in whatToShow and the filter accepts it. A skipped node
// (FILTER_SKIP, or a type outside whatToShow) is invisible but its children are looked at in
// its place; a rejected node hides its whole subtree. Each move returns the node moved to, or nil
// leaving currentNode where it was. Every move is a loop: no recursion per level of depth.
//
// The walker takes the filter's verdict on a node to stay the same during a walk: parentNode
// remembers where the nearest visible ancestor of each invisible node it climbed through is, so
// that many nodes under deep invisible nesting do not each climb all of it.
class TdomTreeWalker {
 public:
  TdomTreeWalker(const TdomTreeWalker&) = delete;
  TdomTreeWalker& operator=(const TdomTreeWalker&) = delete;

  TdomNode* root() const { return root_; }
  TdomWhatToShow whatToShow() const { return whatToShow_; }
  TdomNodeFilter* filter() const { return filter_; }
  bool expandEntityReferences() const { return expandEntityReferences_; }

  TdomNode* currentNode() const { return current_; }
  // Any node may become current; nil raises ENot_Supported_Err.
  void SetCurrentNode(TdomNode* node);

  TdomNode* parentNode();
  TdomNode* firstChild();
  TdomNode* nextSibling();
  TdomNode* nextNode();

 private:
  friend class TdomDocument;
  TdomTreeWalker(TdomNode* root, TdomWhatToShow whatToShow, TdomNodeFilter* filter,
                 bool entityReferenceExpansion);

  TdomFilterResult Judge(TdomNode* node) const;
  // The children the walker looks at: none inside an entity reference it does not expand.
  TdomNode* ChildrenOf(TdomNode* node) const;
  TdomNode* Settle(TdomNode* node);
  // The nearest visible ancestor of an invisible node, up to the root; nil when there is none.
  TdomNode* VisibleAncestorOfInvisible(TdomNode* node);

  TdomNode* root_;
  TdomWhatToShow whatToShow_;
  TdomNodeFilter* filter_;
  bool expandEntityReferences_;
  TdomNode* current_;
  std::unordered_map<TdomNode*, TdomNode*> visibleAncestors_;
};
