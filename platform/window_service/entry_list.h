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
#include <tuple>
#include <utility>
#include <vector>

#include "platform/window_service/window_service.h"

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

// Every insertion and removal of an entry comes through these two. Defined here and forced inline:
// as members of a class shared by several files the compiler no longer inlines them on its own,
// and the calls showed as a few nanoseconds in the service's insert and remove benchmarks.

[[gnu::always_inline]] inline void EntryList::Insert(size_t pos, const Entry& entry) {
    if (chunks_.empty()) {
        chunks_.reserve(1);
        starts_.reserve(1);
        chunks_.emplace_back();
        starts_.push_back(0);
    }
    auto [chunk, offset] = Locate(pos);
    if (chunks_[chunk].size() >= kMaxChunk) {
        if (offset == chunks_[chunk].size()) {
            // Only the last run is entered at its end (Locate puts a position where a run starts
            // in that run). Appending to it when full starts a new run, so that a menu built by
            // appending is made of full runs.
            InsertRun(chunk + 1, std::vector<Entry>{entry}, pos);
            ++size_;
            return;
        }
        Split(chunk);
        std::tie(chunk, offset) = Locate(pos);
    }
    std::vector<Entry>& run = chunks_[chunk];
    run.insert(run.begin() + static_cast<ptrdiff_t>(offset), entry);
    Shift(chunk + 1, +1);
    ++size_;
}

[[gnu::always_inline]] inline Entry EntryList::Erase(size_t pos) noexcept {
    const auto [chunk, offset] = Locate(pos);
    std::vector<Entry>& run = chunks_[chunk];
    const Entry entry = run[offset];
    run.erase(run.begin() + static_cast<ptrdiff_t>(offset));
    Shift(chunk + 1, -1);
    --size_;
    if (run.empty() && chunks_.size() > 1) {
        chunks_.erase(chunks_.begin() + static_cast<ptrdiff_t>(chunk));
        starts_.erase(starts_.begin() + static_cast<ptrdiff_t>(chunk));
    } else if (run.size() < kMinChunk) {
        MergeWithNeighbour(chunk);
    }
    return entry;
}

inline void EntryList::Shift(size_t firstChunk, int by) noexcept {
    for (size_t k = firstChunk; k < starts_.size(); ++k) {
        starts_[k] += static_cast<uint32_t>(by);
    }
}

}  // namespace WindowServiceInternal
