// Where the renderers put the Debug window: beside the program's main window, inside the
// screen's work area. Toolkit-free, so that both renderers place it by the same rule.
#pragma once

namespace Forms::Debug {

// A rectangle on the screen, in pixels: left, top, and its size.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The frame of a window that would like the wanted size, beside the main window's frame: to its
// right, else its left, below, above, whichever side first has room for the minimum size; made
// smaller to fit that side, never over the main window and never past the work area. When no
// side has room for the minimum, the minimum size on the side with the most room, inside the
// work area (it then overlaps the main window).
ScreenRect PlaceBeside(const ScreenRect& mainFrame, const ScreenRect& workArea, int wantedWidth,
                       int wantedHeight, int minimumWidth, int minimumHeight);

}  // namespace Forms::Debug
