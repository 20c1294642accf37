// What the menus cost in memory, in bytes per entry of the tree: in the window and menu service
// alone, on the main window's menu bar on screen (offscreen), after every popup of the bar has
// been opened and closed once, and for the chain, per nested popup held open.
//
// Heap bytes in use (glibc's mallinfo2: arena and mmapped blocks), read after the event loop
// has run what was left (deferred deletions, paints); the resident set beside it.
//
//     menu_memory_bench [--sizes 1000,4000,32668] [--max-depth 4000]
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/qt_bench.h"
#include "bench/tree_shapes.h"
#include "forms/frmOrvane.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/popup_cascade.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service.h"

namespace {

using BenchQt::Settle;

using BenchTrees::Shape;

double HeapBytes() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double RssBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0;
}

struct Reading {
    double heap;
    double rss;
};

Reading Read() {
    Settle();
    return {HeapBytes(), RssBytes()};
}

void Print(const std::string& what, const Reading& from, const Reading& to, double per) {
    std::printf("%-72s %9.0f bytes heap, %9.0f bytes RSS\n", what.c_str(),
                (to.heap - from.heap) / per, (to.rss - from.rss) / per);
}

std::vector<int> Sizes(int argc, char** argv, int& maxDepth) {
    std::vector<int> sizes{1'000, 4'000, 32'668};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string size; std::getline(list, size, ',');) {
                sizes.push_back(std::stoi(size));
            }
        } else if (std::string(argv[i]) == "--max-depth") {
            maxDepth = std::stoi(argv[i + 1]);
        }
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    BenchQt::PreferOffscreen();
    BenchQt::DropPlatformNotices();
    int maxDepth = 4'000;
    const std::vector<int> sizes = Sizes(argc, argv, maxDepth);
    QApplication app(argc, argv);
    auto& main = Forms::DefaultInstance<frmOrvane>();
    main.Show();
    Settle();
    const HWND hWnd = main.hWnd();
    const HMENU designBar = GetMenu(hWnd);

    for (const Shape shape : {BenchTrees::kFlat, BenchTrees::kChain, BenchTrees::kBalanced}) {
        for (const int items : sizes) {
            const std::string tag =
                std::string(BenchTrees::kShapeNames[shape]) + " " + std::to_string(items) + ": ";
            const Reading start = Read();
            const HMENU bar = CreateMenu();
            const int entries = BenchTrees::AppendShape(bar, shape, items, 100);
            const Reading inService = Read();
            Print(tag + "the tree in the service, per entry", start, inService, entries);
            SetMenu(hWnd, bar);
            const Reading onBar = Read();
            Print(tag + "on the screen's menu bar, per entry", start, onBar, entries);

            // The popups of the entries on the bar's rows, and the overflow popup (which holds
            // the entries there was no room for) once.
            Forms::QtRendering::MenuBarWidget* screenBar = Forms::QtRendering::FormMenuBar(hWnd);
            for (int entry = 0; entry <= screenBar->ShownCount(); ++entry) {
                if (Forms::QtRendering::PopupWindow* popup = entry < screenBar->ShownCount()
                                                                 ? screenBar->Open(entry)
                                                                 : screenBar->OpenOverflow()) {
                    Settle();
                    popup->hide();
                    Settle();
                }
            }
            const Reading openedOnce = Read();
            Print(tag + "every popup of the bar opened and closed once, per entry", start,
                  openedOnce, entries);

            if (shape == BenchTrees::kChain) {
                // Each level opened from the one above it, as the keyboard does.
                Forms::QtRendering::PopupWindow* menu = screenBar->Open(0);
                Settle();
                int depth = 1;
                while (menu && depth < std::min(items, maxDepth)) {
                    menu = menu->OpenRow(menu->RowCount() - 1);
                    ++depth;
                }
                const Reading open = Read();
                Print(tag + "per nested popup held open (" + std::to_string(depth) + " levels)",
                      openedOnce, open, depth);
                while (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                }
                Print(tag + "all closed again, per entry", start, Read(), entries);
            }
            SetMenu(hWnd, designBar);
            DestroyMenu(bar);
            Settle();
            std::fflush(stdout);
        }
    }
    main.Unload();
    Settle();
    return 0;
}
