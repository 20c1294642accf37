// Twips to pixels at the screen's logical dpi (see runtime_internal.h).
#include "platform/win32/runtime_internal.h"

namespace Forms::Win32Rendering {

int TwipsToPixelsX(int32_t twips) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return MulDiv(twips, dpi, 1440);
}

int TwipsToPixelsY(int32_t twips) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(twips, dpi, 1440);
}

}  // namespace Forms::Win32Rendering
