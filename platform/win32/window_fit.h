// A fixed-size form's window around its client area: the window's size for the menu bar it has
// now, its place inside the work area, and the keyboard focus kept across activations.
#pragma once

#include <array>
#include <cstddef>

#include "platform/window_system.h"

namespace Forms::Win32Rendering {

// What the window of one form keeps to fit itself. The client area keeps its designed size
// whatever the menu bar does: the window grows and shrinks by the bar's real height (its rows),
// moves to stay inside the work area of its monitor, and goes back to where the user left it
// when it shrinks again. Only when it fills the work area's height do further rows of the bar
// stay hidden behind the client area (user32's bar: its entries there are reached by keyboard).
struct WindowFit {
    bool fixed = false;  // a fixed-size form; sizable ones are left to the user
    int clientWidth = 0;
    int clientHeight = 0;
    bool placed = false;           // the window has been shown and placed once
    RECT target{};                 // the rectangle last asked for
    int bar = -1;                  // and the menu bar's height then
    RECT fitted{};                 // the window's rectangle that request gave
    std::array<POINT, 8> asked{};  // the places last asked for, the oldest overwritten first
    size_t nextAsked = 0;
    int retries = 0;       // the same rectangle asked for again
    POINT home{};          // where the user left it: its top-left corner
    HWND focus = nullptr;  // the control that had the focus last
};

// After any change that can touch the menu bar (run after every message the loop delivers):
// the window's size and place for the bar's height now. Does nothing when nothing changed.
void FitWindow(HWND hWnd, WindowFit& fit);

// The window has been placed where it starts: that is where the user left it.
void WindowPlaced(HWND hWnd, WindowFit& fit);

// WM_NCCALCSIZE after the default handling: the client rectangle (in the parent's coordinates)
// of a fixed-size form with a menu bar, the bar's rows that fit above the designed client area
// shown, the rest behind it.
void FitClientRect(HWND hWnd, const WindowFit& fit, const RECT& window, RECT& client);

// The control that has the focus now, if it is one of the window's: the one the focus comes back
// to when the window is active again (Renderer::FocusAgain).
void RememberFocus(HWND hWnd, WindowFit& fit);

}  // namespace Forms::Win32Rendering
