// Builds menu trees for tests from a compact description of their entries, through the window and
// menu service only, and finds a popup in them by its positions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_system.h"

namespace TestSupport {

// One entry to build: a plain item with an identifier, or a popup entry with its entries.
struct Entry {
    std::string caption;
    int32_t id = 0;
    bool isPopup = false;
    std::vector<Entry> entries;
};

inline Entry Item(std::string caption, int32_t id) {
    return {std::move(caption), id, false, {}};
}
inline Entry Popup(std::string caption, std::vector<Entry> entries) {
    return {std::move(caption), -1, true, std::move(entries)};
}

// Appends the entries to hMenu, making a new popup for every popup entry.
inline void Fill(HMENU hMenu, const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        if (entry.isPopup) {
            const HMENU hPopup = CreatePopupMenu();
            Fill(hPopup, entry.entries);
            AppendMenuA(hMenu, MF_POPUP, PopupItemId(hPopup), entry.caption.c_str());
        } else {
            AppendMenuA(hMenu, MF_STRING, static_cast<UINT_PTR>(entry.id), entry.caption.c_str());
        }
    }
}

// A new menu bar holding the entries.
inline HMENU BuildBar(const std::vector<Entry>& entries) {
    const HMENU hBar = CreateMenu();
    Fill(hBar, entries);
    return hBar;
}

// The popup reached by following the positions from hMenu: {1, 0} is the popup at position 0
// of the popup at position 1, {} is hMenu itself.
inline HMENU SubMenuAt(HMENU hMenu, const std::vector<int>& path) {
    for (const int position : path) {
        hMenu = GetSubMenu(hMenu, position);
    }
    return hMenu;
}

}  // namespace TestSupport
