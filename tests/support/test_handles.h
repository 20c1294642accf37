// Windows and handles for the engine's tests, made through the window system alone so that the
// same tests run on every system the program runs on.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace TestSupport {

// A top-level window without a menu bar whose procedure handles no message itself. Destroying
// it (DestroyWindow) destroys its menu bar and every popup still attached.
HWND CreatePlainWindow();

// A handle with that number, for tests of how a handle is written; it names no menu.
HMENU MenuHandleFromNumber(uint32_t number);

// A popup made and destroyed again: a handle that no live menu has.
inline HMENU StaleMenuHandle() {
    const HMENU hMenu = CreatePopupMenu();
    DestroyMenu(hMenu);
    return hMenu;
}

}  // namespace TestSupport
