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

#include "platform/forms.h"
#include "platform/runtime_types.h"
#include "platform/window_service.h"

namespace Menu {

using Forms::Boolean;
using Forms::Integer;

// ---- New menu entries (new_entries.cpp) -------------------------------------------------------

// Module state: 0 at program start, never reset, each advanced only by its own operation.
extern Integer MenuIdCounter;
extern Integer ItemNameCounter;
extern Integer SubmenuNameCounter;

Integer NextMenuId();          // 100, 101, ..., 32767; then the overflow error
std::string NextItemName();    // "Item_01", "Item_02", ...
std::string NextSubmenuName(); // "Submenu_01", ...

Boolean PromptMenuItem(std::string& strItemCaption);
Boolean PromptMenuAndItem(std::string& strSubMenuCaption, std::string& strItemCaption);

// Creates a popup holding one new item and attaches it to hParentMenu: appended when position
// is omitted, inserted at the position otherwise. The popup then belongs to hParentMenu.
void AddSubMenu(HMENU hParentMenu, const std::string& strSubMenuCaption,
                const std::string& strItemCaption, std::optional<int32_t> position = std::nullopt);

// ---- Tree search, removal and walk (menu_tree.cpp) --------------------------------------------

std::string GetMenuCaption(HWND hWnd, int32_t nID);
Boolean FindMenuItem(HMENU hMenu, int32_t nID, HMENU& hFoundMenu, int32_t& nFoundPosition);
int32_t FindParentMenu(HMENU hMenu, HMENU hPopup, HMENU& hParentMenu, int32_t& nParentPosition);
void DeleteMenuItem(HMENU hTopMenu, HMENU hMenu, int32_t nPosition);
void DumpMenu(HMENU hMenu);

// ---- Debug trace (debug_trace.cpp) ------------------------------------------------------------

// The trace's opening lines: an empty line, the heading row and the underline row.
void WriteTraceHeading();
// One entry's row, as the trace shows it (also used by tests' failure messages).
std::string FormatTraceRow(const std::string& caption, HMENU hMenu, int32_t nID,
                           int32_t nPosition);

// ---- Window hook and menu-command handling (window_hook.cpp) ----------------------------------

// The procedure HookWindow replaced, exactly as SetWindowLongA returned it.
extern LONG_PTR PreviousWindowProc;

void HookWindow(Forms::Form& form);
void UnhookWindow(Forms::Form& form);
LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void HandleMenuCommand(const HWND& hWnd, const int32_t& nID);

}  // namespace Menu
