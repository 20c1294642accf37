// Reading a menu entry's caption on Windows without cutting a UTF-8 character in two.
#pragma once

#include <windows.h>

namespace Win32 {

// GetMenuStringA as the program relies on it: at most cchMax - 1 bytes and a NUL, the count of
// bytes written returned, 0 when nothing matches. Where the caption does not fit, it is cut
// before a UTF-8 character that would not fit whole (user32 cuts at the byte).
int GetMenuStringWhole(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT uFlag);

}  // namespace Win32
