// The window and menu service: the program's window system.
//
// Windows and menus are plain data behind two handle tables. The functions carry the names,
// arguments and results that desktop code written for the classic window-system menu API
// expects, so the menu engine reads as it would against the real thing. There is no toolkit
// in here: a renderer (platform/qt) watches the service through WindowServiceObserver and
// draws what it holds.
//
// Rules every function keeps:
// - Any handle value is accepted: 0, one never issued, one already destroyed. Such a handle
//   gives the documented failure value and changes nothing.
// - Handles are never reused within a run and are never below 0x10000, so a stale handle
//   stays invalid and a handle is never mistaken for a 16-bit command identifier. Menus take
//   even values and windows odd ones, so a window's value passed as a menu (or the other way
//   round) is an invalid handle. Values stay at or below 0x7FFFFFFF: positive as 32-bit signed
//   numbers, in a trace and in the lParam of WM_COMMAND.
// - Captions are stored byte for byte as given ('&' and TAB included); the program's text is
//   UTF-8. A byte that is not part of a well-formed UTF-8 sequence is kept and read back like
//   any other; where a caption is cut it counts as a character of its own.
// - Single-threaded: call only from the user-interface thread.
#pragma once

#include <cstdint>

// ---- Types -----------------------------------------------------------------------------------

// A window handle. 0 is "no window". Distinct from HMENU so the compiler rejects a mix-up.
struct HWND {
    uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HWND, HWND) = default;
};

// A menu handle (a menu bar or a popup). 0 is "no menu".
struct HMENU {
    uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HMENU, HMENU) = default;
};

using BOOL = int32_t;
using UINT = uint32_t;
using WPARAM = uint32_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
// The window-procedure slot holds a code address, so it is as wide as a pointer.
using LONG_PTR = intptr_t;
// An entry's "identifier or popup" argument: a command identifier, or a popup handle when
// the flags carry MF_POPUP (see PopupItemId).
using UINT_PTR = uintptr_t;

using WNDPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- Constants -------------------------------------------------------------------------------

inline constexpr int GWL_WNDPROC = -4;

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COMMAND = 0x0111;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// The "identifier or popup" value that names a popup in AppendMenuA / InsertMenuA /
// ModifyMenuA with MF_POPUP.
constexpr UINT_PTR PopupItemId(HMENU popup) {
    return popup.value;
}

// A button's window handle as it travels in the lParam of WM_COMMAND.
constexpr LPARAM HandleAsLParam(HWND hWnd) {
    return static_cast<LPARAM>(hWnd.value);
}

// ---- Window procedures -----------------------------------------------------------------------

// nIndex GWL_WNDPROC: installs dwNewLong (a WNDPROC cast to LONG_PTR) as the window's
// procedure and returns the one it replaced. Any other index, a null procedure or an invalid
// window: returns 0 and changes nothing.
LONG_PTR SetWindowLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Runs lpPrevWndFunc with the message and returns its result; 0 when lpPrevWndFunc is null.
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Calls the window's current procedure and returns its result; 0 for an invalid window.
// The window may be destroyed from inside its own procedure: the service holds no reference
// to it across the call.
LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- Windows ---------------------------------------------------------------------------------

// Makes a window with lpfnWndProc as its procedure; hWndParent (0 for a top-level window)
// owns it: destroying the parent destroys it too. Returns 0 for a null procedure, an invalid
// parent, a parent that is being destroyed, and once the handle values are used up.
HWND CreateWindowA(WNDPROC lpfnWndProc, HWND hWndParent);

// Sends WM_DESTROY to the window, destroys its child windows and its menu bar with every popup
// attached to it (recursively); a popup detached before survives. The handle never becomes
// valid again.
// Observers (WindowDestroyed) and WM_DESTROY reach the window before its children, all while
// every handle is still valid; then children are freed before parents. Meanwhile none of these
// windows takes a new child, and DestroyWindow on one of them returns 0. An exception thrown by
// a procedure or an observer does not stop the destruction: the first one is rethrown once
// everything is freed. Returns 0 for an invalid window.
BOOL DestroyWindow(HWND hWnd);

// TRUE for a window that is not destroyed yet (one being destroyed included).
BOOL IsWindow(HWND hWnd);

// ---- Menus -----------------------------------------------------------------------------------

// The window's menu bar; 0 if it has none.
HMENU GetMenu(HWND hWnd);

// Makes hMenu (a menu made by CreateMenu, or 0 for none) the window's menu bar and tells the
// observers (MenuBarSet). The menu bar it replaces is kept, owned by no window. Returns 0 and
// changes nothing for an invalid window, a popup or a menu bar of another window.
BOOL SetMenu(HWND hWnd, HMENU hMenu);

// Tells the observers (MenuBarDrawn) that the window's menu bar is to be drawn again from the
// live menus; 0 for an invalid window.
BOOL DrawMenuBar(HWND hWnd);

// A new empty menu bar or popup, owned by the service until DestroyMenu (or the destruction of
// the window whose bar it is, or of the menu it hangs from). 0 once the handle values are used
// up, and while the program's static objects are being destroyed.
HMENU CreateMenu();
HMENU CreatePopupMenu();

// Destroys the menu and every popup attached to it, recursively; popups detached before are not
// touched. A destroyed popup's entry leaves the menu it hung from; a destroyed menu bar leaves its
// window without one (observers hear MenuBarSet for that window, unless it is being destroyed).
// 0 for an invalid menu.
BOOL DestroyMenu(HMENU hMenu);

// TRUE for a menu bar or popup that is not destroyed yet.
BOOL IsMenu(HMENU hMenu);

// Number of entries; -1 for an invalid menu.
int GetMenuItemCount(HMENU hMenu);

// The command identifier of the plain item at nPos; -1 for a popup entry, for a position
// outside 0..count-1 and for an invalid menu.
int GetMenuItemID(HMENU hMenu, int nPos);

// The popup that the entry at nPos opens; 0 for a plain item, outside the range and for an
// invalid menu.
HMENU GetSubMenu(HMENU hMenu, int nPos);

// Copies an entry's caption into lpString: at most cchMax - 1 bytes and a NUL, never cutting
// a UTF-8 character in two; returns the number of bytes written (without the NUL).
// uFlag MF_BYPOSITION: uIDItem is a position in hMenu. uFlag MF_BYCOMMAND: uIDItem names an
// entry in hMenu or in any popup below it, found depth-first (positions in increasing order, a
// popup's whole subtree before the next position): the first plain item with that identifier,
// or else a popup entry whose popup has that handle value. A popup entry is its own menu's last
// resort: a matching item inside its popup or later in the same menu wins over it, and it wins
// over anything after its menu (only an identifier of 0x10000 or more can equal a handle). Every
// by-command function finds its entry this way, as user32 does. Nothing found: returns 0 and
// leaves the buffer untouched. lpString null or cchMax < 1: returns the caption's length in
// bytes and writes nothing.
int GetMenuStringA(HMENU hMenu, UINT uIDItem, char* lpString, int cchMax, UINT uFlag);

// Adds a last entry: uFlags MF_STRING a plain item with identifier uIDNewItem; MF_POPUP an
// entry that opens the popup PopupItemId(popup). A popup can hang from one entry only, and
// never inside itself or below itself; a menu bar never hangs from an entry. lpNewItem null
// is an empty caption. An identifier keeps its low 32 bits (a sign-extended -1 reads back as
// -1). Flags other than MF_POPUP and MF_BYPOSITION make every menu-changing function fail.
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const char* lpNewItem);

// Inserts a new entry before the one at uPosition (MF_BYPOSITION); later entries move down
// one. A position equal to the count, or beyond it, appends. Without MF_BYPOSITION the new
// entry goes before the entry that uPosition names by command (as GetMenuStringA finds it),
// into the menu that holds that entry; when nothing matches, it is appended to hMenu. Popups as
// for AppendMenuA: wherever the entry goes, a popup that may not hang there makes the call
// return 0 and change nothing.
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem);

// Replaces the entry at uPosition (or the one it names by command) by the new one, in place.
// The entry's former popup, if it had one and the new entry does not open the same popup, is
// detached (not destroyed). Returns 0 and changes nothing where InsertMenuA would, and for a
// position outside the range or a command that names no entry (it does not append).
BOOL ModifyMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const char* lpNewItem);

// Takes an entry out (MF_BYPOSITION: at uPosition; otherwise the entry that uPosition names by
// command, wherever it stands below hMenu); later entries move up one. A popup that hung from it
// is detached and stays valid with all its entries. A position outside the range, or a command
// that names no entry, changes nothing and returns 0.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// ---- Observers -------------------------------------------------------------------------------

// How a renderer learns what to draw. Plain C++, no toolkit types. Callbacks run synchronously
// inside the service call that caused them; an observer must not change menus from inside them.
class WindowServiceObserver {
  public:
    // SetMenu gave the window another menu bar (or none).
    virtual void MenuBarSet(HWND hWnd) = 0;
    // DrawMenuBar was called for the window.
    virtual void MenuBarDrawn(HWND hWnd) = 0;
    // The window is being destroyed; its handle is still valid during the call.
    virtual void WindowDestroyed(HWND hWnd) = 0;

  protected:
    ~WindowServiceObserver() = default;
};

// Observers are called in the order they were added. Adding one twice adds it once. Either may
// be called from inside a callback: one removed then is not called again, one added then is
// called from the next notification on.
void AddWindowServiceObserver(WindowServiceObserver* observer);
void RemoveWindowServiceObserver(WindowServiceObserver* observer);
