/*
 * Fills rows greedily from left to right and, once the allowed rows run out, takes entries back
 * off the last row to make room for the overflow entry.
 */
#include "platform/qt/menu_bar_layout.h"

#include <algorithm>

namespace Forms::QtRendering {

BarLayout LayOutBar(const std::vector<int>& widths, int width, int maxRows, const BarMetrics& m) {
    BarLayout layout;
    const int left = m.panel + m.hMargin;
    // Keeps a row at least one pixel wide on a bar narrower than its own margins.
    const int right = std::max(left + 1, width - m.panel - m.hMargin);
    const int rowWidth = right - left;
    maxRows = std::max(maxRows, 1);
    layout.rowFirst.push_back(0);
    const auto count = static_cast<int>(widths.size());
    int x = left;
    int i = 0;
    for (; i < count; ++i) {
        const int w = std::min(widths[static_cast<size_t>(i)], rowWidth);
        if (x > left && x + w > right) {
            if (static_cast<int>(layout.rowFirst.size()) == maxRows) {
                layout.overflow = true;
                break;
            }
            layout.rowFirst.push_back(i);
            x = left;
        }
        layout.x.push_back(x);
        x += w + m.spacing;
    }
    layout.shown = i;
    if (layout.overflow) {
        // The last row gives up entries from its end until the overflow entry fits after them.
        const int rowStart = layout.rowFirst.back();
        // For example, with a row from 0 to 100, spacing 0, three entries of 40, one row and an
        // overflow entry of 30, the third entry does not fit, so shown is 2. The second ends at 80
        // and 80 + 30 is too far; the first ends at 40 and 70 fits, so shown becomes 1.
        while (layout.shown > rowStart) {
            const int last = layout.shown - 1;
            const int end = layout.x[static_cast<size_t>(last)] +
                            std::min(widths[static_cast<size_t>(last)], rowWidth) + m.spacing;
            if (end + m.overflowWidth <= right) {
                break;
            }
            --layout.shown;
        }
        layout.x.resize(static_cast<size_t>(layout.shown));
    }
    layout.height =
        static_cast<int>(layout.rowFirst.size()) * m.rowHeight + 2 * (m.panel + m.vMargin);
    return layout;
}

}  // namespace Forms::QtRendering
