// The look inside the window and menu service for tests and the fuzzer (see
// window_service_audit.h). The invariant check is one function per invariant; each returns the
// first fault it finds, or the empty string when the invariant holds.
#include "platform/window_service/window_service_audit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_service/window_service_internal.h"

using namespace WindowServiceInternal;

namespace {

// The longest result, 0x and eight digits with the NUL, takes 11 bytes, so the buffer always holds
// it. For example, 65536 gives "0x10000".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string EntryName(size_t position, uint32_t menu) {
    return "entry " + std::to_string(position) + " of " + Hex(menu);
}

// What the checks look at. holders[i]: the menu whose entry the popup in slot i hangs from, as the
// entries say (filled by PopupsHangFromOneEntry).
struct Audit {
    // Borrowed, not copied: an Audit describes the service as it stands and must not outlive the
    // state or a change to it.
    const State& state;
    // 0 means that no entry opens the menu in that slot. Slots without a live object stay 0 too,
    // so the index is always the slot number and not a count of live menus.
    std::vector<uint32_t> holders;
};

// The first fault that check(value, object) finds among the live objects of a handle table.
template <class Table, class Check>
std::string FirstFault(const Table& table, Check check) {
    // Goes in slot order and skips slots without a live object, so the same state always reports
    // the same fault.
    for (size_t i = 0; i < table.SlotCount(); ++i) {
        if (const auto* object = table.At(i)) {
            if (std::string fault = check(table.ValueAt(i), *object); !fault.empty()) {
                return fault;
            }
        }
    }
    return {};
}

// Runs before the checks that read entries by position or by chunk, since those need the runs to
// agree with the entry count.
std::string EntryRunsAddUp(Audit& audit) {
    return FirstFault(audit.state.menus, [](uint32_t menu, const MenuData& data) {
        return data.entries.Consistent() ? std::string()
                                         : "the entry runs of menu " + Hex(menu) + " do not add up";
    });
}

// A menu has at most one kind of owner: a bar may have a window, a popup may have a parent menu.
// Both links may be 0, as for a menu just made or a popup that was detached.
std::string BarsAndPopupsKeepTheirPlaces(Audit& audit) {
    return FirstFault(audit.state.menus, [](uint32_t menu, const MenuData& data) {
        if (data.isBar && data.parent != 0) {
            return "menu bar " + Hex(menu) + " hangs from an entry";
        }
        if (!data.isBar && data.window != 0) {
            return "popup " + Hex(menu) + " is the menu bar of a window";
        }
        return std::string();
    });
}

std::string EntriesNameCaptionsAndLivePopups(Audit& audit) {
    const State& state = audit.state;
    return FirstFault(state.menus, [&state](uint32_t menu, const MenuData& data) {
        for (size_t position = 0; position < data.entries.size(); ++position) {
            const Entry& entry = data.entries[position];
            // A caption is an index into the caption table, so a value equal to the size is
            // already out of range: with 3 captions, 0 to 2 pass and 3 fails.
            if (entry.caption >= state.captions.Size()) {
                return EntryName(position, menu) + " has no caption";
            }
            if (entry.popup == 0) {
                continue;
            }
            // Later checks pass these handles to IndexOf, or use the result of Find without
            // testing it, so a dead popup has to be caught here.
            const MenuData* popup = state.menus.Find(entry.popup);
            if (!popup) {
                return EntryName(position, menu) + " names the dead menu " + Hex(entry.popup);
            }
            if (popup->isBar) {
                return EntryName(position, menu) + " opens the menu bar " + Hex(entry.popup);
            }
        }
        return std::string();
    });
}

// Fills audit.holders as it goes.
std::string PopupsHangFromOneEntry(Audit& audit) {
    // One zeroed element for each slot, so nothing from an earlier fill can look like a second
    // holder.
    audit.holders.assign(audit.state.menus.SlotCount(), 0);
    return FirstFault(audit.state.menus, [&audit](uint32_t menu, const MenuData& data) {
        for (size_t position = 0; position < data.entries.size(); ++position) {
            const uint32_t popup = data.entries[position].popup;
            if (popup == 0) {
                continue;
            }
            // A reference, so that the assignment below records the holder in the table itself.
            uint32_t& hangsFrom = audit.holders[audit.state.menus.IndexOf(popup)];
            // Also catches two entries of the same menu: if entries 0 and 2 both open one popup,
            // entry 0 records the menu and entry 2 finds it already set.
            if (hangsFrom != 0) {
                return "popup " + Hex(popup) + " hangs from two entries";
            }
            hangsFrom = menu;
        }
        return std::string();
    });
}

std::string ParentLinksAgreeWithEntries(Audit& audit) {
    return FirstFault(audit.state.menus, [&audit](uint32_t menu, const MenuData& data) {
        const uint32_t holder = audit.holders[audit.state.menus.IndexOf(menu)];
        if (holder != 0 && data.parent != holder) {
            return "popup " + Hex(menu) + " hangs from menu " + Hex(holder) +
                   " but its parent link says " + Hex(data.parent);
        }
        // Past the first test, a holder that is not 0 equals the parent, so this fires only when
        // the holder is 0 and the parent link is not. That is why the message can say that there
        // is no entry.
        if (data.parent != 0 && holder != data.parent) {
            return "popup " + Hex(menu) + " links to parent " + Hex(data.parent) +
                   ", which has no entry for it";
        }
        return std::string();
    });
}

// With one holder per popup, a popup in a cycle cannot be reached from a menu that hangs from
// nothing.
std::string NoPopupHangsInsideItself(Audit& audit) {
    const State& state = audit.state;
    // Both the work queue and the list of menus reached. It starts with the menus that hang from
    // nothing and grows by the popups found below them.
    std::vector<uint32_t> reach;
    for (size_t i = 0; i < state.menus.SlotCount(); ++i) {
        if (state.menus.At(i) && audit.holders[i] == 0) {
            reach.push_back(state.menus.ValueAt(i));
        }
    }
    // Walks by index because push_back may move the vector's storage. The walk ends: each popup
    // has one holder, so it is added at most once, and a cycle is never entered.
    for (size_t next = 0; next < reach.size(); ++next) {
        const EntryList& entries = state.menus.Find(reach[next])->entries;
        for (size_t c = 0; c < entries.ChunkCount(); ++c) {
            for (const Entry& entry : entries.Chunk(c)) {
                if (entry.popup != 0) {
                    reach.push_back(entry.popup);
                }
            }
        }
    }
    // Example: a bar without popups and two popups that open each other make 3 live menus, but
    // only the bar is reached, and 1 is not 3.
    return reach.size() == state.menus.Live() ? std::string() : "a popup hangs inside itself";
}

template <class Table>
size_t CountLive(const Table& table) {
    size_t live = 0;
    for (size_t i = 0; i < table.SlotCount(); ++i) {
        live += table.At(i) != nullptr;
    }
    return live;
}

// Recounts the slots and compares with the tables' own tallies. NoPopupHangsInsideItself later
// relies on the menu tally.
std::string LiveCountsAreRight(Audit& audit) {
    if (CountLive(audit.state.menus) != audit.state.menus.Live()) {
        return "the live menu count is wrong";
    }
    if (CountLive(audit.state.windows) != audit.state.windows.Live()) {
        return "the live window count is wrong";
    }
    return {};
}

// CreateWindowA and SetWindowLongA both refuse a null procedure, so a live window never has 0
// here.
std::string WindowsHaveProcedures(Audit& audit) {
    return FirstFault(audit.state.windows, [](uint32_t window, const WindowData& data) {
        return data.proc != 0 ? std::string() : "window " + Hex(window) + " has no procedure";
    });
}

// Tests the link from both ends: a child must be in its parent's list, and each listed child must
// be alive and name this window as its parent.
std::string ParentsAndChildrenAgree(Audit& audit) {
    const State& state = audit.state;
    return FirstFault(state.windows, [&state](uint32_t window, const WindowData& data) {
        if (data.parent != 0) {
            const WindowData* parent = state.windows.Find(data.parent);
            if (!parent || std::find(parent->children.begin(), parent->children.end(), window) ==
                               parent->children.end()) {
                return "window " + Hex(window) + " is missing from its parent's children";
            }
        }
        for (const uint32_t child : data.children) {
            const WindowData* childData = state.windows.Find(child);
            if (!childData || childData->parent != window) {
                return "child " + Hex(child) + " of window " + Hex(window) +
                       " is dead or names another parent";
            }
        }
        return std::string();
    });
}

// Each window's menu bar is a live menu bar that names that window, and each menu bar that
// names a window is that window's bar.
std::string WindowsAndMenuBarsAgree(Audit& audit) {
    const State& state = audit.state;
    std::string fault =
        FirstFault(state.windows, [&state](uint32_t window, const WindowData& data) {
            const MenuData* bar = state.menus.Find(data.menuBar);
            if (data.menuBar != 0 && (!bar || !bar->isBar || bar->window != window)) {
                return "the menu bar " + Hex(data.menuBar) + " of window " + Hex(window) +
                       " is not a live menu bar owned by it";
            }
            return std::string();
        });
    if (!fault.empty()) {
        return fault;
    }
    // The opposite direction finds what the first pass cannot: a replaced bar that still names its
    // window, although the window now correctly holds another bar.
    return FirstFault(state.menus, [&state](uint32_t menu, const MenuData& data) {
        const WindowData* window = state.windows.Find(data.window);
        if (data.window != 0 && (!window || window->menuBar != menu)) {
            return "menu bar " + Hex(menu) + " names window " + Hex(data.window) +
                   ", whose bar it is not";
        }
        return std::string();
    });
}

}  // namespace

// Returns true when every check passes and leaves problem untouched then. On a fault it returns
// false and stores the text, unless problem is null.
bool CheckWindowServiceInvariants(std::string* problem) {
    if (!g_state) {
        return true;
    }
    // In this order: each check relies on the ones before it (a popup entry names a live popup
    // before its holder is looked up, holders are known before the parent links are compared).
    constexpr std::string (*kChecks[])(Audit&) = {
        LiveCountsAreRight,           EntryRunsAddUp,
        BarsAndPopupsKeepTheirPlaces, EntriesNameCaptionsAndLivePopups,
        PopupsHangFromOneEntry,       ParentLinksAgreeWithEntries,
        NoPopupHangsInsideItself,     WindowsHaveProcedures,
        ParentsAndChildrenAgree,      WindowsAndMenuBarsAgree,
    };
    // One Audit serves the whole run, which is how the holders filled by one check reach the next
    // ones.
    Audit audit{*g_state, {}};
    for (const auto check : kChecks) {
        // Stops at the first fault, because the checks after it could follow links that are now
        // known to be broken.
        if (std::string fault = check(audit); !fault.empty()) {
            if (problem) {
                *problem = std::move(fault);
            }
            return false;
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

// Gives 0 for a menu that is not found as well as for one that hangs from nothing; IsMenu tells
// the two apart.
HMENU GetParentMenuOf(HMENU popup) {
    const MenuData* data = LookUpMenu(popup);
    return data ? HMENU{data->parent} : HMENU{};
}

// Swaps in an empty state but keeps the registered observers. Returns false and changes nothing
// while a menu or window is alive or notifying is not 0; without a state there is nothing to
// reset.
bool ResetWindowServiceForTesting() {
    State* state = g_state;
    if (!state) {
        return true;
    }
    if (state->menus.Live() != 0 || state->windows.Live() != 0 || state->notifying != 0) {
        return false;
    }
    // Allocated before the old state is touched, so if this throws, the service goes on with the
    // old one.
    auto fresh = std::make_unique<State>();
    fresh->observers = std::move(state->observers);
    delete state;
    // g_state is a plain pointer that owns the state, so the unique_ptr has to let go of it here
    // or it would be freed on return.
    g_state = fresh.release();
    return true;
}
