// Where the entries of the screen's menu bar go: rows broken to the bar's width, and an overflow
// entry at the end of the last row for the entries the rows have no room for. Plain integers,
// no widget: the bar (menu_bar_widget.h) measures the entries and paints them where this says.
#pragma once

#include <vector>

namespace Forms::QtRendering {

// Where each entry of a bar goes for a given width, in the bar's coordinates.
struct BarMetrics {
    int panel = 0;    // the frame around the bar (PM_MenuBarPanelWidth)
    int hMargin = 0;  // PM_MenuBarHMargin
    int vMargin = 0;  // PM_MenuBarVMargin
    int spacing = 0;  // between entries of a row (PM_MenuBarItemSpacing)
    int rowHeight = 0;
    int overflowWidth = 0;  // the overflow entry's width
};

struct BarLayout {
    // rowFirst[r]: the first entry of row r. The rows hold entries [rowFirst[r], rowFirst[r+1]),
    // the last one up to `shown`; entries from `shown` on are in the overflow popup.
    std::vector<int> rowFirst;
    std::vector<int> x;  // each entry's left edge in its row
    int shown = 0;
    bool overflow = false;
    int height = 0;  // the bar's height
};

// Lays out entries of the given widths on a bar `width` wide with at most `maxRows` rows (at
// least one). An entry wider than a row gets a row of its own and is cut to the row's width.
// With more entries than the rows hold, the last row keeps room for the overflow entry.
BarLayout LayOutBar(const std::vector<int>& widths, int width, int maxRows, const BarMetrics& m);

}  // namespace Forms::QtRendering
