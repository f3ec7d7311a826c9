/*
 * Keeps each component in at most one owner's list and frees owned components when their owner is
 * destroyed. Inserting a component moves it from any earlier owner. Destruction frees the children
 * first and then leaves the owner's list.
 */
#include "platform/base/Component.h"

#include <algorithm>

#include "platform/base/Exception.h"
#include "platform/base/Strings.h"

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // The child is taken out of the list before it is deleted. Its destructor then finds no owner
    // and does not search this list again.
    RemoveComponent(last);
    delete last;
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format(SListIndexError, index));
  return components_[static_cast<size_t>(index)];
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
}
