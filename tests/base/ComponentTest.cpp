/*
 * Checks how components free one another: deleting an owner frees the components it owns, newest
 * first and each with everything it owns in turn, while a component deleted by itself is removed
 * from its owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Component.h"

namespace {

class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, std::string tag, std::vector<std::string>* log)
      : TComponent(owner), tag_(std::move(tag)), log_(log) {}
  ~TProbe() override { log_->push_back(tag_); }

 private:
  std::string tag_;
  std::vector<std::string>* log_;
};

TEST(Component, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::string> log;
  auto* owner = new TProbe(nullptr, "owner", &log);
  new TProbe(owner, "a", &log);
  auto* b = new TProbe(owner, "b", &log);
  new TProbe(b, "b.child", &log);
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  // The owner logs first because its destructor body runs before it frees b; b's child follows b,
  // and a comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "b", "b.child", "a"}));
}

TEST(Component, ComponentFreedOnItsOwnLeavesItsOwner) {
  std::vector<std::string> log;
  TProbe owner(nullptr, "owner", &log);
  auto* a = new TProbe(&owner, "a", &log);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(a == nullptr, false);
}

}  // namespace
