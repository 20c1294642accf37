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

// user32 does not say how many windows and menus it holds, and has no checks of its own to ask.
std::optional<size_t> LiveWindows() {
    return std::nullopt;
}

std::optional<size_t> LiveMenus() {
    return std::nullopt;
}

std::string WindowSystemProblem() {
    return "";
}

}  // namespace TestSupport
