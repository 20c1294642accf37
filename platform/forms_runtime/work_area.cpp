#include "platform/forms_runtime/work_area.h"

#include <algorithm>

namespace Forms {

namespace {

// The start of a span `length` long that begins at `start` if it can and ends inside
// [low, low + room); its start is `low` when it is longer than the room.
int KeepInside(int start, int length, int low, int room) {
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

ScreenPoint PlaceInsideWorkArea(ScreenPoint home, int width, int height, const ScreenRect& area) {
    return {KeepInside(home.x, width, area.x, area.width),
            KeepInside(home.y, height, area.y, area.height)};
}

}  // namespace Forms
