// user32's GetMenuStringA, mended at the end of the buffer (see window_system.h).
#include <string>

#include "platform/utf8_cut.h"
#include "platform/window_system.h"

// Here the name is user32's own.
#undef GetMenuStringA

namespace Win32 {

int GetMenuStringWhole(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT uFlag) {
    const int nLength = ::GetMenuStringA(hMenu, uIDItem, lpString, cchMax, uFlag);
    if (lpString == nullptr || cchMax < 1 || nLength < cchMax - 1) {
        return nLength;
    }
    // The buffer is full: read the whole caption and cut it where a character ends.
    const int nWhole = ::GetMenuStringA(hMenu, uIDItem, nullptr, 0, uFlag);
    if (nWhole <= nLength) {
        return nLength;
    }
    std::string caption(static_cast<size_t>(nWhole) + 1, '\0');
    const int nRead = ::GetMenuStringA(hMenu, uIDItem, caption.data(), nWhole + 1, uFlag);
    caption.resize(static_cast<size_t>(nRead > 0 ? nRead : 0));
    const size_t nCut =
        WindowServiceInternal::Utf8CutLength(caption, static_cast<size_t>(cchMax) - 1);
    caption.copy(lpString, nCut);
    lpString[nCut] = '\0';
    return static_cast<int>(nCut);
}

}  // namespace Win32
