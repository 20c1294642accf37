// Test helpers for the menu engine's tests: build menu trees from a compact description, render
// a live tree as one line of text, and print it as the debug trace does. All of them read and
// write menus through the window and menu service only, never through the engine's searches.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "menu/menu.h"
#include "platform/window_system.h"

namespace MenuText {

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
// of the popup at position 1.
inline HMENU SubMenuAt(HMENU hMenu, std::initializer_list<int> path) {
    for (const int position : path) {
        hMenu = GetSubMenu(hMenu, position);
    }
    return hMenu;
}

inline std::string CaptionAt(HMENU hMenu, int position) {
    const int length =
        GetMenuStringA(hMenu, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION);
    std::string caption(static_cast<size_t>(length) + 1, '\0');
    const int written = GetMenuStringA(hMenu, static_cast<UINT>(position), caption.data(),
                                       length + 1, MF_BYPOSITION);
    caption.resize(static_cast<size_t>(written));
    return caption;
}

// The live tree as text: entries joined by ", ", a plain item as caption#id, a popup entry as
// caption{entries}. An empty menu is "".
inline std::string Render(HMENU hMenu) {
    std::string text;
    const int count = GetMenuItemCount(hMenu);
    for (int position = 0; position < count; ++position) {
        if (position > 0) {
            text += ", ";
        }
        text += CaptionAt(hMenu, position);
        const HMENU hPopup = GetSubMenu(hMenu, position);
        if (hPopup) {
            text += "{" + Render(hPopup) + "}";
        } else {
            text += "#" + std::to_string(GetMenuItemID(hMenu, position));
        }
    }
    return text;
}

// The live tree as the debug trace's rows, for failure messages: what a person would see.
inline std::string Trace(HMENU hMenu) {
    std::string text;
    const int count = GetMenuItemCount(hMenu);
    for (int position = 0; position < count; ++position) {
        text += Menu::FormatTraceRow(CaptionAt(hMenu, position), hMenu,
                                     GetMenuItemID(hMenu, position), position) +
                "\n";
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            text += Trace(hPopup);
        }
    }
    return text;
}

}  // namespace MenuText
