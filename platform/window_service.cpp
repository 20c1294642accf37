// The window and menu service: windows and menus as plain data behind two handle tables.
//
// Layout of the data:
// - Each kind has its own table, a vector of slots indexed by the handle value. Menus take the
//   even values from 0x10000 upward and windows the odd ones, so a value of one kind never
//   names an object of the other even when a caller mixes the two up. A destroyed object's slot
//   stays as an empty tombstone, so its value is never issued again. Values stay below
//   0x80000000 and read as positive 32-bit signed numbers, as the debug trace prints them.
// - A menu's entries live in an EntryList (entry_list.h). Captions live apart in one caption
//   store.
// - Every popup keeps a link to the menu whose entry it hangs from. That keeps the tree a tree
//   in O(depth): a popup with a parent is not attached again, and a popup found among the
//   ancestors of the target menu would make a cycle.
// - Nothing walks the tree on the C++ stack: searches and destruction use explicit stacks, so
//   the depth of popups is limited by memory only.
// - Window procedures and observers may do anything, destroying windows and making new ones
//   included, so no pointer into the tables is kept across a call into them: handles are looked
//   up again afterwards.
#include "platform/window_service.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/entry_list.h"
#include "platform/window_service_audit.h"

namespace {

// ---- Handle tables ---------------------------------------------------------------------------

constexpr uint32_t kFirstHandle = 0x10000;
constexpr uint32_t kLastHandle = 0x7FFFFFFF;
constexpr uint32_t kMenuTag = 0;
constexpr uint32_t kWindowTag = 1;

template <class T, uint32_t Tag>
class HandleTable {
  public:
    T* Find(uint32_t value) const {
        if (value < kFirstHandle || (value & 1) != Tag) {
            return nullptr;
        }
        const size_t index = (value - kFirstHandle) >> 1;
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

    // Frees the object; its slot stays behind empty, so the value is never valid again.
    void Remove(uint32_t value) {
        std::unique_ptr<T> dead = std::move(slots_[(value - kFirstHandle) >> 1]);
        --live_;
    }

    size_t Live() const { return live_; }
    size_t SlotCount() const { return slots_.size(); }
    static uint32_t ValueAt(size_t index) {
        return static_cast<uint32_t>(kFirstHandle + index * 2 + Tag);
    }
    static size_t IndexOf(uint32_t value) { return (value - kFirstHandle) >> 1; }
    T* At(size_t index) const { return slots_[index].get(); }

  private:
    std::vector<std::unique_ptr<T>> slots_;
    size_t live_ = 0;
};

// ---- Captions --------------------------------------------------------------------------------

// Every caption of every menu, by index, so that entries stay small and trivially copyable.
class CaptionStore {
  public:
    // A null text is the empty caption. Strong guarantee: on bad_alloc nothing changed.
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

    void Release(uint32_t index) noexcept {
        std::string().swap(texts_[index]);
        free_.push_back(index);
    }

    const std::string& Text(uint32_t index) const { return texts_[index]; }
    size_t Size() const { return texts_.size(); }

  private:
    std::vector<std::string> texts_;
    std::vector<uint32_t> free_;
};

// ---- Menus -----------------------------------------------------------------------------------

using WindowServiceInternal::Entry;
using WindowServiceInternal::EntryList;

struct MenuData {
    bool isBar = false;   // made by CreateMenu: never hangs from an entry
    uint32_t parent = 0;  // a popup: the menu whose entry it hangs from; 0 when detached
    uint32_t window = 0;  // a menu bar: the window whose bar it is; 0 when none
    EntryList entries;
};

// ---- Windows ---------------------------------------------------------------------------------

struct WindowData {
    LONG_PTR proc = 0;
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    uint32_t menuBar = 0;
    bool destroying = false;  // DestroyWindow has begun: no new children, no second destroy
};

// ---- The service's state ---------------------------------------------------------------------

// Where a depth-first walk stands in one menu.
struct Cursor {
    uint32_t menu;
    MenuData* data;
    size_t chunk;
    size_t offset;
};

struct State {
    HandleTable<MenuData, kMenuTag> menus;
    HandleTable<WindowData, kWindowTag> windows;
    CaptionStore captions;
    std::vector<WindowServiceObserver*> observers;  // null: removed during a notification
    int notifying = 0;
    std::vector<Cursor> walk;  // reused by every search, which never calls out
};

// Made on first use and freed at exit. Static objects of other files may still call in while
// the program ends, after this one is gone: they then find every handle invalid and can make
// nothing new, instead of touching freed tables.
State* g_state = nullptr;
bool g_closed = false;

struct StateOwner {
    ~StateOwner() {
        delete g_state;
        g_state = nullptr;
        g_closed = true;
    }
} g_stateOwner;

State* MakeState() {
    if (!g_state && !g_closed) {
        g_state = new State;
    }
    return g_state;
}

MenuData* LookUpMenu(HMENU hMenu) {
    return g_state ? g_state->menus.Find(hMenu.value) : nullptr;
}

WindowData* LookUpWindow(HWND hWnd) {
    return g_state ? g_state->windows.Find(hWnd.value) : nullptr;
}

// ---- Observers -------------------------------------------------------------------------------

using ObserverCallback = void (WindowServiceObserver::*)(HWND);

// Observers added during the notification are not called for it; one removed is not called
// after its removal. Indexes stay put until the outermost notification ends.
void Notify(State& state, ObserverCallback callback, HWND hWnd) {
    struct Depth {
        State& state;
        explicit Depth(State& s) : state(s) { ++state.notifying; }
        ~Depth() {
            if (--state.notifying == 0) {
                std::erase(state.observers, nullptr);
            }
        }
    } depth(state);
    const size_t count = state.observers.size();
    for (size_t i = 0; i < count; ++i) {
        if (WindowServiceObserver* observer = state.observers[i]) {
            (observer->*callback)(hWnd);
        }
    }
}

// ---- Menu helpers ----------------------------------------------------------------------------

constexpr UINT kKnownMenuFlags = MF_POPUP | MF_BYPOSITION;

struct Found {
    uint32_t menu;
    MenuData* data;
    size_t position;
};

// The first plain item with identifier id in the menu or any popup below it, depth-first in
// pre-order: positions in increasing order, a popup's whole subtree before the next position.
std::optional<Found> FindCommand(State& state, uint32_t root, MenuData& rootData, UINT id) {
    std::vector<Cursor>& walk = state.walk;
    walk.clear();
    walk.push_back({root, &rootData, 0, 0});
    while (!walk.empty()) {
        Cursor& at = walk.back();
        const EntryList& entries = at.data->entries;
        MenuData* popup = nullptr;
        uint32_t popupValue = 0;
        while (!popup && at.chunk < entries.ChunkCount()) {
            const std::vector<Entry>& run = entries.Chunk(at.chunk);
            while (at.offset < run.size()) {
                const Entry& entry = run[at.offset++];
                if (entry.popup == 0) {
                    if (entry.id == id) {
                        return Found{at.menu, at.data,
                                     entries.ChunkStart(at.chunk) + at.offset - 1};
                    }
                } else if ((popup = state.menus.Find(entry.popup)) != nullptr) {
                    popupValue = entry.popup;
                    break;
                }
            }
            if (!popup) {
                ++at.chunk;
                at.offset = 0;
            }
        }
        if (popup) {
            walk.push_back({popupValue, popup, 0, 0});  // `at` is not used after this
        } else {
            walk.pop_back();
        }
    }
    return std::nullopt;
}

// The entry that uPosition names: a position in hMenu (MF_BYPOSITION), or the first plain item
// with that identifier in hMenu and the popups below it.
std::optional<Found> FindTarget(State& state, HMENU hMenu, MenuData& data, UINT uPosition,
                                UINT uFlags) {
    if (uFlags & MF_BYPOSITION) {
        if (uPosition >= data.entries.size()) {
            return std::nullopt;
        }
        return Found{hMenu.value, &data, uPosition};
    }
    return FindCommand(state, hMenu.value, data, uPosition);
}

// The popup that value names, if it may hang from an entry of menu: a live popup (not a menu
// bar) that hangs from no entry yet, and is neither menu itself nor above it (that would close
// a cycle). O(depth) through the parent links.
MenuData* AttachablePopup(State& state, uint32_t menu, UINT_PTR value) {
    if (value > UINT32_MAX) {
        return nullptr;
    }
    const auto popupValue = static_cast<uint32_t>(value);
    MenuData* popup = state.menus.Find(popupValue);
    if (!popup || popup->isBar || popup->parent != 0) {
        return nullptr;
    }
    for (uint32_t above = menu; above != 0;) {
        if (above == popupValue) {
            return nullptr;
        }
        const MenuData* data = state.menus.Find(above);
        above = data ? data->parent : 0;
    }
    return popup;
}

BOOL InsertEntry(State& state, uint32_t menu, MenuData& data, size_t position, UINT uFlags,
                 UINT_PTR uIDNewItem, const char* lpNewItem) {
    if (data.entries.size() >= static_cast<size_t>(INT_MAX)) {
        return FALSE;
    }
    Entry entry{};
    MenuData* popup = nullptr;
    if (uFlags & MF_POPUP) {
        popup = AttachablePopup(state, menu, uIDNewItem);
        if (!popup) {
            return FALSE;
        }
        entry.popup = static_cast<uint32_t>(uIDNewItem);
    } else {
        // Identifiers are 32-bit: a sign-extended negative identifier keeps its low 32 bits.
        entry.id = static_cast<UINT>(uIDNewItem);
    }
    entry.caption = state.captions.Add(lpNewItem);
    try {
        data.entries.Insert(std::min(position, data.entries.size()), entry);
    } catch (...) {
        state.captions.Release(entry.caption);
        throw;
    }
    if (popup) {
        popup->parent = menu;
    }
    return TRUE;
}

// Takes the entry out; a popup that hung from it is detached and lives on.
void RemoveEntry(State& state, MenuData& data, size_t position) {
    const Entry entry = data.entries.Erase(position);
    state.captions.Release(entry.caption);
    if (entry.popup != 0) {
        if (MenuData* popup = state.menus.Find(entry.popup)) {
            popup->parent = 0;
        }
    }
}

// Frees the menu and every popup below it. The root must already be detached from its parent
// and from its window. The whole subtree is collected before anything is freed, so a failed
// allocation leaves it intact.
void DestroyMenuTree(State& state, uint32_t root) {
    std::vector<uint32_t> doomed{root};
    for (size_t next = 0; next < doomed.size(); ++next) {
        const MenuData* data = state.menus.Find(doomed[next]);
        for (size_t c = 0; c < data->entries.ChunkCount(); ++c) {
            for (const Entry& entry : data->entries.Chunk(c)) {
                if (entry.popup != 0 && state.menus.Find(entry.popup)) {
                    doomed.push_back(entry.popup);
                }
            }
        }
    }
    for (const uint32_t menu : doomed) {
        const MenuData* data = state.menus.Find(menu);
        for (size_t c = 0; c < data->entries.ChunkCount(); ++c) {
            for (const Entry& entry : data->entries.Chunk(c)) {
                state.captions.Release(entry.caption);
            }
        }
        state.menus.Remove(menu);
    }
}

// ---- Window helpers --------------------------------------------------------------------------

// Frees one window whose destruction has been announced, then its menu bar with the popups on
// it. Children still alive here are being destroyed by a DestroyWindow further up the stack;
// they are orphaned and that call frees them.
void FreeWindow(State& state, uint32_t window) {
    WindowData* data = state.windows.Find(window);
    if (!data) {
        return;
    }
    const uint32_t bar = data->menuBar;
    if (WindowData* parent = state.windows.Find(data->parent)) {
        std::erase(parent->children, window);
    }
    for (const uint32_t child : data->children) {
        if (WindowData* childData = state.windows.Find(child)) {
            childData->parent = 0;
        }
    }
    state.windows.Remove(window);
    if (MenuData* barData = state.menus.Find(bar)) {
        barData->window = 0;
        DestroyMenuTree(state, bar);  // last: should it fail, only an unowned bar is left
    }
}

}  // namespace

// ---- Window procedures -----------------------------------------------------------------------

LONG_PTR SetWindowLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    WindowData* data = LookUpWindow(hWnd);
    if (!data || nIndex != GWL_WNDPROC || dwNewLong == 0) {
        return 0;
    }
    return std::exchange(data->proc, dwNewLong);
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const WindowData* data = LookUpWindow(hWnd);
    if (!data) {
        return 0;
    }
    // The procedure is copied out: the window may be gone by the time it returns.
    const auto proc = reinterpret_cast<WNDPROC>(data->proc);
    return proc(hWnd, uMsg, wParam, lParam);
}

// ---- Windows ---------------------------------------------------------------------------------

HWND CreateWindowA(WNDPROC lpfnWndProc, HWND hWndParent) {
    State* state = MakeState();
    if (!lpfnWndProc || !state) {
        return {};
    }
    WindowData* parent = nullptr;
    if (hWndParent) {
        parent = state->windows.Find(hWndParent.value);
        if (!parent || parent->destroying) {
            return {};
        }
        parent->children.reserve(parent->children.size() + 1);
    }
    auto data = std::make_unique<WindowData>();
    data->proc = reinterpret_cast<LONG_PTR>(lpfnWndProc);
    data->parent = hWndParent.value;
    const uint32_t value = state->windows.Add(std::move(data));
    if (value != 0 && parent) {
        parent->children.push_back(value);  // room reserved above
    }
    return HWND{value};
}

// The window and all its descendants are marked first, so that none of them takes a new child
// or starts a second destruction while the procedures run. Observers and WM_DESTROY reach the
// parent before its children; the freeing then goes children first. An exception from an
// observer or a procedure does not stop the destruction: the first one is thrown on once
// everything is freed.
BOOL DestroyWindow(HWND hWnd) {
    State* state = g_state;
    WindowData* data = LookUpWindow(hWnd);
    if (!data || data->destroying) {
        return FALSE;
    }
    std::vector<uint32_t> doomed{hWnd.value};
    for (size_t next = 0; next < doomed.size(); ++next) {
        for (const uint32_t child : LookUpWindow(HWND{doomed[next]})->children) {
            const WindowData* childData = state->windows.Find(child);
            if (childData && !childData->destroying) {
                doomed.push_back(child);
            }
        }
    }
    for (const uint32_t window : doomed) {
        state->windows.Find(window)->destroying = true;
    }

    std::exception_ptr firstError;
    for (const uint32_t window : doomed) {
        try {
            Notify(*state, &WindowServiceObserver::WindowDestroyed, HWND{window});
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
        try {
            SendMessageA(HWND{window}, WM_DESTROY, 0, 0);
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    // Freed in the reverse order: every child before its parent.
    std::reverse(doomed.begin(), doomed.end());
    for (const uint32_t window : doomed) {
        try {
            FreeWindow(*state, window);
        } catch (...) {
            // Only a failed allocation gets here.
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return LookUpWindow(hWnd) ? TRUE : FALSE;
}

// ---- Menus -----------------------------------------------------------------------------------

HMENU GetMenu(HWND hWnd) {
    const WindowData* data = LookUpWindow(hWnd);
    return data ? HMENU{data->menuBar} : HMENU{};
}

// Accepts a live menu bar that is no other window's bar, or 0. The bar replaced is kept, no
// longer owned by any window.
BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    WindowData* data = LookUpWindow(hWnd);
    if (!data) {
        return FALSE;
    }
    MenuData* bar = nullptr;
    if (hMenu) {
        bar = LookUpMenu(hMenu);
        if (!bar || !bar->isBar || (bar->window != 0 && bar->window != hWnd.value)) {
            return FALSE;
        }
    }
    if (data->menuBar != 0 && data->menuBar != hMenu.value) {
        if (MenuData* old = LookUpMenu(HMENU{data->menuBar})) {
            old->window = 0;
        }
    }
    data->menuBar = hMenu.value;
    if (bar) {
        bar->window = hWnd.value;
    }
    Notify(*g_state, &WindowServiceObserver::MenuBarSet, hWnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!LookUpWindow(hWnd)) {
        return FALSE;
    }
    Notify(*g_state, &WindowServiceObserver::MenuBarDrawn, hWnd);
    return TRUE;
}

HMENU CreateMenu() {
    State* state = MakeState();
    if (!state) {
        return {};
    }
    auto data = std::make_unique<MenuData>();
    data->isBar = true;
    return HMENU{state->menus.Add(std::move(data))};
}

HMENU CreatePopupMenu() {
    State* state = MakeState();
    return state ? HMENU{state->menus.Add(std::make_unique<MenuData>())} : HMENU{};
}

// Ownership: the menu and every popup attached below it are freed. A popup's entry leaves the
// menu it hung from; a window whose bar this was has none afterwards and its observers hear of
// it (MenuBarSet). Popups detached earlier are not touched.
BOOL DestroyMenu(HMENU hMenu) {
    State* state = g_state;
    MenuData* data = LookUpMenu(hMenu);
    if (!data) {
        return FALSE;
    }
    if (data->parent != 0) {
        MenuData* parent = state->menus.Find(data->parent);
        for (size_t position = 0; parent && position < parent->entries.size(); ++position) {
            if (parent->entries[position].popup == hMenu.value) {
                RemoveEntry(*state, *parent, position);
                break;
            }
        }
        data->parent = 0;
    }
    uint32_t windowToTell = 0;
    if (data->window != 0) {
        if (WindowData* window = state->windows.Find(data->window)) {
            window->menuBar = 0;
            if (!window->destroying) {
                windowToTell = data->window;
            }
        }
        data->window = 0;
    }
    DestroyMenuTree(*state, hMenu.value);
    if (windowToTell != 0) {
        Notify(*state, &WindowServiceObserver::MenuBarSet, HWND{windowToTell});
    }
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    return LookUpMenu(hMenu) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU hMenu) {
    const MenuData* data = LookUpMenu(hMenu);
    return data ? static_cast<int>(data->entries.size()) : -1;
}

int GetMenuItemID(HMENU hMenu, int nPos) {
    const MenuData* data = LookUpMenu(hMenu);
    if (!data || nPos < 0 || static_cast<size_t>(nPos) >= data->entries.size()) {
        return -1;
    }
    const Entry& entry = data->entries[static_cast<size_t>(nPos)];
    return entry.popup != 0 ? -1 : static_cast<int>(entry.id);
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    const MenuData* data = LookUpMenu(hMenu);
    if (!data || nPos < 0 || static_cast<size_t>(nPos) >= data->entries.size()) {
        return {};
    }
    return HMENU{data->entries[static_cast<size_t>(nPos)].popup};
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[at]; 0 when none does (a
// continuation byte, a byte that never appears in UTF-8, an overlong form, a surrogate, a code
// point above U+10FFFF, or a sequence cut short).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) -> unsigned {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u;
    };
    const auto follows = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byte(i);
        return b >= low && b <= high;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return follows(at + 1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    }
    return 0;
}

// How many leading bytes of the caption fit into limit bytes without cutting a character in
// two. A byte that is not part of a well-formed sequence counts as a character of its own, so
// such bytes come back as they are and a cut may fall right after any of them. A lead byte is
// never a continuation byte, so a well-formed sequence that starts within the last three bytes
// before the cut and reaches past it is the only way to split a character.
size_t Utf8CutLength(const std::string& caption, size_t limit) {
    if (caption.size() <= limit) {
        return caption.size();
    }
    for (size_t back = 1; back <= 3 && back <= limit; ++back) {
        if (Utf8SequenceLength(caption, limit - back) > back) {
            return limit - back;
        }
    }
    return limit;
}

}  // namespace

int GetMenuStringA(HMENU hMenu, UINT uIDItem, char* lpString, int cchMax, UINT uFlag) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data) {
        return 0;
    }
    State& state = *g_state;
    const std::optional<Found> found =
        FindTarget(state, hMenu, *data, uIDItem, uFlag & MF_BYPOSITION);
    if (!found) {
        return 0;
    }
    const std::string& caption = state.captions.Text(found->data->entries[found->position].caption);
    if (!lpString || cchMax < 1) {
        return static_cast<int>(std::min(caption.size(), static_cast<size_t>(INT_MAX)));
    }
    const size_t length = Utf8CutLength(caption, static_cast<size_t>(cchMax) - 1);
    std::memcpy(lpString, caption.data(), length);
    lpString[length] = '\0';
    return static_cast<int>(length);
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const char* lpNewItem) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data || (uFlags & ~kKnownMenuFlags) != 0) {
        return FALSE;
    }
    return InsertEntry(*g_state, hMenu.value, *data, data->entries.size(), uFlags & MF_POPUP,
                       uIDNewItem, lpNewItem);
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data || (uFlags & ~kKnownMenuFlags) != 0) {
        return FALSE;
    }
    State& state = *g_state;
    if (uFlags & MF_BYPOSITION) {
        // Any position at or past the end, (UINT)-1 included, appends.
        return InsertEntry(state, hMenu.value, *data, uPosition, uFlags, uIDNewItem, lpNewItem);
    }
    const std::optional<Found> found = FindCommand(state, hMenu.value, *data, uPosition);
    if (!found) {
        return FALSE;
    }
    return InsertEntry(state, found->menu, *found->data, found->position, uFlags, uIDNewItem,
                       lpNewItem);
}

// The entry is replaced in place and keeps its position. A popup it opened is detached, unless
// the new entry opens the same popup. Fails, changing nothing, where InsertMenuA would fail or
// when no entry is named (a position past the end does not append).
BOOL ModifyMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data || (uFlags & ~kKnownMenuFlags) != 0) {
        return FALSE;
    }
    State& state = *g_state;
    const std::optional<Found> found = FindTarget(state, hMenu, *data, uPosition, uFlags);
    if (!found) {
        return FALSE;
    }
    const Entry old = found->data->entries[found->position];
    Entry entry{};
    MenuData* popup = nullptr;
    if (uFlags & MF_POPUP) {
        if (old.popup != 0 && uIDNewItem == old.popup) {
            popup = state.menus.Find(old.popup);
        } else {
            popup = AttachablePopup(state, found->menu, uIDNewItem);
        }
        if (!popup) {
            return FALSE;
        }
        entry.popup = static_cast<uint32_t>(uIDNewItem);
    } else {
        entry.id = static_cast<UINT>(uIDNewItem);
    }
    entry.caption = state.captions.Add(lpNewItem);
    state.captions.Release(old.caption);
    if (old.popup != 0 && old.popup != entry.popup) {
        if (MenuData* former = state.menus.Find(old.popup)) {
            former->parent = 0;
        }
    }
    found->data->entries[found->position] = entry;
    if (popup) {
        popup->parent = found->menu;
    }
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data) {
        return FALSE;
    }
    State& state = *g_state;
    const std::optional<Found> found = FindTarget(state, hMenu, *data, uPosition, uFlags);
    if (!found) {
        return FALSE;
    }
    RemoveEntry(state, *found->data, found->position);
    return TRUE;
}

// ---- Observers -------------------------------------------------------------------------------

void AddWindowServiceObserver(WindowServiceObserver* observer) {
    State* state = MakeState();
    if (!observer || !state) {
        return;
    }
    if (std::find(state->observers.begin(), state->observers.end(), observer) ==
        state->observers.end()) {
        state->observers.push_back(observer);
    }
}

void RemoveWindowServiceObserver(WindowServiceObserver* observer) {
    State* state = g_state;
    if (!observer || !state) {
        return;
    }
    const auto at = std::find(state->observers.begin(), state->observers.end(), observer);
    if (at == state->observers.end()) {
        return;
    }
    if (state->notifying > 0) {
        *at = nullptr;  // compacted when the outermost notification ends
    } else {
        state->observers.erase(at);
    }
}

// ---- Inspection ------------------------------------------------------------------------------

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

bool CheckWindowServiceInvariants(std::string* problem) {
    const State* state = g_state;
    if (!state) {
        return true;
    }
    const auto fail = [problem](const std::string& what) {
        if (problem) {
            *problem = what;
        }
        return false;
    };
    const auto& menus = state->menus;
    const auto& windows = state->windows;

    // holder[i]: the menu whose entry the popup in slot i hangs from, as the entries say.
    std::vector<uint32_t> holder(menus.SlotCount(), 0);
    size_t liveMenus = 0;
    for (size_t i = 0; i < menus.SlotCount(); ++i) {
        const MenuData* data = menus.At(i);
        if (!data) {
            continue;
        }
        ++liveMenus;
        const uint32_t menu = menus.ValueAt(i);
        if (!data->entries.Consistent()) {
            return fail("the entry runs of menu " + Hex(menu) + " do not add up");
        }
        if (data->isBar && data->parent != 0) {
            return fail("menu bar " + Hex(menu) + " hangs from an entry");
        }
        if (!data->isBar && data->window != 0) {
            return fail("popup " + Hex(menu) + " is the menu bar of a window");
        }
        for (size_t position = 0; position < data->entries.size(); ++position) {
            const Entry& entry = data->entries[position];
            const std::string where = "entry " + std::to_string(position) + " of " + Hex(menu);
            if (entry.caption >= state->captions.Size()) {
                return fail(where + " has no caption");
            }
            if (entry.popup == 0) {
                continue;
            }
            const MenuData* popup = menus.Find(entry.popup);
            if (!popup) {
                return fail(where + " names the dead menu " + Hex(entry.popup));
            }
            if (popup->isBar) {
                return fail(where + " opens the menu bar " + Hex(entry.popup));
            }
            uint32_t& hangsFrom = holder[menus.IndexOf(entry.popup)];
            if (hangsFrom != 0) {
                return fail("popup " + Hex(entry.popup) + " hangs from two entries");
            }
            hangsFrom = menu;
            if (popup->parent != menu) {
                return fail("popup " + Hex(entry.popup) + " hangs from " + where +
                            " but its parent link says " + Hex(popup->parent));
            }
        }
    }
    if (liveMenus != menus.Live()) {
        return fail("the live menu count is wrong");
    }
    for (size_t i = 0; i < menus.SlotCount(); ++i) {
        const MenuData* data = menus.At(i);
        if (data && data->parent != 0 && holder[i] != data->parent) {
            return fail("popup " + Hex(menus.ValueAt(i)) + " links to parent " + Hex(data->parent) +
                        ", which has no entry for it");
        }
    }
    // With one holder per popup, a popup in a cycle cannot be reached from a menu that hangs
    // from nothing.
    std::vector<uint32_t> reach;
    for (size_t i = 0; i < menus.SlotCount(); ++i) {
        if (menus.At(i) && holder[i] == 0) {
            reach.push_back(menus.ValueAt(i));
        }
    }
    for (size_t next = 0; next < reach.size(); ++next) {
        const MenuData* data = menus.Find(reach[next]);
        for (size_t c = 0; c < data->entries.ChunkCount(); ++c) {
            for (const Entry& entry : data->entries.Chunk(c)) {
                if (entry.popup != 0) {
                    reach.push_back(entry.popup);
                }
            }
        }
    }
    if (reach.size() != liveMenus) {
        return fail("a popup hangs inside itself");
    }

    size_t liveWindows = 0;
    for (size_t i = 0; i < windows.SlotCount(); ++i) {
        const WindowData* data = windows.At(i);
        if (!data) {
            continue;
        }
        ++liveWindows;
        const uint32_t window = windows.ValueAt(i);
        if (data->proc == 0) {
            return fail("window " + Hex(window) + " has no procedure");
        }
        if (data->menuBar != 0) {
            const MenuData* bar = menus.Find(data->menuBar);
            if (!bar || !bar->isBar || bar->window != window) {
                return fail("the menu bar " + Hex(data->menuBar) + " of window " + Hex(window) +
                            " is not a live menu bar owned by it");
            }
        }
        if (data->parent != 0) {
            const WindowData* parent = windows.Find(data->parent);
            if (!parent || std::find(parent->children.begin(), parent->children.end(), window) ==
                               parent->children.end()) {
                return fail("window " + Hex(window) + " is missing from its parent's children");
            }
        }
        for (const uint32_t child : data->children) {
            const WindowData* childData = windows.Find(child);
            if (!childData || childData->parent != window) {
                return fail("child " + Hex(child) + " of window " + Hex(window) +
                            " is dead or names another parent");
            }
        }
    }
    if (liveWindows != windows.Live()) {
        return fail("the live window count is wrong");
    }
    for (size_t i = 0; i < menus.SlotCount(); ++i) {
        const MenuData* data = menus.At(i);
        if (data && data->window != 0) {
            const WindowData* window = windows.Find(data->window);
            if (!window || window->menuBar != menus.ValueAt(i)) {
                return fail("menu bar " + Hex(menus.ValueAt(i)) + " names window " +
                            Hex(data->window) + ", whose bar it is not");
            }
        }
    }
    return true;
}

size_t LiveMenuCount() {
    return g_state ? g_state->menus.Live() : 0;
}

size_t LiveWindowCount() {
    return g_state ? g_state->windows.Live() : 0;
}

bool ResetWindowServiceForTesting() {
    State* state = g_state;
    if (!state) {
        return true;
    }
    if (state->menus.Live() != 0 || state->windows.Live() != 0 || state->notifying != 0) {
        return false;
    }
    auto fresh = std::make_unique<State>();
    fresh->observers = std::move(state->observers);
    delete state;
    g_state = fresh.release();
    return true;
}

HMENU GetParentMenuOf(HMENU popup) {
    const MenuData* data = LookUpMenu(popup);
    return data ? HMENU{data->parent} : HMENU{};
}
