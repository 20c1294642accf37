#include "platform/forms_runtime/debug_window_place.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Forms::Debug {

namespace {

enum class Side { Right, Left, Below, Above };

// The strip of the work area on one side of the main window (empty or negative when the main
// window reaches past the work area's edge there).
ScreenRect Room(Side side, const ScreenRect& main, const ScreenRect& work) {
    const int workRight = work.left + work.width;
    const int workBottom = work.top + work.height;
    switch (side) {
        case Side::Right:
            return {main.left + main.width, work.top, workRight - (main.left + main.width),
                    work.height};
        case Side::Left:
            return {work.left, work.top, main.left - work.left, work.height};
        case Side::Below:
            return {work.left, main.top + main.height, work.width,
                    workBottom - (main.top + main.height)};
        case Side::Above:
            break;
    }
    return {work.left, work.top, work.width, main.top - work.top};
}

// Clamped into [low, high - size], or low when the size does not fit.
int Within(int value, int low, int high, int size) {
    return std::clamp(value, low, std::max(low, high - size));
}

ScreenRect PlaceOn(Side side, const ScreenRect& main, const ScreenRect& work, int width,
                   int height) {
    width = std::min(width, work.width);
    height = std::min(height, work.height);
    const ScreenRect room = Room(side, main, work);
    int left = 0;
    int top = 0;
    switch (side) {
        case Side::Right:
        case Side::Left:
            left = side == Side::Right ? room.left : room.left + room.width - width;
            top = main.top;  // level with the main window
            break;
        case Side::Below:
        case Side::Above:
            top = side == Side::Below ? room.top : room.top + room.height - height;
            left = main.left;
            break;
    }
    return {Within(left, work.left, work.left + work.width, width),
            Within(top, work.top, work.top + work.height, height), width, height};
}

}  // namespace

ScreenRect PlaceBeside(const ScreenRect& mainFrame, const ScreenRect& workArea, int wantedWidth,
                       int wantedHeight, int minimumWidth, int minimumHeight) {
    constexpr std::array<Side, 4> kSides = {Side::Right, Side::Left, Side::Below, Side::Above};
    for (const Side side : kSides) {
        const ScreenRect room = Room(side, mainFrame, workArea);
        if (room.width >= minimumWidth && room.height >= minimumHeight) {
            return PlaceOn(side, mainFrame, workArea, std::min(wantedWidth, room.width),
                           std::min(wantedHeight, room.height));
        }
    }
    const auto area = [&](Side side) {
        const ScreenRect room = Room(side, mainFrame, workArea);
        return static_cast<long long>(std::max(0, room.width)) * std::max(0, room.height);
    };
    Side roomiest = Side::Right;
    for (const Side side : kSides) {
        if (area(side) > area(roomiest)) {
            roomiest = side;
        }
    }
    return PlaceOn(roomiest, mainFrame, workArea, minimumWidth, minimumHeight);
}

}  // namespace Forms::Debug
