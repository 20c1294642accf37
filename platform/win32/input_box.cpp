// The modal text prompt as a small Win32 window: the message at the top left, "OK" above
// "Cancel" on the right, the field below with the default text selected. Enter is OK, Esc and
// the close box are Cancel.
//
// The prompt's windows are Unicode windows, and the message loop takes and dispatches messages
// as Unicode (program.cpp), so every character typed reaches the field as itself, whatever the
// keyboard. The text goes in and comes out as UTF-8, as the program keeps it.
#include <string>

#include "platform/forms_runtime/forms.h"
#include "platform/win32/runtime_internal.h"

namespace Forms {

namespace {

constexpr int kFieldId = 100;

std::wstring Wide(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(length > 0 ? length : 0));
    return wide;
}

std::string Utf8(std::wstring_view text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

struct Prompt {
    bool done = false;
    bool accepted = false;
    HWND field = nullptr;
    std::string text;
};

LRESULT CALLBACK PromptProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* prompt = reinterpret_cast<Prompt*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (uMsg) {
        case WM_COMMAND:
            if (prompt && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
                HIWORD(wParam) == BN_CLICKED) {
                prompt->accepted = LOWORD(wParam) == IDOK;
                if (prompt->accepted) {
                    const int length = GetWindowTextLengthW(prompt->field);
                    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                    const int read = GetWindowTextW(prompt->field, text.data(), length + 1);
                    text.resize(static_cast<size_t>(read > 0 ? read : 0));
                    prompt->text = Utf8(text);
                }
                prompt->done = true;
                Win32Rendering::Wake();
                return 0;
            }
            break;
        case WM_CLOSE:
            if (prompt) {
                prompt->done = true;
                Win32Rendering::Wake();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style, int x,
           int y, int width, int height, int id, DWORD exStyle = 0) {
    const HWND hWnd = CreateWindowExW(exStyle, windowClass, Wide(text).c_str(),
                                      WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                      Win32Rendering::Instance(), nullptr);
    SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(Win32Rendering::MessageFont()), FALSE);
    return hWnd;
}

}  // namespace

std::string InputBox(std::string_view prompt, std::string_view title,
                     std::string_view defaultText) {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = PromptProc;
        windowClass.hInstance = Win32Rendering::Instance();
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = Win32Rendering::kPromptClassW;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;

    // Sizes in twips, as the forms are laid out.
    using Win32Rendering::TwipsToPixelsX;
    using Win32Rendering::TwipsToPixelsY;
    const int clientWidth = TwipsToPixelsX(6000);
    const int clientHeight = TwipsToPixelsY(2200);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    // Over the window that was active, else in the middle of the screen.
    const HWND owner = Win32Rendering::ActiveProgramWindow();
    RECT area{};
    if (owner) {
        GetWindowRect(owner, &area);
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    // A prompt without a title of its own is titled with the program's name.
    const std::wstring titleText = Wide(title.empty() ? std::string_view(ProgramName()) : title);
    const HWND hWnd = CreateWindowExW(exStyle, Win32Rendering::kPromptClassW, titleText.c_str(),
                                      style, area.left + (area.right - area.left - width) / 2,
                                      area.top + (area.bottom - area.top - height) / 2, width,
                                      height, owner, nullptr, Win32Rendering::Instance(), nullptr);
    if (!hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The prompt could not be shown");
    }
    Prompt state;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));

    const int margin = TwipsToPixelsX(120);
    const int buttonWidth = TwipsToPixelsX(1100);
    const int buttonHeight = TwipsToPixelsY(375);
    const int fieldHeight = TwipsToPixelsY(300);
    Child(hWnd, L"STATIC", prompt, SS_LEFT | SS_NOPREFIX, margin, margin,
          clientWidth - 3 * margin - buttonWidth, clientHeight - 3 * margin - fieldHeight, -1);
    Child(hWnd, L"BUTTON", "OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
          clientWidth - margin - buttonWidth, margin, buttonWidth, buttonHeight, IDOK);
    Child(hWnd, L"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, clientWidth - margin - buttonWidth,
          margin + buttonHeight + margin / 2, buttonWidth, buttonHeight, IDCANCEL);
    state.field = Child(hWnd, L"EDIT", defaultText, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, margin,
                        clientHeight - margin - fieldHeight, clientWidth - 2 * margin, fieldHeight,
                        kFieldId, WS_EX_CLIENTEDGE);
    // The answer comes back exactly as typed: no length cap cuts a long default short.
    SendMessageW(state.field, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);

    const std::vector<HWND> disabled = Win32Rendering::DisableOtherWindows(hWnd);
    if (owner) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetFocus(state.field);
    SendMessageW(state.field, EM_SETSEL, 0, -1);

    // The prompt is no form and no subclass watches it, so the dialog keyboard (Tab, Enter as
    // OK, Esc as Cancel) is IsDialogMessage's.
    Win32Rendering::WaitUntil([&state] { return state.done; }, hWnd);
    // The owner takes input again before the prompt goes, so it is the one activated.
    if (owner) {
        EnableWindow(owner, TRUE);
    }
    Win32Rendering::EnableWindows(disabled);
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    DestroyWindow(hWnd);
    return state.accepted ? state.text : std::string();
}

}  // namespace Forms
