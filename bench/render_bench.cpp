// The Qt rendering of menu bars and popups, on Qt's offscreen platform.
//
// A form of the forms runtime (a window of the main window's size) gets a menu bar in the
// window and menu service; the screen's bar is the runtime's projection of it. DrawMenuBar
// rebuilds the top level only and a popup reads its entries when it opens, so DrawMenuBar must
// cost the same whatever the popups hold.
//
// "cycle" figures include what a redraw leaves for the event loop: the widgets of the replaced
// entries are deleted later (deferred deletion), and the window is laid out and painted again.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <string>

#include "platform/forms_runtime/forms.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/popup_cascade.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service.h"

namespace {

Forms::FormDesign BenchDesign() {
    Forms::FormDesign design;
    design.Caption = "Render bench";
    design.ClientWidth = 3840;
    design.ClientHeight = 1545;
    design.Position = Forms::StartUpPosition::CenterScreen;
    return design;
}

class BenchForm : public Forms::Form {
  public:
    BenchForm() : Form(BenchDesign()) {}
};

// A shown form whose menu bar holds `popups` popups of `entries` items each. Unloaded at the
// end, which destroys the window with its menus.
class FormWithMenuBar {
  public:
    FormWithMenuBar(int popups, int entries) {
        form_.Show();
        hWnd_ = form_.hWnd();
        bar_ = CreateMenu();
        UINT id = 100;
        for (int p = 0; p < popups; ++p) {
            const HMENU popup = CreatePopupMenu();
            for (int i = 0; i < entries; ++i, ++id) {
                AppendMenuA(popup, MF_STRING, id, ("Item_" + std::to_string(id)).c_str());
            }
            AppendMenuA(bar_, MF_POPUP, PopupItemId(popup),
                        ("Submenu_" + std::to_string(p)).c_str());
        }
        SetMenu(hWnd_, bar_);
        Settle();
    }
    ~FormWithMenuBar() {
        form_.Unload();
        Settle();
    }
    FormWithMenuBar(const FormWithMenuBar&) = delete;
    FormWithMenuBar& operator=(const FormWithMenuBar&) = delete;

    HWND Window() const { return hWnd_; }
    HMENU Bar() const { return bar_; }
    Forms::QtRendering::MenuBarWidget* ScreenBar() const {
        return Forms::QtRendering::FormMenuBar(hWnd_);
    }
    QWidget* ScreenWindow() const { return Forms::QtRendering::FormWidget(hWnd_); }

    // The screen's popup of the bar entry at position, opened as a click opens it.
    Forms::QtRendering::PopupWindow* ScreenPopup(int position) const {
        return ScreenBar()->Open(position);
    }

    // Runs what the event loop would: deferred deletions and pending paints.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The window laid out and painted now.
    void Repaint() const { ScreenWindow()->repaint(); }

  private:
    BenchForm form_;
    HWND hWnd_{};
    HMENU bar_{};
};

bool BarShows(const FormWithMenuBar& f, int popups) {
    return f.ScreenBar() && f.ScreenBar()->isVisible() && f.ScreenBar()->EntryCount() == popups;
}

// DrawMenuBar alone: the service's notification and the rebuild of the bar's entries. The
// deferred deletions it leaves are run with the clock stopped.
void BM_DrawMenuBar_Call(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    FormWithMenuBar f(popups, entries);
    for (auto _ : state) {
        DrawMenuBar(f.Window());
        state.PauseTiming();
        FormWithMenuBar::Settle();
        state.ResumeTiming();
    }
    if (!BarShows(f, popups)) {
        state.SkipWithError("the screen's bar does not show the service's");
    }
    state.SetLabel(std::to_string(popups) + " popups of " + std::to_string(entries));
}

// DrawMenuBar and everything it causes before the next frame: deferred deletions, layout, paint.
void BM_DrawMenuBar_Cycle(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    FormWithMenuBar f(popups, entries);
    for (auto _ : state) {
        DrawMenuBar(f.Window());
        FormWithMenuBar::Settle();
        f.Repaint();
    }
    if (!BarShows(f, popups)) {
        state.SkipWithError("the screen's bar does not show the service's");
    }
    state.SetLabel(std::to_string(popups) + " popups of " + std::to_string(entries));
}

// Bars of 10 to 1,000 top-level popups of one item each: how the redraw grows with the bar.
BENCHMARK(BM_DrawMenuBar_Call)
    ->ArgNames({"popups", "entries"})
    ->ArgsProduct({{10, 100, 300, 1'000}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMenuBar_Cycle)
    ->ArgNames({"popups", "entries"})
    ->Args({1'000, 1})
    ->Unit(benchmark::kMillisecond);

// What the program's edits do to the bar: one popup appended (as "Add Item to Menu Bar" does)
// and taken off again (as deleting its last item does), each followed by DrawMenuBar and, when
// `painted`, by the window painted as the next frame would. Two redraws per iteration, each
// changing one entry of a shown bar.
void AppendRemove(benchmark::State& state, bool painted) {
    const int popups = static_cast<int>(state.range(0));
    FormWithMenuBar f(popups, 1);
    f.Repaint();
    const HMENU extra = CreatePopupMenu();
    AppendMenuA(extra, MF_STRING, 99, "Item_99");
    for (auto _ : state) {
        AppendMenuA(f.Bar(), MF_POPUP, PopupItemId(extra), "Submenu_new");
        DrawMenuBar(f.Window());
        if (painted) {
            f.Repaint();
        }
        RemoveMenu(f.Bar(), static_cast<UINT>(popups), MF_BYPOSITION);
        DrawMenuBar(f.Window());
        if (painted) {
            f.Repaint();
        }
        state.PauseTiming();
        FormWithMenuBar::Settle();
        state.ResumeTiming();
    }
    if (!BarShows(f, popups)) {
        state.SkipWithError("the screen's bar does not show the service's");
    }
    DestroyMenu(extra);
    state.SetLabel(std::to_string(popups) + " popups, one appended and removed" +
                   (painted ? ", painted" : ""));
}
void BM_DrawMenuBar_AppendRemove(benchmark::State& state) {
    AppendRemove(state, false);
}
BENCHMARK(BM_DrawMenuBar_AppendRemove)
    ->ArgName("popups")
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1'000)
    ->Arg(32'668)
    ->Unit(benchmark::kMillisecond);
// The flat tree up to the whole identifier space on the bar.
void BM_FlatBar_AddDeleteRedrawn(benchmark::State& state) {
    AppendRemove(state, true);
}
BENCHMARK(BM_FlatBar_AddDeleteRedrawn)
    ->ArgName("popups")
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(32'668)
    ->Unit(benchmark::kMillisecond);

// Every entry of a shown bar replaced: SetMenu alternates between two menu bars of `popups`
// popups each.
void BM_SetMenu_Replace(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    FormWithMenuBar f(popups, 1);
    const HMENU other = CreateMenu();
    for (int p = 0; p < popups; ++p) {
        const HMENU popup = CreatePopupMenu();
        AppendMenuA(popup, MF_STRING, 20'000 + static_cast<UINT_PTR>(p), "Item");
        AppendMenuA(other, MF_POPUP, PopupItemId(popup), ("Other_" + std::to_string(p)).c_str());
    }
    for (auto _ : state) {
        SetMenu(f.Window(), other);
        SetMenu(f.Window(), f.Bar());
        state.PauseTiming();
        FormWithMenuBar::Settle();
        state.ResumeTiming();
    }
    if (!BarShows(f, popups)) {
        state.SkipWithError("the screen's bar does not show the service's");
    }
    DestroyMenu(other);
    state.SetLabel(std::to_string(popups) + " popups, all replaced twice");
}
BENCHMARK(BM_SetMenu_Replace)
    ->ArgName("popups")
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1'000)
    ->Unit(benchmark::kMillisecond);

// Ten popups growing from 10 to 10,000 entries each: the redraw must not grow with them.
BENCHMARK(BM_DrawMenuBar_Call)
    ->ArgNames({"popups", "entries"})
    ->ArgsProduct({{10}, {10, 100, 1'000, 10'000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMenuBar_Cycle)
    ->ArgNames({"popups", "entries"})
    ->ArgsProduct({{10}, {10, 100, 1'000, 10'000}})
    ->Unit(benchmark::kMicrosecond);

// Qt alone, for the split: a QMenuBar of a shown window gets `menus` menus added and then
// removed one at a time, as a rebuild of the bar does, while the bar is visible (it lays out all
// its entries again on every change) or hidden (it does not).
void BM_QtMenuBarAddRemove(benchmark::State& state) {
    const bool visible = state.range(0) != 0;
    const int menus = static_cast<int>(state.range(1));
    QWidget window;
    auto* bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    window.resize(256, 103);
    window.show();
    bar->setVisible(visible);
    QList<QMenu*> made;
    for (int i = 0; i < menus; ++i) {
        made.append(new QMenu(QStringLiteral("Submenu_%1").arg(i), bar));
    }
    for (auto _ : state) {
        for (QMenu* menu : made) {
            bar->addMenu(menu);
        }
        for (QMenu* menu : made) {
            bar->removeAction(menu->menuAction());
        }
    }
    state.SetLabel(std::string(visible ? "visible" : "hidden") + " bar, " + std::to_string(menus) +
                   " menus");
}
BENCHMARK(BM_QtMenuBarAddRemove)
    ->ArgNames({"visible", "menus"})
    ->ArgsProduct({{1, 0}, {100, 1'000}})
    ->Unit(benchmark::kMillisecond);

// Popups of 10, 1,000 and 10,000 entries.
void PopupSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("entries")->Arg(10)->Arg(1'000)->Arg(10'000);
}

// Retitles the last entry of the bar's first popup in the service, so that the popup's next
// opening has to read its entries again.
void ChangeLastEntry(const FormWithMenuBar& f, int entries, int round) {
    const HMENU popup = GetSubMenu(f.Bar(), 0);
    const UINT last = static_cast<UINT>(entries - 1);
    ModifyMenuA(popup, last, MF_BYPOSITION | MF_STRING,
                static_cast<UINT_PTR>(GetMenuItemID(popup, static_cast<int>(last))),
                (round % 2 ? "Changed" : "Changed again"));
}

// The popup opened on screen: its visible rows measured, shown and painted ("open"); then
// closed, with what the event loop does after it has closed ("close"). Each is timed
// with the other's clock stopped.
void PopupOpenClose(benchmark::State& state, bool timeOpening, bool changed) {
    const int entries = static_cast<int>(state.range(0));
    FormWithMenuBar f(1, entries);
    int shown = 0;
    int round = 0;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            ChangeLastEntry(f, entries, ++round);
            state.ResumeTiming();
        }
        if (!timeOpening) {
            state.PauseTiming();
        }
        Forms::QtRendering::PopupWindow* popup = f.ScreenPopup(0);
        FormWithMenuBar::Settle();
        popup->repaint();
        shown = popup->RowCount();
        if (timeOpening) {
            state.PauseTiming();
        } else {
            state.ResumeTiming();
        }
        popup->hide();
        FormWithMenuBar::Settle();
        if (timeOpening) {
            state.ResumeTiming();
        }
    }
    if (shown != entries) {
        state.SkipWithError("the popup does not show the service's entries");
    }
    state.SetLabel(std::to_string(entries) + " entries");
}
// Opened again with its entries as they were, and opened after the service's entries have
// changed (the same: a popup reads only the rows it shows, each time it paints).
void BM_PopupOpen(benchmark::State& state) {
    PopupOpenClose(state, true, false);
}
void BM_PopupOpenChanged(benchmark::State& state) {
    PopupOpenClose(state, true, true);
}
void BM_PopupClose(benchmark::State& state) {
    PopupOpenClose(state, false, false);
}
BENCHMARK(BM_PopupOpen)->Apply(PopupSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupOpenChanged)->Apply(PopupSizes)->Unit(benchmark::kMillisecond);
// A fixed count: the clock stopped around the opening would make the library run the far
// longer opening until the closings alone add up to its minimum time.
BENCHMARK(BM_PopupClose)->Apply(PopupSizes)->Iterations(20)->Unit(benchmark::kMillisecond);

// The flat tree's bar: its first popup opened on screen, painted and closed.
void BM_FlatBar_OpenFirstPopup(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    FormWithMenuBar f(popups, 1);
    f.Repaint();
    int shown = 0;
    for (auto _ : state) {
        Forms::QtRendering::PopupWindow* popup = f.ScreenPopup(0);
        FormWithMenuBar::Settle();
        popup->repaint();
        shown = popup->RowCount();
        popup->hide();
        FormWithMenuBar::Settle();
    }
    if (shown != 1) {
        state.SkipWithError("the popup does not show the service's entries");
    }
    state.SetLabel(std::to_string(popups) + " popups on the bar");
}
BENCHMARK(BM_FlatBar_OpenFirstPopup)
    ->ArgName("popups")
    ->Arg(1'000)
    ->Arg(32'668)
    ->Unit(benchmark::kMillisecond);

// A person's click on the bar's first entry: the bar opens its popup, highlights the entry and
// paints; the popup is filled, shown and painted; then closed.
void BM_BarPopupClick(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    FormWithMenuBar f(popups, entries);
    f.Repaint();
    QWidget* bar = f.ScreenBar();
    const QPointF at = QPointF(f.ScreenBar()->EntryRect(0).center());
    const QPointF global = bar->mapToGlobal(at);
    int shown = 0;
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        FormWithMenuBar::Settle();
        auto* popup =
            qobject_cast<Forms::QtRendering::PopupWindow*>(QApplication::activePopupWidget());
        if (!popup) {
            state.SkipWithError("the click opened no popup");
            break;
        }
        popup->repaint();
        shown = popup->RowCount();
        popup->hide();
        FormWithMenuBar::Settle();
    }
    if (shown != entries) {
        state.SkipWithError("the popup does not show the service's entries");
    }
    state.SetLabel(std::to_string(popups) + " popups of " + std::to_string(entries));
}
BENCHMARK(BM_BarPopupClick)
    ->ArgNames({"popups", "entries"})
    ->Args({1, 10})
    ->Args({1, 1'000})
    ->Args({1, 10'000})
    ->Args({32'668, 1})
    ->Unit(benchmark::kMillisecond);

// What the screen's bar costs per entry on the flat tree, the whole identifier space as popups of
// one item each on the bar: heap bytes in use (mallinfo2) after the tree is built in the service,
// and after the shown window's bar has been brought in step with it.
void BM_FlatBarBytesPerEntry(benchmark::State& state) {
    const int popups = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FormWithMenuBar empty(0, 0);
        FormWithMenuBar::Settle();
        malloc_trim(0);
        const size_t start = mallinfo2().uordblks;
        const HMENU bar = CreateMenu();
        for (int p = 0; p < popups; ++p) {
            const HMENU popup = CreatePopupMenu();
            const std::string number = std::to_string(100 + p);
            AppendMenuA(popup, MF_STRING, 100 + static_cast<UINT_PTR>(p),
                        ("Item_" + number).c_str());
            AppendMenuA(bar, MF_POPUP, PopupItemId(popup), ("Submenu_" + number).c_str());
        }
        const size_t service = mallinfo2().uordblks;
        SetMenu(empty.Window(), bar);
        empty.Repaint();
        FormWithMenuBar::Settle();
        const size_t screen = mallinfo2().uordblks;
        const auto entries = static_cast<double>(2 * popups);
        state.counters["service_B_per_entry"] = static_cast<double>(service - start) / entries;
        state.counters["screen_B_per_entry"] = static_cast<double>(screen - service) / entries;
        state.counters["total_B_per_entry"] = static_cast<double>(screen - start) / entries;
        SetMenu(empty.Window(), HMENU{});
        DestroyMenu(bar);
    }
    state.SetLabel(std::to_string(popups) + " popups of one item on the bar");
}
BENCHMARK(BM_FlatBarBytesPerEntry)
    ->ArgName("popups")
    ->Arg(32'668)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The offscreen platform says, on every popup shown, what it cannot do (raise, grab); that is not
// news for a benchmark table.
QtMessageHandler previousHandler = nullptr;

void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(DropPlatformNotices);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
