// The window system the program runs on, in one place: the engine and the forms include this
// header and nothing else of the system.
//
// On Windows it is user32 itself (<windows.h>), with the few helpers the engine needs on both
// systems. Elsewhere it is the program's own window and menu service (window_service.h), which
// carries the same names. Both give:
// - PopupItemId(popup): the "identifier or popup" argument that names a popup for
//   AppendMenuA / InsertMenuA with MF_POPUP;
// - HandleAsLParam(hWnd): a window handle as it travels in the lParam of WM_COMMAND;
// - HandleNumber(hMenu): a handle as the signed 32-bit number the debug trace prints, without
//   looking inside the handle's representation;
// - CALLBACK, the calling convention of a window procedure, and DefWindowProcA;
// - SetWindowLongA(hWnd, GWL_WNDPROC, procedure) for the window-procedure slot, on 64-bit
//   Windows too (where the slot is pointer-wide and has its own function).
#pragma once

#include <cstdint>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

inline UINT_PTR PopupItemId(HMENU popup) {
    return reinterpret_cast<UINT_PTR>(popup);
}

inline LPARAM HandleAsLParam(HWND hWnd) {
    return reinterpret_cast<LPARAM>(hWnd);
}

// User handles carry 32 significant bits on every Windows (64-bit Windows sign-extends them).
inline int32_t HandleNumber(HMENU hMenu) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(hMenu));
}

#ifdef _WIN64
// 64-bit Windows has no GWL_WNDPROC, and SetWindowLongA cannot hold a procedure's address
// there (it fails with ERROR_INVALID_INDEX): the pointer-wide slot is SetWindowLongPtrA's.
// This overload takes the pointer-wide value the engine passes and uses that slot.
inline constexpr int GWL_WNDPROC = GWLP_WNDPROC;
inline LONG_PTR SetWindowLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return SetWindowLongPtrA(hWnd, nIndex, dwNewLong);
}
#endif

namespace Win32 {
// GetMenuStringA as the program relies on it: at most cchMax - 1 bytes and a NUL, the count of
// bytes written returned, 0 when nothing matches. user32 counts bytes and may cut a UTF-8
// character in two at the end of the buffer; this one cuts before a character that does not fit
// whole (platform/win32/menu_string.cpp).
int GetMenuStringWhole(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT uFlag);
}  // namespace Win32

// The program reads every caption through the version that never cuts a character.
#define GetMenuStringA Win32::GetMenuStringWhole

#else

#include "platform/window_service/window_service.h"

#ifndef CALLBACK
#define CALLBACK
#endif

// The window system's own handling of a message no procedure of the program handles: the
// service has none, so it is 0.
constexpr LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

constexpr int32_t HandleNumber(HMENU hMenu) {
    return static_cast<int32_t>(hMenu.value);
}

#endif
