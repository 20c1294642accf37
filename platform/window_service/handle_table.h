// The service's handle tables, one per kind of object (not part of the service's API). The
// rules that handles keep are in window_service.h; this is how the tables keep them.
//
// A table is a vector of slots indexed by the handle value: menus at the even values from
// kFirstHandle upward, windows at the odd ones. A freed object's slot stays behind empty, and
// values are only ever handed out at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace WindowServiceInternal {

// The lowest bit of a handle value: which table it belongs to.
enum HandleTag : uint32_t { kMenuTag = 0, kWindowTag = 1 };

template <class T, HandleTag Tag>
class HandleTable {
  public:
    static constexpr uint32_t kFirstHandle = 0x10000;
    static constexpr uint32_t kLastHandle = 0x7FFFFFFF;

    // The live object with that value; nullptr for any other value.
    T* Find(uint32_t value) const {
        if (value < kFirstHandle || (value & 1) != Tag) {
            return nullptr;
        }
        const size_t index = IndexOf(value);
        return index < slots_.size() ? slots_[index].get() : nullptr;
    }

    // Takes ownership; returns the new handle value, or 0 once the values are used up.
    uint32_t Add(std::unique_ptr<T> object) {
        const uint64_t value = kFirstHandle + uint64_t{slots_.size()} * 2 + Tag;
        if (value > kLastHandle) {
            return 0;
        }
        slots_.push_back(std::move(object));
        ++live_;
        return static_cast<uint32_t>(value);
    }

    // Frees the live object with that value; its slot stays behind empty.
    void Remove(uint32_t value) {
        std::unique_ptr<T> dead = std::move(slots_[IndexOf(value)]);
        --live_;
    }

    size_t Live() const { return live_; }

    // Every slot ever issued, freed ones included (At gives nullptr for those).
    size_t SlotCount() const { return slots_.size(); }
    T* At(size_t index) const { return slots_[index].get(); }
    static uint32_t ValueAt(size_t index) {
        return static_cast<uint32_t>(kFirstHandle + index * 2 + Tag);
    }
    static size_t IndexOf(uint32_t value) { return (value - kFirstHandle) >> 1; }

  private:
    std::vector<std::unique_ptr<T>> slots_;
    size_t live_ = 0;
};

}  // namespace WindowServiceInternal
