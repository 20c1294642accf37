// Every caption of every menu, by index, so that a menu's entries stay small and trivially
// copyable (not part of the service's API). Indexes of released captions are handed out again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace WindowServiceInternal {

class CaptionStore {
  public:
    // Stores a copy of text (null is the empty caption) and returns its index. Strong guarantee:
    // on bad_alloc nothing changed.
    uint32_t Add(const char* text) {
        std::string copy = text ? text : "";
        if (!free_.empty()) {
            const uint32_t index = free_.back();
            free_.pop_back();
            texts_[index] = std::move(copy);
            return index;
        }
        // Room for every index in the free list, so Release never allocates.
        free_.reserve(texts_.size() + 1);
        texts_.push_back(std::move(copy));
        return static_cast<uint32_t>(texts_.size() - 1);
    }

    // Forced inline for the same reason as EntryList::Erase, which it goes with.
    [[gnu::always_inline]] void Release(uint32_t index) noexcept {
        std::string().swap(texts_[index]);
        free_.push_back(index);
    }

    const std::string& Text(uint32_t index) const { return texts_[index]; }

    // One past the highest index ever handed out.
    size_t Size() const { return texts_.size(); }

  private:
    std::vector<std::string> texts_;
    std::vector<uint32_t> free_;
};

}  // namespace WindowServiceInternal
