#pragma once
// Component ownership: a component may have an owner, which frees it when the owner itself is
// freed. A component freed on its own first leaves its owner's list.

#include <string>
#include <vector>

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  virtual const char* ClassName() const { return "TComponent"; }

 protected:
  // Frees the owned components, the last one first. The destructor calls it; a derived class
  // may call it earlier when its own members must outlive the owned components.
  void DestroyComponents();

 private:
  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
};
