// A menu's entries in order, for the window and menu service (not part of its API).
//
// The entries sit in runs ("chunks") of at most kMaxChunk, with the position of each run's first
// entry beside it. A position is found by a binary search over the runs; an insertion or removal
// moves the entries of one run and adjusts the start of the runs after it. So reading by position
// and inserting or removing anywhere cost tens of nanoseconds even in a menu of thousands of
// entries, and a menu built by appending is made of full runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/window_service.h"

namespace WindowServiceInternal {

// Small and trivially copyable: the caption lives apart, in the service's caption store.
struct Entry {
    UINT id;           // a plain item's identifier; 0 for a popup entry
    uint32_t popup;    // the handle value of the popup the entry opens; 0 for a plain item
    uint32_t caption;  // index in the caption store
};

class EntryList {
  public:
    size_t size() const { return size_; }

    const Entry& operator[](size_t pos) const {
        const auto [chunk, offset] = Locate(pos);
        return chunks_[chunk][offset];
    }
    Entry& operator[](size_t pos) {
        const auto [chunk, offset] = Locate(pos);
        return chunks_[chunk][offset];
    }

    // pos <= size(). Strong guarantee: on bad_alloc nothing changed.
    void Insert(size_t pos, const Entry& entry);

    // pos < size(). Returns the entry taken out.
    Entry Erase(size_t pos) noexcept;

    // The runs, for walks that visit every entry in order.
    size_t ChunkCount() const { return chunks_.size(); }
    const std::vector<Entry>& Chunk(size_t chunk) const { return chunks_[chunk]; }
    size_t ChunkStart(size_t chunk) const { return starts_[chunk]; }

    // For the invariant check: the runs add up and no run but a lone one is empty.
    bool Consistent() const;

  private:
    static constexpr size_t kMaxChunk = 256;
    static constexpr size_t kMinChunk = 64;

    std::pair<size_t, size_t> Locate(size_t pos) const {
        if (chunks_.size() == 1) {
            return {0, pos};
        }
        // The last run that starts at or before pos; a position one past the end lands at the
        // end of the last run.
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), pos);
        const size_t chunk = static_cast<size_t>(after - starts_.begin()) - 1;
        return {chunk, pos - starts_[chunk]};
    }

    void Shift(size_t firstChunk, int by) noexcept;
    void InsertRun(size_t index, std::vector<Entry> run, size_t start);
    void Split(size_t chunk);
    void MergeWithNeighbour(size_t chunk) noexcept;

    std::vector<std::vector<Entry>> chunks_;
    std::vector<uint32_t> starts_;
    size_t size_ = 0;
};

}  // namespace WindowServiceInternal
