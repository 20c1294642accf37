// The window and menu service's functions (see window_service.h). The state they share, and
// how it is laid out, is in window_service_internal.h.
//
// Nothing walks the tree on the C++ stack: searches and destruction use explicit stacks, so the
// depth of popups is limited by memory only.
#include "platform/window_service/window_service.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8_cut.h"
#include "platform/window_service/window_service_internal.h"

namespace WindowServiceInternal {

State* g_state = nullptr;

namespace {

bool g_closed = false;

struct StateOwner {
    ~StateOwner() {
        delete g_state;
        g_state = nullptr;
        g_closed = true;
    }
} g_stateOwner;

}  // namespace

State* MakeState() {
    if (!g_state && !g_closed) {
        g_state = new State;
    }
    return g_state;
}

}  // namespace WindowServiceInternal

using namespace WindowServiceInternal;

namespace {

// ---- Observers -------------------------------------------------------------------------------

using ObserverCallback = void (WindowServiceObserver::*)(HWND);

// Keeps the promises of AddWindowServiceObserver: the count is taken before the first call, so
// an observer added meanwhile is left out, and a removed one is only nulled (see
// RemoveWindowServiceObserver), so the indexes stay put until the outermost notification ends.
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

// The menu that a menu-changing call may change: a live menu, and flags the service knows.
MenuData* MenuToChange(HMENU hMenu, UINT uFlags) {
    return (uFlags & ~kKnownMenuFlags) == 0 ? LookUpMenu(hMenu) : nullptr;
}

struct Found {
    uint32_t menu;
    MenuData* data;
    size_t position;
};

// The entry that id names by command (see GetMenuStringA in window_service.h): a depth-first
// walk, positions in increasing order and a popup's whole subtree before the next position. A
// plain item ends it at once; a popup entry of that value is only its menu's last resort, taken
// when that menu's walk ends with nothing else found, so the popup's own subtree and the later
// entries of the same menu come first.
std::optional<Found> FindCommand(State& state, uint32_t root, MenuData& rootData, UINT id) {
    std::vector<Cursor>& walk = state.walk;
    walk.clear();
    walk.push_back({root, &rootData, 0, 0, kNoEntry});
    while (!walk.empty()) {
        Cursor& at = walk.back();
        const EntryList& entries = at.data->entries;
        MenuData* popup = nullptr;
        uint32_t popupValue = 0;
        while (!popup && at.chunk < entries.ChunkCount()) {
            const std::vector<Entry>& run = entries.Chunk(at.chunk);
            while (at.offset < run.size()) {
                const Entry& entry = run[at.offset++];
                const size_t position = entries.ChunkStart(at.chunk) + at.offset - 1;
                if (entry.popup == 0) {
                    if (entry.id == id) {
                        return Found{at.menu, at.data, position};
                    }
                    continue;
                }
                if (entry.popup == id && at.fallback == kNoEntry) {
                    at.fallback = position;
                }
                if ((popup = state.menus.Find(entry.popup)) != nullptr) {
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
            walk.push_back({popupValue, popup, 0, 0, kNoEntry});  // `at` is not used after this
        } else if (at.fallback != kNoEntry) {
            return Found{at.menu, at.data, at.fallback};
        } else {
            walk.pop_back();
        }
    }
    return std::nullopt;
}

// The entry that uPosition names with these flags (see GetMenuStringA in window_service.h).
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

// The entry that uPosition names in the live menu hMenu; none for an invalid menu.
std::optional<Found> NamedEntry(HMENU hMenu, UINT uPosition, UINT uFlags) {
    MenuData* data = LookUpMenu(hMenu);
    if (!data) {
        return std::nullopt;
    }
    return FindTarget(*g_state, hMenu, *data, uPosition, uFlags);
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

// A new entry as uFlags and uIDNewItem describe it, for a place in menu, with its caption stored.
// A popup entry's popup must be free to hang there (AttachablePopup), unless it is keep: the
// popup that the entry being replaced opens already. nullopt, with nothing changed, when the
// popup may not hang there. The popup's parent link is set once the entry is in place.
struct NewEntry {
    Entry entry;
    MenuData* popup;  // the popup the entry opens; nullptr for a plain item
};

std::optional<NewEntry> BuildEntry(State& state, uint32_t menu, UINT uFlags, UINT_PTR uIDNewItem,
                                   const char* lpNewItem, uint32_t keep = 0) {
    NewEntry made{};
    if (uFlags & MF_POPUP) {
        made.popup = keep != 0 && uIDNewItem == keep ? state.menus.Find(keep)
                                                     : AttachablePopup(state, menu, uIDNewItem);
        if (!made.popup) {
            return std::nullopt;
        }
        made.entry.popup = static_cast<uint32_t>(uIDNewItem);
    } else {
        // Identifiers are 32-bit: a sign-extended negative identifier keeps its low 32 bits.
        made.entry.id = static_cast<UINT>(uIDNewItem);
    }
    made.entry.caption = state.captions.Add(lpNewItem);
    return made;
}

BOOL InsertEntry(State& state, uint32_t menu, MenuData& data, size_t position, UINT uFlags,
                 UINT_PTR uIDNewItem, const char* lpNewItem) {
    if (data.entries.size() >= static_cast<size_t>(INT_MAX)) {
        return FALSE;
    }
    const std::optional<NewEntry> made = BuildEntry(state, menu, uFlags, uIDNewItem, lpNewItem);
    if (!made) {
        return FALSE;
    }
    try {
        data.entries.Insert(std::min(position, data.entries.size()), made->entry);
    } catch (...) {
        state.captions.Release(made->entry.caption);
        throw;
    }
    if (made->popup) {
        made->popup->parent = menu;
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

// The whole family is collected and marked before any procedure or observer runs: they may
// re-enter the service, and the marks are what refuses them a new child or a second destruction.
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

// The observers hear of a lost menu bar only once everything is freed, so that what they read is
// the final state; a window being destroyed is not told.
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
    MenuData* data = MenuToChange(hMenu, uFlags);
    if (!data) {
        return FALSE;
    }
    return InsertEntry(*g_state, hMenu.value, *data, data->entries.size(), uFlags & MF_POPUP,
                       uIDNewItem, lpNewItem);
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem) {
    MenuData* data = MenuToChange(hMenu, uFlags);
    if (!data) {
        return FALSE;
    }
    // By command the entry goes before the one named, in the menu that holds it, and with
    // nothing named at the end of hMenu; a position past the end appends too.
    Found at{hMenu.value, data, uPosition};
    if (!(uFlags & MF_BYPOSITION)) {
        at = FindCommand(*g_state, hMenu.value, *data, uPosition)
                 .value_or(Found{hMenu.value, data, data->entries.size()});
    }
    return InsertEntry(*g_state, at.menu, *at.data, at.position, uFlags, uIDNewItem, lpNewItem);
}

BOOL ModifyMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem) {
    const std::optional<Found> found =
        (uFlags & ~kKnownMenuFlags) == 0 ? NamedEntry(hMenu, uPosition, uFlags) : std::nullopt;
    if (!found) {
        return FALSE;
    }
    State& state = *g_state;
    const Entry old = found->data->entries[found->position];
    const std::optional<NewEntry> made =
        BuildEntry(state, found->menu, uFlags, uIDNewItem, lpNewItem, old.popup);
    if (!made) {
        return FALSE;
    }
    state.captions.Release(old.caption);
    if (old.popup != 0 && old.popup != made->entry.popup) {
        if (MenuData* former = state.menus.Find(old.popup)) {
            former->parent = 0;
        }
    }
    found->data->entries[found->position] = made->entry;
    if (made->popup) {
        made->popup->parent = found->menu;
    }
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    const std::optional<Found> found = NamedEntry(hMenu, uPosition, uFlags);
    if (!found) {
        return FALSE;
    }
    RemoveEntry(*g_state, *found->data, found->position);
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
