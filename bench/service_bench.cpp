// The window and menu service's primitives on a menu of 10,000 entries.
//
// "Flat" is one popup holding 10,000 plain items (identifiers 100..10099); "tree" is a menu bar
// of 100 popups of 100 items each, the same 10,000 identifiers in pre-order. Reads go to the
// last entry, where a position or a search costs the most.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/window_service/window_service.h"

namespace {

constexpr int kEntries = 10'000;
constexpr UINT kFirstId = 100;
constexpr UINT kLastId = kFirstId + kEntries - 1;

std::string ItemCaption(UINT id) {
    return "Item_" + std::to_string(id);
}

// One popup of kEntries plain items. Built once; every benchmark leaves it as it found it.
HMENU FlatMenu() {
    static const HMENU menu = [] {
        const HMENU m = CreatePopupMenu();
        for (int i = 0; i < kEntries; ++i) {
            AppendMenuA(m, MF_STRING, kFirstId + i, ItemCaption(kFirstId + i).c_str());
        }
        return m;
    }();
    return menu;
}

// A menu bar of 100 popups of 100 items each.
HMENU TreeMenu() {
    static const HMENU bar = [] {
        const HMENU b = CreateMenu();
        UINT id = kFirstId;
        for (int p = 0; p < 100; ++p) {
            const HMENU popup = CreatePopupMenu();
            for (int i = 0; i < 100; ++i, ++id) {
                AppendMenuA(popup, MF_STRING, id, ItemCaption(id).c_str());
            }
            AppendMenuA(b, MF_POPUP, PopupItemId(popup), ("Submenu_" + std::to_string(p)).c_str());
        }
        return b;
    }();
    return bar;
}

void BM_GetMenuItemCount(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMenuItemCount(menu));
    }
}
BENCHMARK(BM_GetMenuItemCount);

void BM_GetMenuItemID_Last(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMenuItemID(menu, kEntries - 1));
    }
}
BENCHMARK(BM_GetMenuItemID_Last);

void BM_GetSubMenu_Last(benchmark::State& state) {
    const HMENU bar = TreeMenu();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetSubMenu(bar, 99));
    }
}
BENCHMARK(BM_GetSubMenu_Last);

void BM_GetMenuStringA_ByPosition_Last(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    char buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetMenuStringA(menu, kEntries - 1, buffer, sizeof buffer, MF_BYPOSITION));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetMenuStringA_ByPosition_Last);

// By command the service searches: the last item is the worst case that still finds something.
void BM_GetMenuStringA_ByCommand_LastOfFlat(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    char buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetMenuStringA(menu, kLastId, buffer, sizeof buffer, MF_BYCOMMAND));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetMenuStringA_ByCommand_LastOfFlat);

void BM_GetMenuStringA_ByCommand_LastOfTree(benchmark::State& state) {
    const HMENU bar = TreeMenu();
    char buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMenuStringA(bar, kLastId, buffer, sizeof buffer, MF_BYCOMMAND));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetMenuStringA_ByCommand_LastOfTree);

void BM_GetMenuStringA_ByCommand_MissingOfTree(benchmark::State& state) {
    const HMENU bar = TreeMenu();
    char buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetMenuStringA(bar, kLastId + 1, buffer, sizeof buffer, MF_BYCOMMAND));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetMenuStringA_ByCommand_MissingOfTree);

// Where an insertion or removal happens, as a fraction of the menu: front, middle, end.
UINT PositionFor(const benchmark::State& state) {
    return static_cast<UINT>(static_cast<int64_t>(kEntries) * state.range(0) / 2);
}

void SetPositionLabel(benchmark::State& state) {
    static const char* const kLabels[] = {"front", "middle", "end"};
    state.SetLabel(kLabels[state.range(0)]);
}

// One insertion and the removal that restores the size: the program's edit pair.
void BM_InsertThenRemove(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    const UINT position = PositionFor(state);
    for (auto _ : state) {
        InsertMenuA(menu, position, MF_BYPOSITION, 40000, "Item_new");
        RemoveMenu(menu, position, MF_BYPOSITION);
    }
    SetPositionLabel(state);
}
BENCHMARK(BM_InsertThenRemove)->DenseRange(0, 2);

// The two halves timed apart: a batch of insertions (or removals) is timed, and the menu is put
// back to 10,000 entries with the clock stopped, so the pause costs once per batch.
constexpr int kBatch = 64;

void BM_InsertMenuA(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    const UINT position = PositionFor(state);
    while (state.KeepRunningBatch(kBatch)) {
        for (int i = 0; i < kBatch; ++i) {
            InsertMenuA(menu, position, MF_BYPOSITION, 40000, "Item_new");
        }
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) {
            RemoveMenu(menu, position, MF_BYPOSITION);
        }
        state.ResumeTiming();
    }
    SetPositionLabel(state);
}
BENCHMARK(BM_InsertMenuA)->DenseRange(0, 2);

void BM_RemoveMenu(benchmark::State& state) {
    const HMENU menu = FlatMenu();
    const UINT position = PositionFor(state);
    while (state.KeepRunningBatch(kBatch)) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) {
            InsertMenuA(menu, position, MF_BYPOSITION, 40000, "Item_new");
        }
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i) {
            RemoveMenu(menu, position, MF_BYPOSITION);
        }
    }
    SetPositionLabel(state);
}
BENCHMARK(BM_RemoveMenu)->DenseRange(0, 2);

}  // namespace
