// Windows and handles for the engine's tests, made through the window system alone so that the
// same tests run on every system the program runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window_system.h"

namespace TestSupport {

// A top-level window without a menu bar whose procedure handles no message itself. Destroying
// it (DestroyWindow) destroys its menu bar and every popup still attached.
HWND CreatePlainWindow();

// A handle with that number, for tests of how a handle is written; it names no menu.
HMENU MenuHandleFromNumber(uint32_t number);

// How many windows and menus are live, where the window system can say: the program's own
// service counts them; user32 cannot be asked, so there both are empty.
std::optional<size_t> LiveWindows();
std::optional<size_t> LiveMenus();

// What is wrong with the window system's own state, by its own checks (the service's
// invariants); "" when nothing is, or where it has no such checks (user32).
std::string WindowSystemProblem();

// A popup made and destroyed again: a handle that no live menu has.
inline HMENU StaleMenuHandle() {
    const HMENU hMenu = CreatePopupMenu();
    DestroyMenu(hMenu);
    return hMenu;
}

}  // namespace TestSupport
