// A look inside the window and menu service, for tests and the fuzzer. The program itself never
// needs these: it sees the service only through window_service.h.
#pragma once

#include <cstddef>
#include <string>

#include "platform/window_service/window_service.h"

// Checks the whole state: every popup hangs from at most one entry, each popup's parent link
// names the menu whose entry holds it (and a detached popup is named by no entry), no popup
// hangs inside itself, no entry names a dead or non-popup menu, every menu bar hangs from no
// entry, and each window's menu bar is a live menu bar owned by that window and no other.
// Returns false and, if problem is not null, describes the first fault found.
bool CheckWindowServiceInvariants(std::string* problem);

size_t LiveMenuCount();    // menus and popups not destroyed yet
size_t LiveWindowCount();  // windows not destroyed yet (those being destroyed included)

// The menu whose entry the popup hangs from; 0 for a detached popup, a menu bar or an invalid
// handle.
HMENU GetParentMenuOf(HMENU popup);

// Forgets every handle ever issued, so that the next ones start from the first values again and
// a fuzzer's input replays with the same handles. Only while nothing is alive (no menu, no
// window, no notification running): otherwise returns false and changes nothing. Observers stay
// registered. After a reset an old handle value may name a new object: this breaks the "never
// reused" rule on purpose and is for tests only.
bool ResetWindowServiceForTesting();
