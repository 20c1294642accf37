// The Debug window on Win32 (debug_window.h).
//
// The text is a LISTBOX of lines, not an EDIT control: an EDIT control lays out its whole text
// again for every insertion, and under Wine takes 1.3 s for the 65,336 rows of a large dump,
// where a list box takes them in a fraction of that. Lines wait in one string until the message
// the first of them posted comes out of the queue; then they are added in one go, with the
// list box's drawing held. The list box shows each line as it is; it interprets nothing. Lines
// are selected with the mouse (drag, Shift and Ctrl clicks) or the keyboard (Shift with the
// arrows, Ctrl+A) and copied with Ctrl+C.
#include "platform/win32/debug_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/debug_window_place.h"
#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/forms_internal.h"
#include "platform/win32/runtime_internal.h"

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
    std::string pending;  // whole lines, each with its line break
    int pendingLines = 0;
    int horizontalExtent = 0;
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
    const auto style = static_cast<DWORD>(GetWindowLongA(s.window, GWL_STYLE));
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

// More lines than this to let go of at once, and the list is made anew with the ones kept.
constexpr int kRebuildFrom = 1000;

// Lets go of the first lines so that `room` more fit within the bound.
void MakeRoom(const DebugWindowState& s, int room) {
    const auto existing = static_cast<int>(SendMessageA(s.text, LB_GETCOUNT, 0, 0));
    const int drop = existing + room - kDebugWindowLines;
    if (drop <= 0) {
        return;
    }
    if (drop >= existing) {
        SendMessageA(s.text, LB_RESETCONTENT, 0, 0);
        return;
    }
    if (drop <= kRebuildFrom) {
        for (int i = 0; i < drop; ++i) {
            SendMessageA(s.text, LB_DELETESTRING, 0, 0);
        }
        return;
    }
    // Each deletion moves every line after it: a dump's worth are read out and put back.
    std::vector<std::string> kept;
    kept.reserve(static_cast<size_t>(existing - drop));
    for (int i = drop; i < existing; ++i) {
        std::string line(static_cast<size_t>(SendMessageA(s.text, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(s.text, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
        kept.push_back(std::move(line));
    }
    SendMessageA(s.text, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : kept) {
        SendMessageA(s.text, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

void Flush(DebugWindowState& s) {
    s.flushPosted = false;
    if (s.pending.empty()) {
        return;
    }
    std::string lines = std::move(s.pending);
    s.pending = std::string();
    s.pendingLines = 0;
    // Each line ends in place, its line break made its terminating NUL.
    std::vector<const char*> incoming;
    size_t longest = 0;
    for (size_t start = 0; start < lines.size();) {
        const size_t end = lines.find('\n', start);
        lines[end] = '\0';
        incoming.push_back(lines.data() + start);
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    const size_t first = incoming.size() > static_cast<size_t>(kDebugWindowLines)
                             ? incoming.size() - static_cast<size_t>(kDebugWindowLines)
                             : 0;
    SendMessageA(s.text, WM_SETREDRAW, FALSE, 0);
    MakeRoom(s, static_cast<int>(incoming.size() - first));
    SendMessageA(s.text, LB_INITSTORAGE, incoming.size() - first,
                 static_cast<LPARAM>(lines.size()));
    for (size_t i = first; i < incoming.size(); ++i) {
        SendMessageA(s.text, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(incoming[i]));
    }
    // The font is fixed-pitch: the longest line's width without measuring every line.
    const int extent = static_cast<int>(longest + 2) * CharacterCell(s.text, s.font).cx;
    if (extent > s.horizontalExtent) {
        s.horizontalExtent = extent;
        SendMessageA(s.text, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    }
    const auto count = static_cast<int>(SendMessageA(s.text, LB_GETCOUNT, 0, 0));
    SendMessageA(s.text, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, count - 1)), 0);
    SendMessageA(s.text, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(s.text, nullptr, TRUE);
    if (!IsWindowVisible(s.window)) {
        Place(s);
        // Shown without taking the activation from the window the user works in. Under Wine a
        // window manager offers a new window the focus, and Wine asks the window, with a
        // WM_MOUSEACTIVATE, whether it takes it (see DebugProc).
        s.appearing = true;
        SetTimer(s.window, kAppearingTimer, kAppearingMs, nullptr);
        ShowWindow(s.window, SW_SHOWNOACTIVATE);
    }
}

// The selected lines on the clipboard as text, CR LF between them.
void CopySelection(HWND list) {
    const auto selected = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    if (selected <= 0) {
        return;
    }
    std::vector<int> indexes(static_cast<size_t>(selected));
    SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(selected),
                 reinterpret_cast<LPARAM>(indexes.data()));
    std::string text;
    for (const int index : indexes) {
        std::string line(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, index, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
        text += line;
        text += "\r\n";
    }
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory == nullptr) {
        return;
    }
    if (void* locked = GlobalLock(memory)) {
        std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(locked));
        GlobalUnlock(memory);
    }
    if (OpenClipboard(list)) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, memory) != nullptr) {
            CloseClipboard();
            return;
        }
        CloseClipboard();
    }
    GlobalFree(memory);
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
                SendMessageA(state->text, LB_RESETCONTENT, 0, 0);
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
        default:
            break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

WNDPROC listProc = nullptr;

// Ctrl+A selects every line, Ctrl+C (and Ctrl+Insert) copies the selected ones.
LRESULT CALLBACK ListKeysProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0) {
        if (wParam == 'A') {
            SendMessageA(hWnd, LB_SETSEL, TRUE, -1);
            return 0;
        }
        if (wParam == 'C' || wParam == VK_INSERT) {
            CopySelection(hWnd);
            return 0;
        }
    }
    return CallWindowProcA(listProc, hWnd, uMsg, wParam, lParam);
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
    made->text = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "Debug output",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                                     LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_HASSTRINGS,
                                 0, 0, 0, 0, made->window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), Instance(),
                                 nullptr);
    made->clear = CreateWindowExA(
        0, "BUTTON", "&Clear", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
        made->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kClearId)), Instance(), nullptr);
    made->font = FixedFont();
    SendMessageA(made->text, WM_SETFONT, reinterpret_cast<WPARAM>(made->font), FALSE);
    SendMessageA(made->clear, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), FALSE);
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(made->text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListKeysProc)));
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
    s.pending.append(lines);
    s.pendingLines += static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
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
