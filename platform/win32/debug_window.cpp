// The Debug window on Win32 (debug_window.h).
//
// Lines wait in one string, their line breaks made CR LF for the EDIT control, until the message
// the first of them posted comes out of the queue; then they are appended with one
// EM_REPLACESEL. The control shows the text as it is: an EDIT control interprets nothing.
#include "platform/win32/debug_window.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/debug_window_place.h"
#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/forms_internal.h"
#include "platform/win32/runtime_win32.h"

namespace Forms::Win32Rendering {

namespace {

constexpr const char* kDebugClass = "OrvaneDebug";
constexpr UINT kFlushMessage = WM_APP + 0x0D1;
constexpr UINT_PTR kAppearingTimer = 1;
constexpr UINT kAppearingMs = 1000;
constexpr int kTextId = 1;
constexpr int kClearId = 2;
// The text's columns and lines the window is made for, and at the least.
constexpr int kWantedColumns = 80;
constexpr int kWantedRows = 30;
constexpr int kMinimumColumns = 20;
constexpr int kMinimumRows = 5;

struct DebugWindowState {
    HWND window{};
    HWND text{};
    HWND clear{};
    HFONT font{};
    std::string pending;  // CR LF line breaks
    int pendingLines = 0;
    bool flushPosted = false;
    bool appearing = false;  // just shown, not touched by the user yet
};

DebugWindowState* state = nullptr;

HFONT FixedFont() {
    LOGFONTA font{};
    GetObjectA(MessageFont(), sizeof font, &font);
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynA(font.lfFaceName, "Courier New", LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

SIZE CharacterCell(HWND window, HFONT font) {
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return {std::max<LONG>(1, metrics.tmAveCharWidth), std::max<LONG>(1, metrics.tmHeight)};
}

// The button's height and the margins around the controls.
int ButtonHeight() {
    return TwipsToPixelsY(375);
}
int Margin() {
    return TwipsToPixelsX(120);
}

void Layout(const DebugWindowState& s) {
    RECT client{};
    GetClientRect(s.window, &client);
    const int margin = Margin();
    const int buttonHeight = ButtonHeight();
    const int buttonWidth = TwipsToPixelsX(1215);
    const int width = client.right - 2 * margin;
    const int textHeight = client.bottom - 3 * margin - buttonHeight;
    MoveWindow(s.text, margin, margin, std::max(0, width), std::max(0, textHeight), TRUE);
    MoveWindow(s.clear, client.right - margin - buttonWidth, client.bottom - margin - buttonHeight,
               buttonWidth, buttonHeight, TRUE);
}

// The first visible form's window is the program's main window.
HWND MainWindow() {
    for (Form* form : Form::Impl::LoadedForms()) {
        const HWND hWnd = form->hWnd();
        if (IsWindowVisible(hWnd)) {
            return hWnd;
        }
    }
    return nullptr;
}

void Place(const DebugWindowState& s) {
    const SIZE cell = CharacterCell(s.window, s.font);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(s.window, GWL_STYLE));
    const auto frameFor = [&](int columns, int rows) {
        const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
        const int edge = 2 * GetSystemMetrics(SM_CXEDGE);
        RECT rect{
            0, 0, static_cast<LONG>(columns * cell.cx + scrollBar + edge + 2 * Margin()),
            static_cast<LONG>(rows * cell.cy + scrollBar + edge + 3 * Margin() + ButtonHeight())};
        AdjustWindowRectEx(&rect, style, FALSE, 0);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    };
    const SIZE wanted = frameFor(kWantedColumns, kWantedRows);
    const SIZE minimum = frameFor(kMinimumColumns, kMinimumRows);
    const HWND main = MainWindow();
    RECT mainRect{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (main == nullptr || !GetWindowRect(main, &mainRect) ||
        !GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor)) {
        SetWindowPos(s.window, nullptr, 0, 0, wanted.cx, wanted.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const RECT& work = monitor.rcWork;
    const int mainHeight = mainRect.bottom - mainRect.top;
    const Debug::ScreenRect placed = Debug::PlaceBeside(
        {mainRect.left, mainRect.top, mainRect.right - mainRect.left, mainHeight},
        {work.left, work.top, work.right - work.left, work.bottom - work.top}, wanted.cx,
        std::max<int>(wanted.cy, mainHeight), minimum.cx, minimum.cy);
    SetWindowPos(s.window, nullptr, placed.left, placed.top, placed.width, placed.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Flush(DebugWindowState& s) {
    s.flushPosted = false;
    if (s.pending.empty()) {
        return;
    }
    // The lines end with a line break; the control's last line does not, so a line break goes
    // before the new lines instead when the control has text.
    std::string lines = std::move(s.pending);
    s.pending = std::string();
    s.pendingLines = 0;
    lines.resize(lines.size() - 2);
    const int length = GetWindowTextLengthA(s.text);
    if (length > 0) {
        lines.insert(0, "\r\n");
    }
    DWORD selStart = 0;
    DWORD selEnd = 0;
    SendMessageA(s.text, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                 reinterpret_cast<LPARAM>(&selEnd));
    SendMessageA(s.text, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    SendMessageA(s.text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(lines.c_str()));
    // Only the last lines are kept.
    const auto count = static_cast<int>(SendMessageA(s.text, EM_GETLINECOUNT, 0, 0));
    DWORD removed = 0;
    if (count > kDebugWindowLines) {
        const auto cut = static_cast<DWORD>(
            SendMessageA(s.text, EM_LINEINDEX, static_cast<WPARAM>(count - kDebugWindowLines), 0));
        SendMessageA(s.text, EM_SETSEL, 0, static_cast<LPARAM>(cut));
        SendMessageA(s.text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
        removed = cut;
    }
    // The selection stays where the user made it (what is left of it), the view goes to the end.
    selStart = selStart > removed ? selStart - removed : 0;
    selEnd = selEnd > removed ? selEnd - removed : 0;
    SendMessageA(s.text, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessageA(s.text, EM_SETSEL, selStart, static_cast<LPARAM>(selEnd));
    if (!IsWindowVisible(s.window)) {
        Place(s);
        // Shown without taking the activation from the window the user works in. Under Wine a
        // window manager offers a new window the focus, and Wine asks the window, with a
        // WM_MOUSEACTIVATE, whether it takes it (see DebugProc).
        s.appearing = true;
        SetTimer(s.window, kAppearingTimer, kAppearingMs, nullptr);
        ShowWindow(s.window, SW_SHOWNOACTIVATE);
    }
    SendMessageA(s.text, WM_VSCROLL, SB_BOTTOM, 0);
}

LRESULT CALLBACK DebugProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_SIZE:
            if (state && state->window == hWnd) {
                Layout(*state);
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kClearId && HIWORD(wParam) == BN_CLICKED && state) {
                SetWindowTextA(state->text, "");
            }
            return 0;
        case WM_CLOSE:
            // Closed, it keeps its text; the next line shows it again.
            ShowWindow(hWnd, SW_HIDE);
            return 0;
        case WM_MOUSEACTIVATE:
            if (state && state->window == hWnd && state->appearing) {
                // The user's click on it activates it; an offer of the focus while it appears,
                // with the mouse elsewhere, is declined.
                POINT cursor{};
                GetCursorPos(&cursor);
                const HWND under = WindowFromPoint(cursor);
                if (under != hWnd && !IsChild(hWnd, under)) {
                    return MA_NOACTIVATE;
                }
                state->appearing = false;
            }
            break;
        case WM_TIMER:
            if (wParam == kAppearingTimer && state && state->window == hWnd) {
                KillTimer(hWnd, kAppearingTimer);
                state->appearing = false;
            }
            return 0;
        case kFlushMessage:
            if (state && state->window == hWnd) {
                Flush(*state);
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            // A read-only EDIT control draws on the dialog colour; the trace reads better on the
            // window colour.
            if (state && reinterpret_cast<HWND>(lParam) == state->text) {
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
                SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

WNDPROC editProc = nullptr;

// Ctrl+A selects all the text (the EDIT control knows Ctrl+C but not always Ctrl+A).
LRESULT CALLBACK SelectAllProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_KEYDOWN && wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
        SendMessageA(hWnd, EM_SETSEL, 0, -1);
        return 0;
    }
    if (uMsg == WM_CHAR && wParam == 1) {  // Ctrl+A's character: no beep
        return 0;
    }
    return CallWindowProcA(editProc, hWnd, uMsg, wParam, lParam);
}

DebugWindowState* Create() {
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &DebugProc;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kDebugClass;
        return RegisterClassExA(&windowClass) != 0;
    }();
    (void)registered;
    auto made = std::make_unique<DebugWindowState>();
    // No owner: a modal form disables its owner, and a window owned by the main window would go
    // down with it when minimised.
    made->window =
        CreateWindowExA(0, kDebugClass, "Debug", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), nullptr);
    if (made->window == nullptr) {
        return nullptr;
    }
    made->text = CreateWindowExA(
        WS_EX_CLIENTEDGE, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
            ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
        0, 0, 0, 0, made->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
        Instance(), nullptr);
    made->clear = CreateWindowExA(
        0, "BUTTON", "&Clear", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
        made->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kClearId)), Instance(), nullptr);
    made->font = FixedFont();
    SendMessageA(made->text, WM_SETFONT, reinterpret_cast<WPARAM>(made->font), FALSE);
    SendMessageA(made->clear, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), FALSE);
    // The text has no limit but the lines kept.
    SendMessageA(made->text, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(made->text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectAllProc)));
    state = made.release();
    Layout(*state);
    return state;
}

void WriteToDebugWindow(std::string_view lines) {
    ShowDebugLines(lines);
}

}  // namespace

void InstallDebugWindow() {
    if constexpr (Debug::Enabled) {
        static const bool installed = [] {
            Debug::SetWindow(&WriteToDebugWindow);
            return true;
        }();
        (void)installed;
    }
}

void ShowDebugLines(std::string_view lines) {
    // With no form loaded (the program is ending) there is nothing to show the lines beside.
    if (LoadedFormCount() == 0) {
        return;
    }
    if (state == nullptr && Create() == nullptr) {
        return;
    }
    DebugWindowState& s = *state;
    s.pending.reserve(s.pending.size() + lines.size() + lines.size() / 32);
    for (const char c : lines) {
        if (c == '\n') {
            s.pending += "\r\n";
            ++s.pendingLines;
        } else {
            s.pending += c;
        }
    }
    // Only the last lines are kept, waiting ones included.
    if (s.pendingLines > 2 * kDebugWindowLines) {
        size_t cut = 0;
        for (int i = 0; i < s.pendingLines - kDebugWindowLines; ++i) {
            cut = s.pending.find('\n', cut) + 1;
        }
        s.pending.erase(0, cut);
        s.pendingLines = kDebugWindowLines;
    }
    if (!s.flushPosted) {
        s.flushPosted = PostMessageA(s.window, kFlushMessage, 0, 0) != FALSE;
    }
}

void CloseDebugWindow() {
    if (state == nullptr) {
        return;
    }
    DebugWindowState* going = state;
    state = nullptr;
    DestroyWindow(going->window);
    if (going->font) {
        DeleteObject(going->font);
    }
    delete going;
}

HWND DebugWindow() {
    return state ? state->window : nullptr;
}

HWND DebugWindowText() {
    return state ? state->text : nullptr;
}

void FlushDebugWindow() {
    if (state) {
        Flush(*state);
    }
}

}  // namespace Forms::Win32Rendering
