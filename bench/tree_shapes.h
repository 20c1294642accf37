// The three shapes of menu tree the benchmarks build, directly with the window and menu service.
//
// - flat: one popup of one item on the menu bar per item (what "Add Item to Menu Bar" makes,
//   over and over);
// - chain: each popup holds one item and then the next popup, as deep as there are items;
// - balanced: popups of about cbrt(items) entries, three levels of popups above the items.
// Items carry identifiers from `firstId` up, in pre-order, captioned "Item_<id>"; popups are
// captioned "Submenu_<n>".
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_service/window_service.h"

namespace BenchTrees {

enum Shape : int { kFlat = 0, kChain = 1, kBalanced = 2 };
inline const char* const kShapeNames[] = {"flat", "chain", "balanced"};

// Appends the tree's popups to `bar`; returns the number of entries made (items and popup
// entries).
inline int AppendShape(HMENU bar, Shape shape, int items, int32_t firstId) {
    int entries = 0;
    auto addItem = [&](HMENU menu, int32_t id) {
        AppendMenuA(menu, MF_STRING, static_cast<UINT>(id), ("Item_" + std::to_string(id)).c_str());
        ++entries;
    };
    auto addPopup = [&](HMENU menu, HMENU popup, int number) {
        AppendMenuA(menu, MF_POPUP, PopupItemId(popup),
                    ("Submenu_" + std::to_string(number)).c_str());
        ++entries;
    };
    int32_t id = firstId;
    switch (shape) {
        case kFlat:
            for (int i = 0; i < items; ++i) {
                const HMENU popup = CreatePopupMenu();
                addItem(popup, id++);
                addPopup(bar, popup, i);
            }
            break;
        case kChain: {
            // From the bottom up, so each popup is attached to one that hangs nowhere yet.
            std::vector<HMENU> levels(static_cast<size_t>(items));
            for (HMENU& level : levels) {
                level = CreatePopupMenu();
            }
            for (int i = items - 1; i >= 0; --i) {
                addItem(levels[static_cast<size_t>(i)], firstId + i);
                if (i + 1 < items) {
                    addPopup(levels[static_cast<size_t>(i)], levels[static_cast<size_t>(i) + 1],
                             i + 1);
                }
            }
            addPopup(bar, levels[0], 0);
            break;
        }
        case kBalanced: {
            const int fanout = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(items))));
            const int32_t end = firstId + items;
            int number = 0;
            for (int a = 0; a < fanout && id < end; ++a) {
                const HMENU outer = CreatePopupMenu();
                for (int b = 0; b < fanout && id < end; ++b) {
                    const HMENU inner = CreatePopupMenu();
                    for (int c = 0; c < fanout && id < end; ++c) {
                        addItem(inner, id++);
                    }
                    addPopup(outer, inner, number++);
                }
                addPopup(bar, outer, number++);
            }
            break;
        }
    }
    return entries;
}

}  // namespace BenchTrees
