// The module Menu: the menu engine. Free functions and module variables; no classes.
//
// It hands out command identifiers and default captions, asks for captions, builds popups,
// searches the live menu tree, deletes entries with the cascade that takes emptied popups
// with them, walks the tree for the debug trace, and hooks the main window so that every
// menu command becomes an edit of the tree. Nothing here caches the tree: every operation
// reads the live menus through the window and menu service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/runtime_types.h"
#include "platform/window_system.h"

namespace Menu {

using Forms::Boolean;
using Forms::Integer;

// ---- New menu entries (new_entries.cpp) -------------------------------------------------------

// Module state: 0 at program start, never reset, each advanced only by its own operation. A
// counter that holds 32767 cannot advance: its operation raises the runtime's overflow error
// (with a sentence saying that no numbers are left for new menu entries), the counter keeps
// 32767 and nothing is handed out.
extern Integer MenuIdCounter;
extern Integer ItemNameCounter;
extern Integer SubmenuNameCounter;

Integer NextMenuId();           // 100, 101, ..., 32767; then the overflow error
std::string NextItemName();     // "Item_01", "Item_02", ..., "Item_100", ...
std::string NextSubmenuName();  // "Submenu_01", ...

// Offers the next default item caption in the "Add menu" prompt and writes the answer (the
// empty text for Cancel) into strItemCaption. True when the answer is not empty; blanks count
// as an answer and are kept as they are. The default caption is used up whatever the answer.
Boolean PromptMenuItem(std::string& strItemCaption);

// Asks for a popup caption, then, only if that answer is not empty, for its first item's
// caption. True when both answers are non-empty. After an empty first answer strItemCaption
// keeps what the caller passed in and the item counter does not move.
Boolean PromptMenuAndItem(std::string& strSubMenuCaption, std::string& strItemCaption);

// Creates a popup holding one new item (identifier from NextMenuId) and attaches it to
// hParentMenu: appended when position is omitted, inserted at the position otherwise. From then
// on the popup belongs to hParentMenu; nothing here keeps its handle. The identifier is taken
// before the popup is made, so an overflow leaves no popup behind and the tree as it was.
void AddSubMenu(HMENU hParentMenu, const std::string& strSubMenuCaption,
                const std::string& strItemCaption, std::optional<int32_t> position = std::nullopt);

// ---- Tree search, removal and walk (menu_tree.cpp) --------------------------------------------
//
// Every search and the walk visit entries in pre-order: positions in increasing order, and a
// popup entry's whole popup before the next position. A menu handle that is not valid behaves
// as an empty menu. Recursion goes as deep as the popups nest.

// The caption of the item with that identifier anywhere in the window's menus (at most 255
// bytes); empty when the window has no menu bar or no such item.
std::string GetMenuCaption(HWND hWnd, int32_t nID);

// Finds the first entry in pre-order whose identifier is nID (so nID -1 finds the first popup
// entry) and writes the menu that directly holds it and its position. The two outputs are
// written only when it returns True.
Boolean FindMenuItem(HMENU hMenu, int32_t nID, HMENU& hFoundMenu, int32_t& nFoundPosition);

// Finds the entry of hMenu's tree from which hPopup hangs: -1 when found, with hParentMenu and
// nParentPosition written; 0 when not, with both left as they were. hMenu itself is never
// found (it hangs from no entry of its own tree).
int32_t FindParentMenu(HMENU hMenu, HMENU hPopup, HMENU& hParentMenu, int32_t& nParentPosition);

// Removes the entry at nPosition of hMenu and, while a removal empties a menu, that menu's
// entry in its parent, found from hTopMenu each time; the climb stops at the first menu that
// keeps other entries, or at hTopMenu. Removing detaches: every popup taken out stays valid
// with whatever it still holds, and nothing is destroyed.
void DeleteMenuItem(HMENU hTopMenu, HMENU hMenu, int32_t nPosition);

// Walks hMenu's whole tree and, in a debugging build, writes one trace row per entry; a popup
// entry's row comes just before the rows of its popup. Changes nothing.
void DumpMenu(HMENU hMenu);

// ---- Debug trace (debug_trace.cpp) ------------------------------------------------------------
//
// Columns, separated by two blanks: the caption left-aligned in 24 characters (a longer one is
// written in full and pushes the rest of its row right), then the handle of the menu holding
// the entry (11), the identifier (7) and the position (8), each a signed decimal right-aligned
// under its heading. Written only in a debugging build. A caption's controls are written as
// visible escapes (\n, \r, \t, \xHH, \uHHHH for C1) and its backslashes doubled, so a row is one
// line and nothing in it acts on the terminal; the width counts the escapes as written.

// The trace's opening lines: an empty line, the heading row and the underline row.
void WriteTraceHeading();
// One entry's row, as the trace shows it (also used by tests' failure messages).
std::string FormatTraceRow(const std::string& caption, HMENU hMenu, int32_t nID, int32_t nPosition);

// ---- Window hook and menu-command handling (window_hook.cpp) ----------------------------------

// The procedure HookWindow replaced, exactly as SetWindowLongA returned it.
extern LONG_PTR PreviousWindowProc;

void HookWindow(Forms::Form& form);
void UnhookWindow(Forms::Form& form);
LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void HandleMenuCommand(const HWND& hWnd, const int32_t& nID);

}  // namespace Menu
