// Where a form's window goes when its size changes: the whole window, frame included, stays
// inside the screen's work area. The same on every window system; toolkit-free.
#pragma once

namespace Forms {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The top-left corner of a window `width` x `height` (frame included) that the user left at
// `home`: `home` itself when the window fits in the work area there, else the nearest corner
// that keeps it inside (the left edge stays where it can). A window larger than the area is put
// at the area's top-left corner on that side.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint PlaceInsideWorkArea(ScreenPoint home, int width, int height, const ScreenRect& area);

}  // namespace Forms
