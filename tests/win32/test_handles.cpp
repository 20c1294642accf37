// The test windows and handles on user32.
#include "tests/support/test_handles.h"

namespace TestSupport {

HWND CreatePlainWindow() {
    static const char* const className = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "OrvaneTestWindow";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200,
                           100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// A user handle's 32 bits, sign-extended as 64-bit Windows does.
HMENU MenuHandleFromNumber(uint32_t number) {
    return reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<int32_t>(number)));
}

}  // namespace TestSupport
