// How the runs of a menu's entries split and merge (see entry_list.h).
#include "platform/window_service/entry_list.h"

#include <new>

namespace WindowServiceInternal {

bool EntryList::Consistent() const {
    if (chunks_.size() != starts_.size()) {
        return false;
    }
    size_t position = 0;
    for (size_t k = 0; k < chunks_.size(); ++k) {
        if (starts_[k] != position || (chunks_[k].empty() && chunks_.size() > 1) ||
            chunks_[k].size() > kMaxChunk) {
            return false;
        }
        position += chunks_[k].size();
    }
    return position == size_;
}

// Puts a run in at index, starting at position start. Strong guarantee.
void EntryList::InsertRun(size_t index, std::vector<Entry> run, size_t start) {
    chunks_.reserve(chunks_.size() + 1);
    starts_.reserve(starts_.size() + 1);
    chunks_.insert(chunks_.begin() + static_cast<ptrdiff_t>(index), std::move(run));
    starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(index), static_cast<uint32_t>(start));
}

// Halves a full run. Everything that can fail happens before the first change.
void EntryList::Split(size_t chunk) {
    std::vector<Entry>& run = chunks_[chunk];
    const size_t half = run.size() / 2;
    std::vector<Entry> tail(run.begin() + static_cast<ptrdiff_t>(half), run.end());
    const size_t start = starts_[chunk] + half;
    InsertRun(chunk + 1, std::move(tail), start);
    chunks_[chunk].resize(half);
}

// Keeps the runs from thinning out after many removals. Only an optimisation: when memory runs
// short the runs stay as they are.
void EntryList::MergeWithNeighbour(size_t chunk) noexcept {
    size_t first = 0;
    if (chunk + 1 < chunks_.size() &&
        chunks_[chunk].size() + chunks_[chunk + 1].size() <= kMaxChunk) {
        first = chunk;
    } else if (chunk > 0 && chunks_[chunk - 1].size() + chunks_[chunk].size() <= kMaxChunk) {
        first = chunk - 1;
    } else {
        return;
    }
    std::vector<Entry>& into = chunks_[first];
    const std::vector<Entry>& from = chunks_[first + 1];
    try {
        into.reserve(into.size() + from.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    into.insert(into.end(), from.begin(), from.end());
    chunks_.erase(chunks_.begin() + static_cast<ptrdiff_t>(first) + 1);
    starts_.erase(starts_.begin() + static_cast<ptrdiff_t>(first) + 1);
}

}  // namespace WindowServiceInternal
