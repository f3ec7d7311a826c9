#pragma once
// Lasting copies of texts, kept in blocks of characters: a copy costs no allocation of its own
// and never moves, and the store frees every block at once. For the many short texts that are
// read in one go and dropped together: the records of a table, the nodes of a tree.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class TTextStore {
 public:
  TTextStore() = default;
  TTextStore(TTextStore&& other) noexcept { *this = std::move(other); }
  // The copies move along with their blocks; the store moved from is left empty.
  TTextStore& operator=(TTextStore&& other) noexcept {
    if (this != &other) {
      blocks_ = std::move(other.blocks_);
      other.blocks_.clear();
      next_ = std::exchange(other.next_, nullptr);
      left_ = std::exchange(other.left_, 0);
    }
    return *this;
  }
  TTextStore(const TTextStore&) = delete;
  TTextStore& operator=(const TTextStore&) = delete;

  // A copy of text that lives until Clear or the store's end; the empty text takes no room. A text
  // longer than a block gets a block of its own. Raises std::bad_alloc, keeping what it had.
  std::string_view Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) NewBlock(text.size());
    char* kept = next_;
    std::memcpy(kept, text.data(), text.size());
    next_ += text.size();
    left_ -= text.size();
    return std::string_view(kept, text.size());
  }

  // Frees every copy at once.
  void Clear() {
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  void NewBlock(size_t atLeast) {
    const size_t size = std::max(atLeast, kBlockSize);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};
