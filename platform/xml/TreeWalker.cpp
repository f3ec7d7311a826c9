/*
 * Moves a walker's current node through the subtree under root, where only nodes that Judge
 * accepts are seen. Each move searches in a loop rather than by recursion. Only Settle changes
 * current_, so a move that finds nothing leaves it where it was. parentNode passes invisible
 * ancestors to VisibleAncestorOfInvisible, whose visibleAncestors_ cache keeps its answers across
 * calls. The other moves step into skipped nodes and step past rejected ones.
 */
#include "platform/xml/TreeWalker.h"

#include <vector>

#include "platform/xml/XmlExceptions.h"

TdomTreeWalker::TdomTreeWalker(TdomNode* root, TdomWhatToShow whatToShow, TdomNodeFilter* filter,
                               bool entityReferenceExpansion)
    : root_(root),
      whatToShow_(whatToShow),
      filter_(filter),
      expandEntityReferences_(entityReferenceExpansion),
      current_(root) {}

void TdomTreeWalker::SetCurrentNode(TdomNode* node) {
  if (node == nullptr) throw ENot_Supported_Err(SNotSupportedErr);
  current_ = node;
}

TdomFilterResult TdomTreeWalker::Judge(TdomNode* node) const {
  // A type outside whatToShow counts as skipped without asking the filter, so the filter only sees
  // types that could be shown.
  if ((whatToShow_ & ShowType(node->nodeType())) == 0) return FILTER_SKIP;
  return filter_ == nullptr ? FILTER_ACCEPT : filter_->acceptNode(node);
}

TdomNode* TdomTreeWalker::ChildrenOf(TdomNode* node) const {
  if (!expandEntityReferences_ && node->nodeType() == ntEntity_Reference_Node) return nullptr;
  return node->firstChild();
}

TdomNode* TdomTreeWalker::Settle(TdomNode* node) {
  // Every move returns through here, and a nil result leaves current_ unchanged.
  if (node != nullptr) current_ = node;
  return node;
}

TdomNode* TdomTreeWalker::parentNode() {
  // The walker never climbs above the root, even when the root itself is invisible.
  if (current_ == root_) return nullptr;
  TdomNode* parent = current_->parentNode();
  if (parent == nullptr) return nullptr;
  if (Judge(parent) == FILTER_ACCEPT) return Settle(parent);
  return Settle(VisibleAncestorOfInvisible(parent));
}

TdomNode* TdomTreeWalker::VisibleAncestorOfInvisible(TdomNode* node) {
  std::vector<TdomNode*> climbed;
  TdomNode* found = nullptr;
  for (;;) {
    // Reaching the root ends the climb with nil. The root is found only when a lower node meets it
    // as an accepted parent.
    if (node == root_) break;
    if (auto known = visibleAncestors_.find(node); known != visibleAncestors_.end()) {
      found = known->second;
      break;
    }
    climbed.push_back(node);
    TdomNode* parent = node->parentNode();
    if (parent == nullptr) break;
    if (Judge(parent) == FILTER_ACCEPT) {
      found = parent;
      break;
    }
    node = parent;
  }
  // Every node climbed through gets the same answer, nil included, so a later call from any of
  // them stops at its first step.
  for (TdomNode* n : climbed) visibleAncestors_.emplace(n, found);
  return found;
}

TdomNode* TdomTreeWalker::firstChild() {
  TdomNode* node = ChildrenOf(current_);
  while (node != nullptr) {
    const TdomFilterResult result = Judge(node);
    if (result == FILTER_ACCEPT) return Settle(node);
    if (result == FILTER_SKIP) {
      // Only a skipped node is entered: a rejected one hides its subtree, and an accepted one has
      // already been returned.
      if (TdomNode* child = ChildrenOf(node)) {
        node = child;
        continue;
      }
    }
    // Nothing visible in this node: go on after it, climbing out of skipped nodes, but never
    // past the node we started from.
    for (;;) {
      if (TdomNode* sibling = node->nextSibling()) {
        node = sibling;
        break;
      }
      TdomNode* parent = node->parentNode();
      // Stopping at current_ keeps the search inside its subtree. For example, if current A has
      // one childless skipped child B, the climb from B meets A and returns nil.
      if (parent == nullptr || parent == root_ || parent == current_) return nullptr;
      node = parent;
    }
  }
  return nullptr;
}

TdomNode* TdomTreeWalker::nextSibling() {
  TdomNode* node = current_;
  if (node == root_) return nullptr;
  for (;;) {
    TdomNode* sibling = node->nextSibling();
    while (sibling != nullptr) {
      node = sibling;
      const TdomFilterResult result = Judge(node);
      if (result == FILTER_ACCEPT) return Settle(node);
      // A skipped sibling's children are searched in its place, while a rejected sibling is passed
      // over whole.
      sibling = result == FILTER_REJECT ? nullptr : ChildrenOf(node);
      if (sibling == nullptr) sibling = node->nextSibling();
    }
    // Siblings used up: an invisible parent is searched past, a visible one or the root ends it.
    node = node->parentNode();
    if (node == nullptr || node == root_ || Judge(node) == FILTER_ACCEPT) return nullptr;
  }
}

TdomNode* TdomTreeWalker::nextNode() {
  TdomNode* node = current_;
  // Starting from ACCEPT lets the first pass step into the current node's own children.
  TdomFilterResult result = FILTER_ACCEPT;
  for (;;) {
    while (result != FILTER_REJECT) {
      TdomNode* child = ChildrenOf(node);
      if (child == nullptr) break;
      node = child;
      result = Judge(node);
      if (result == FILTER_ACCEPT) return Settle(node);
    }
    // Nothing (more) inside: the next node after this one or after one of its ancestors.
    TdomNode* climb = node;
    for (;;) {
      // The root has no next node, so the climb never moves on to the root's siblings.
      if (climb == nullptr || climb == root_) return nullptr;
      if (TdomNode* sibling = climb->nextSibling()) {
        node = sibling;
        break;
      }
      climb = climb->parentNode();
    }
    result = Judge(node);
    if (result == FILTER_ACCEPT) return Settle(node);
  }
}
