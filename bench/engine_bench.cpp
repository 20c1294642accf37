// The menu engine (namespace Menu) on trees of 1,000 and 32,668 items, the largest tree the
// program can make (identifiers 100..32767).
//
// Shapes, each holding the items in pre-order with identifiers from 100 up:
// - flat: the menu bar holds one popup per item, each popup one item (what "Add Item to Menu
//   Bar" makes, over and over);
// - chain: each popup holds one item and then the next popup, as deep as there are items;
// - balanced: popups of about cbrt(items) entries, three levels of popups above the items.
// Every search asks for the last item or popup in pre-order, its worst case that still finds
// something. Nothing is cached, so the figures scale with the number of entries walked.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/window_service/window_service.h"

namespace {

constexpr int32_t kFirstId = 100;

enum Shape : int64_t { kFlat = 0, kChain = 1, kBalanced = 2 };
const char* const kShapeNames[] = {"flat", "chain", "balanced"};

std::string ItemCaption(int32_t id) {
    return "Item_" + std::to_string(id);
}

// A tree built through the window and menu service, destroyed with its window.
struct Tree {
    HWND window;
    HMENU bar;
    int32_t lastId = 0;
    HMENU lastPopup;  // the last popup in pre-order
    int entries = 0;  // plain items and popup entries

    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    Tree() : window(CreateWindowA(NoOpWindowProc, HWND{})), bar(CreateMenu()) {
        SetMenu(window, bar);
    }
    ~Tree() { DestroyWindow(window); }

    static LRESULT NoOpWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

    HMENU NewPopup() { return CreatePopupMenu(); }
    void AddItem(HMENU menu, int32_t id) {
        AppendMenuA(menu, MF_STRING, static_cast<UINT>(id), ItemCaption(id).c_str());
        lastId = id;
        ++entries;
    }
    void AddPopup(HMENU menu, HMENU popup, int number) {
        AppendMenuA(menu, MF_POPUP, PopupItemId(popup),
                    ("Submenu_" + std::to_string(number)).c_str());
        ++entries;
    }
};

// Fills tree with `items` items in the shape, identifiers from 100 up.
void Build(Tree& tree, Shape shape, int items) {
    int32_t id = kFirstId;
    switch (shape) {
        case kFlat:
            for (int i = 0; i < items; ++i) {
                const HMENU popup = tree.NewPopup();
                tree.AddItem(popup, id++);
                tree.AddPopup(tree.bar, popup, i);
                tree.lastPopup = popup;
            }
            break;
        case kChain: {
            // Built from the bottom up, so each popup is attached to one that hangs nowhere yet.
            std::vector<HMENU> levels(items);
            for (auto& level : levels) {
                level = tree.NewPopup();
            }
            for (int i = items - 1; i >= 0; --i) {
                tree.AddItem(levels[i], kFirstId + i);
                if (i + 1 < items) {
                    tree.AddPopup(levels[i], levels[i + 1], i + 1);
                }
            }
            tree.AddPopup(tree.bar, levels[0], 0);
            tree.lastId = kFirstId + items - 1;
            tree.lastPopup = levels.back();
            break;
        }
        case kBalanced: {
            const int fanout = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(items))));
            int number = 0;
            for (int a = 0; a < fanout && id < kFirstId + items; ++a) {
                const HMENU outer = tree.NewPopup();
                for (int b = 0; b < fanout && id < kFirstId + items; ++b) {
                    const HMENU inner = tree.NewPopup();
                    for (int c = 0; c < fanout && id < kFirstId + items; ++c) {
                        tree.AddItem(inner, id++);
                    }
                    tree.AddPopup(outer, inner, number++);
                    tree.lastPopup = inner;
                }
                tree.AddPopup(tree.bar, outer, number++);
            }
            break;
        }
    }
}

void Describe(benchmark::State& state, const Tree& tree) {
    state.SetLabel(std::string(kShapeNames[state.range(0)]) + ", " +
                   std::to_string(state.range(1)) + " items, " + std::to_string(tree.entries) +
                   " entries");
}

void TreeArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "items"});
    b->ArgsProduct({{kFlat, kChain, kBalanced}, {1'000, 32'668}});
    b->Unit(benchmark::kMicrosecond);
}

void BM_FindMenuItem_Last(benchmark::State& state) {
    Tree tree;
    Build(tree, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    HMENU found{};
    int32_t position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Menu::FindMenuItem(tree.bar, tree.lastId, found, position));
    }
    if (!Menu::FindMenuItem(tree.bar, tree.lastId, found, position)) {
        state.SkipWithError("the last item was not found");
    }
    Describe(state, tree);
}
BENCHMARK(BM_FindMenuItem_Last)->Apply(TreeArgs);

void BM_FindParentMenu_Last(benchmark::State& state) {
    Tree tree;
    Build(tree, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    HMENU parent{};
    int32_t position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Menu::FindParentMenu(tree.bar, tree.lastPopup, parent, position));
    }
    if (Menu::FindParentMenu(tree.bar, tree.lastPopup, parent, position) != -1) {
        state.SkipWithError("the last popup's entry was not found");
    }
    Describe(state, tree);
}
BENCHMARK(BM_FindParentMenu_Last)->Apply(TreeArgs);

void BM_GetMenuCaption_Last(benchmark::State& state) {
    Tree tree;
    Build(tree, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Menu::GetMenuCaption(tree.window, tree.lastId));
    }
    if (Menu::GetMenuCaption(tree.window, tree.lastId) != ItemCaption(tree.lastId)) {
        state.SkipWithError("wrong caption for the last item");
    }
    Describe(state, tree);
}
BENCHMARK(BM_GetMenuCaption_Last)->Apply(TreeArgs);

// A sink that takes every character and keeps none: the rows are formatted and handed over,
// and no I/O is measured.
class NullBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_DumpMenu(benchmark::State& state) {
    Tree tree;
    Build(tree, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    NullBuffer buffer;
    std::ostream sink(&buffer);
    std::ostream* previous = Forms::Debug::SetSink(&sink);
    for (auto _ : state) {
        Menu::DumpMenu(tree.bar);
    }
    Forms::Debug::SetSink(previous);
    state.SetItemsProcessed(state.iterations() * tree.entries);
    Describe(state, tree);
    state.counters["trace"] = Forms::Debug::Enabled ? 1 : 0;
}
BENCHMARK(BM_DumpMenu)->Apply(TreeArgs);

// The same walk into the default sink, standard error, pointed at /dev/null for the run: what
// the rows cost once they reach a file descriptor (the stream writes them unbuffered).
void BM_DumpMenu_Stderr(benchmark::State& state) {
    Tree tree;
    Build(tree, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    std::ostream* previous = Forms::Debug::SetSink(nullptr);
    for (auto _ : state) {
        Menu::DumpMenu(tree.bar);
    }
    Forms::Debug::SetSink(previous);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    close(devNull);
    state.SetItemsProcessed(state.iterations() * tree.entries);
    Describe(state, tree);
    state.counters["trace"] = Forms::Debug::Enabled ? 1 : 0;
}
BENCHMARK(BM_DumpMenu_Stderr)->Apply(TreeArgs);

// DeleteMenuItem on the only item of the innermost of `depth` nested popups, each the only
// entry of the one above, hung at the end of the menu bar below a tree of items - 1 items: the
// cascade removes the item and the `depth` popup entries, searching the whole tree once per
// emptied popup. Depth 0 deletes one item of a two-item popup (no search) and is timed together
// with putting the item back; for the others the removed part is put back with the clock stopped.
void BM_DeleteMenuItem_Cascade(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    const int depth = static_cast<int>(state.range(2));
    Tree tree;
    Build(tree, shape, items - 1);
    const int32_t id = kFirstId + items - 1;

    // chain[0] hangs from the menu bar, chain[depth - 1] holds the item.
    std::vector<HMENU> chain(std::max(depth, 1));
    for (auto& popup : chain) {
        popup = CreatePopupMenu();
    }
    auto attach = [&] {
        if (depth == 0) {
            AppendMenuA(chain[0], MF_STRING, 40000, "Item_keep");
        }
        AppendMenuA(chain.back(), MF_STRING, static_cast<UINT>(id), ItemCaption(id).c_str());
        for (int i = depth - 1; i > 0; --i) {
            AppendMenuA(chain[i - 1], MF_POPUP, PopupItemId(chain[i]), "Submenu_c");
        }
        AppendMenuA(tree.bar, MF_POPUP, PopupItemId(chain[0]), "Submenu_c");
    };
    attach();
    const int barCount = GetMenuItemCount(tree.bar);
    for (auto _ : state) {
        Menu::DeleteMenuItem(tree.bar, chain.back(), GetMenuItemCount(chain.back()) - 1);
        if (depth == 0) {
            // Too quick for the clock to stop around it: timed with its re-insertion.
            AppendMenuA(chain[0], MF_STRING, static_cast<UINT>(id), ItemCaption(id).c_str());
            continue;
        }
        state.PauseTiming();
        attach();
        state.ResumeTiming();
    }
    if (GetMenuItemCount(tree.bar) != barCount) {
        state.SkipWithError("the cascade did not restore");
    }
    Menu::DeleteMenuItem(tree.bar, chain.back(), GetMenuItemCount(chain.back()) - 1);
    const bool removedAll =
        depth > 0 ? GetMenuItemCount(tree.bar) == barCount - 1 : GetMenuItemCount(chain[0]) == 1;
    if (!removedAll) {
        state.SkipWithError("the cascade did not remove what it should");
    }
    state.SetLabel(std::string(kShapeNames[shape]) + ", " + std::to_string(items) +
                   " items, cascade " + std::to_string(depth));
}
BENCHMARK(BM_DeleteMenuItem_Cascade)
    ->ArgNames({"shape", "items", "depth"})
    ->ArgsProduct({{kFlat, kChain, kBalanced}, {1'000, 32'668}, {0, 1, 4, 50}})
    ->Unit(benchmark::kMicrosecond);

// What stopping and restarting the clock adds to each cascade iteration above (depth 1 and 50).
void BM_PauseResumeOverhead(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PauseResumeOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace
