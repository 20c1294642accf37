// The window and menu service's state, shared by its functions (window_service.cpp) and its
// inspection (window_service_audit.cpp). Not part of the service's API.
//
// - Every popup keeps a link to the menu whose entry it hangs from. That keeps the tree a tree in
//   O(depth): a popup with a parent is not attached again, and a popup found among the ancestors
//   of the target menu would make a cycle.
// - Window procedures and observers may do anything, destroying windows and making new ones
//   included, so no pointer into the tables is kept across a call into them: handles are looked
//   up again afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window_service/caption_store.h"
#include "platform/window_service/entry_list.h"
#include "platform/window_service/handle_table.h"
#include "platform/window_service/window_service.h"

namespace WindowServiceInternal {

struct MenuData {
    bool isBar = false;   // made by CreateMenu: never hangs from an entry
    uint32_t parent = 0;  // a popup: the menu whose entry it hangs from; 0 when detached
    uint32_t window = 0;  // a menu bar: the window whose bar it is; 0 when none
    EntryList entries;
};

struct WindowData {
    LONG_PTR proc = 0;
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    uint32_t menuBar = 0;
    bool destroying = false;  // DestroyWindow has begun: no new children, no second destroy
};

// Where a depth-first walk stands in one menu.
struct Cursor {
    uint32_t menu;
    MenuData* data;
    size_t chunk;
    size_t offset;
    size_t fallback;  // a by-command search's popup entry of this menu that matched; kNoEntry
};

inline constexpr size_t kNoEntry = SIZE_MAX;

struct State {
    HandleTable<MenuData, kMenuTag> menus;
    HandleTable<WindowData, kWindowTag> windows;
    CaptionStore captions;
    std::vector<WindowServiceObserver*> observers;  // null: removed during a notification
    int notifying = 0;
    std::vector<Cursor> walk;  // reused by every search, which never calls out
};

// The state, made on first use and freed at exit; null before and after. Static objects of other
// files may still call in while the program ends, after it is gone: they then find every handle
// invalid and can make nothing new, instead of touching freed tables.
extern State* g_state;

// The state, made now if it was not yet; null once the program's static objects are going.
State* MakeState();

inline MenuData* LookUpMenu(HMENU hMenu) {
    return g_state ? g_state->menus.Find(hMenu.value) : nullptr;
}

inline WindowData* LookUpWindow(HWND hWnd) {
    return g_state ? g_state->windows.Find(hWnd.value) : nullptr;
}

}  // namespace WindowServiceInternal
