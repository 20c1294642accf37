// The live menu tree read through the window system as the reference model's entries
// (tests/reference_model.h), so that a test can compare it with the model: captions, item
// identifiers and popup handles.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_system.h"
#include "tests/reference_model.h"
#include "tests/support/captions.h"

namespace TestSupport {

struct LiveTree {
    std::vector<Reference::Entry> entries;
    // What makes the menus no tree: a popup entry that reads an identifier other than -1, a
    // popup met a second time (named by two entries, or hanging inside itself). A popup met
    // again is not read again, so a broken tree cannot loop.
    std::vector<std::string> problems;
};

namespace LiveTreeParts {

inline std::vector<Reference::Entry> ReadMenu(HMENU hMenu, std::set<uint32_t>& seen,
                                              std::vector<std::string>& problems) {
    std::vector<Reference::Entry> entries;
    const int count = GetMenuItemCount(hMenu);
    for (int position = 0; position < count; ++position) {
        Reference::Entry entry;
        entry.caption = CaptionAt(hMenu, position);
        const auto id = static_cast<int32_t>(GetMenuItemID(hMenu, position));
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            entry.popup = true;
            entry.handle = static_cast<uint32_t>(HandleNumber(hPopup));
            if (id != -1) {
                problems.push_back("a popup entry reads identifier " + std::to_string(id));
            }
            if (!seen.insert(entry.handle).second) {
                problems.push_back("popup " + std::to_string(entry.handle) +
                                   " hangs from two entries or inside itself");
            } else {
                entry.entries = ReadMenu(hPopup, seen, problems);
            }
        } else {
            entry.id = id;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace LiveTreeParts

// The menu and everything below it.
inline LiveTree ReadLiveTree(HMENU hMenu) {
    LiveTree tree;
    std::set<uint32_t> seen;
    tree.entries = LiveTreeParts::ReadMenu(hMenu, seen, tree.problems);
    return tree;
}

}  // namespace TestSupport
