// A fixed-size form's window around its client area (window_fit.h).
//
// user32 puts the menu bar in the window's non-client area, so a bar that appears or wraps onto
// more rows takes its room from the client area. The window therefore grows by the bar's real
// height: the bar's rectangle from GetMenuBarInfo, measured after the change (AdjustWindowRectEx
// counts one row at most). The client rectangle is worked out here from the frame and that
// height, so that it keeps its designed size also where the window cannot grow any further.
#include "platform/win32/window_fit.h"

#include <algorithm>
#include <cstdlib>

namespace Forms::Win32Rendering {

namespace {

// How far off the place asked for a window manager may put a window (pixels).
constexpr int kWindowManagerSlack = 4;
// How often the same rectangle is asked for again when the window is not there.
constexpr int kRetries = 3;

// The frame's thickness on each side without a menu bar: borders, and the caption at the top.
struct Frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

Frame FrameOf(HWND hWnd) {
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hWnd, GWL_EXSTYLE)));
    return {-rect.left, -rect.top, rect.right, rect.bottom};
}

// The menu bar's height with all its rows; 0 without a bar.
int BarHeight(HWND hWnd) {
    if (!GetMenu(hWnd)) {
        return 0;
    }
    MENUBARINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMenuBarInfo(hWnd, OBJID_MENU, 0, &info)) {
        return 0;
    }
    return std::max(0, static_cast<int>(info.rcBar.bottom - info.rcBar.top));
}

RECT WorkAreaOf(HWND hWnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
        return info.rcWork;
    }
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

}  // namespace

void FitWindow(HWND hWnd, WindowFit& fit) {
    if (!fit.fixed || !IsWindow(hWnd) || IsIconic(hWnd) || IsZoomed(hWnd)) {
        return;
    }
    RECT now{};
    GetWindowRect(hWnd, &now);
    // Moved, and not to a place this asked for: by the user. A window manager reports requests
    // it carried out late, after newer ones, and may put the window a few pixels off what was
    // asked (openbox at the screen's bottom edge: 2 pixels lower); those places are not the
    // user's.
    const bool asked = std::any_of(fit.asked.begin(), fit.asked.end(), [&now](const POINT& at) {
        return std::abs(at.x - now.left) <= kWindowManagerSlack &&
               std::abs(at.y - now.top) <= kWindowManagerSlack;
    });
    if (fit.placed && !asked && (now.left != fit.fitted.left || now.top != fit.fitted.top)) {
        fit.home = {now.left, now.top};
    }
    const Frame frame = FrameOf(hWnd);
    const int width = fit.clientWidth + frame.left + frame.right;
    const int bar = BarHeight(hWnd);
    int height = fit.clientHeight + frame.top + frame.bottom + bar;
    POINT at{now.left, now.top};
    if (fit.placed) {
        // Where the user left it, moved only as far as the work area needs: up, or left, or
        // (when it is larger than the area) to the area's top or left edge.
        const RECT work = WorkAreaOf(hWnd);
        height = std::min(height, Height(work));
        at = fit.home;
        at.x = std::max(std::min(at.x, work.right - width), work.left);
        at.y = std::max(std::min(at.y, work.bottom - height), work.top);
    }
    // Set again only when something changed since the last time: the bar or the place the user
    // chose, or the window is not where it was put (asked again a few times, so that a window
    // manager that keeps it elsewhere is not asked after every message). SWP_FRAMECHANGED: the
    // client rectangle is worked out again for the bar as it is now, also when the window keeps
    // its size.
    const RECT target{at.x, at.y, at.x + width, at.y + height};
    const bool changed = !EqualRect(&target, &fit.target) || bar != fit.bar;
    if (changed) {
        fit.retries = 0;
    }
    if (changed || (!EqualRect(&now, &fit.fitted) && fit.retries++ < kRetries)) {
        fit.target = target;
        fit.bar = bar;
        fit.asked[fit.nextAsked] = at;
        fit.nextAsked = (fit.nextAsked + 1) % fit.asked.size();
        SetWindowPos(hWnd, nullptr, at.x, at.y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        GetWindowRect(hWnd, &fit.fitted);
    }
}

void WindowPlaced(HWND hWnd, WindowFit& fit) {
    GetWindowRect(hWnd, &fit.fitted);
    fit.home = {fit.fitted.left, fit.fitted.top};
    fit.placed = true;
}

void FitClientRect(HWND hWnd, const WindowFit& fit, const RECT& window, RECT& client) {
    if (!fit.fixed || !GetMenu(hWnd) || IsIconic(hWnd)) {
        return;
    }
    const Frame frame = FrameOf(hWnd);
    const int room = Height(window) - frame.top - frame.bottom - fit.clientHeight;
    const int shownBar = std::clamp(room, 0, BarHeight(hWnd));
    client.left = window.left + frame.left;
    client.right = std::max(client.left, window.right - frame.right);
    client.top = window.top + frame.top + shownBar;
    client.bottom = std::max(client.top, window.bottom - frame.bottom);
}

void RememberFocus(HWND hWnd, WindowFit& fit) {
    if (HWND focus = GetFocus(); focus && focus != hWnd && IsChild(hWnd, focus)) {
        fit.focus = focus;
    }
}

}  // namespace Forms::Win32Rendering
