// The yardstick for Orvane's start-up on Windows: an empty Win32 program with one fixed-size
// window of the main window's client size (256 x 103 pixels at 96 dpi, 3840 x 1545 twips), a
// menu bar with one menu, and two push buttons in the desktop's default GUI font, centred on the
// work area. No application manifest, no common controls, no icons of its own.
//
// --quit-after-first-frame ends it with 0 once the window's first WM_PAINT has been handled and
// the buttons are painted too, as Orvane does with the same switch.
#include <windows.h>

#include <cstring>

namespace {

bool quitAfterFirstFrame = false;
bool painted = false;

LRESULT CALLBACK AnchorProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hWnd, &paint);
            EndPaint(hWnd, &paint);
            if (quitAfterFirstFrame && !painted) {
                painted = true;
                RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                PostQuitMessage(0);
            }
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
}

HWND Button(HWND parent, const char* caption, int top, int id) {
    const HWND button = CreateWindowExA(
        0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
        MulDiv(803, 96, 1440), top, MulDiv(2235, 96, 1440), MulDiv(375, 96, 1440), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return button;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        quitAfterFirstFrame =
            quitAfterFirstFrame || std::strcmp(argv[i], "--quit-after-first-frame") == 0;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &AnchorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "Anchor";
    RegisterClassExA(&windowClass);

    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 1, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT rect{0, 0, 256, 103};
    AdjustWindowRectEx(&rect, style, TRUE, 0);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const HWND hWnd = CreateWindowExA(0, "Anchor", "Anchor", style,
                                      area.left + (area.right - area.left - width) / 2,
                                      area.top + (area.bottom - area.top - height) / 2, width,
                                      height, nullptr, bar, instance, nullptr);
    Button(hWnd, "Add Item to Menu Bar", MulDiv(240, 96, 1440), 10);
    Button(hWnd, "Dump  to Debug Window", MulDiv(720, 96, 1440), 11);
    ShowWindow(hWnd, SW_SHOW);
    UpdateWindow(hWnd);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
