// The dump of the flat 32,668-item tree (65,336 rows and the heading) as a user waits for it:
// the main window's "Dump  to Debug Window" pressed, until the rows are in the Debug window and
// it is painted; next to it, in the same run, the same press with the rows going to standard
// error only (pointed at /dev/null, then at a file), the anchor. Then what the window costs
// once it holds the rows: scrolling it from end to top and painting, and its resident memory.
//
// Run in a release build with the trace (./dev bench); QT_QPA_PLATFORM chooses the platform
// (offscreen unless set).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/qt_bench.h"
#include "bench/tree_shapes.h"
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/qt/debug_window.h"

namespace {

constexpr int kItems = 32668;
constexpr const char* kDump = "Dump  to Debug Window";

frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

QPushButton* DumpButton() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text() == kDump) {
                return button;
            }
        }
    }
    return nullptr;
}

// The button pressed as a click does; the click comes to the program as a queued message, and
// the dump runs when the event loop takes it.
void PressDump() {
    DumpButton()->click();
    QCoreApplication::processEvents();
}

// The main window on screen with the flat tree on its menu bar, once for all the benchmarks.
void LoadTheProgram() {
    static const bool loaded = [] {
        Main().Load();
        BenchQt::Settle();
        const HMENU bar = CreateMenu();
        BenchTrees::AppendShape(bar, BenchTrees::kFlat, kItems, 100);
        SetMenu(Main().hWnd(), bar);
        DrawMenuBar(Main().hWnd());
        BenchQt::Settle();
        return true;
    }();
    (void)loaded;
}

// Standard error pointed at a file for the guard's life.
class StandardErrorTo {
  public:
    explicit StandardErrorTo(const char* path) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int target = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(target, STDERR_FILENO);
        close(target);
    }
    ~StandardErrorTo() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    StandardErrorTo(const StandardErrorTo&) = delete;
    StandardErrorTo& operator=(const StandardErrorTo&) = delete;

  private:
    int saved_ = -1;
};

std::string TemporaryFile() {
    return (std::filesystem::temp_directory_path() / "orvane-dump-bench.txt").string();
}

// The press of the button, and the rows into standard error alone: the Debug window is not
// told (as in a build without it).
void BM_Dump_StandardError(benchmark::State& state) {
    LoadTheProgram();
    const std::string path = state.range(0) == 0 ? "/dev/null" : TemporaryFile();
    const Forms::Debug::Window window = Forms::Debug::SetWindow(nullptr);
    {
        const StandardErrorTo redirected(path.c_str());
        for (auto _ : state) {
            PressDump();
        }
    }
    Forms::Debug::SetWindow(window);
    state.SetLabel(state.range(0) == 0 ? "to /dev/null" : "to a file");
    state.counters["rows"] = 2 * kItems;
}
BENCHMARK(BM_Dump_StandardError)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The press, the rows into standard error (/dev/null) and into the Debug window, until the
// window has them all and is painted. The window starts empty (0) or full, its 100,000 lines
// kept, so that as many go as come (1).
void BM_Dump_DebugWindow(benchmark::State& state) {
    LoadTheProgram();
    const StandardErrorTo redirected("/dev/null");
    for (auto _ : state) {
        state.PauseTiming();
        if (QPlainTextEdit* text = Forms::QtRendering::DebugWindowText()) {
            text->clear();
            if (state.range(0) == 1) {
                PressDump();
                Forms::QtRendering::FlushDebugWindow();
                PressDump();
                Forms::QtRendering::FlushDebugWindow();
            }
        }
        BenchQt::Settle();
        state.ResumeTiming();

        PressDump();
        Forms::QtRendering::FlushDebugWindow();
        QPlainTextEdit* text = Forms::QtRendering::DebugWindowText();
        text->viewport()->repaint();
        benchmark::DoNotOptimize(text->blockCount());
    }
    state.SetLabel(state.range(0) == 0 ? "into an empty window" : "into a full window");
    state.counters["lines"] = Forms::QtRendering::DebugWindowText()->blockCount();
}
BENCHMARK(BM_Dump_DebugWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// With a dump in the window: the view scrolled to the top and painted, and back to the end.
void BM_DebugWindow_ScrollAndPaint(benchmark::State& state) {
    LoadTheProgram();
    {
        const StandardErrorTo redirected("/dev/null");
        PressDump();
        Forms::QtRendering::FlushDebugWindow();
    }
    QPlainTextEdit* text = Forms::QtRendering::DebugWindowText();
    QScrollBar* scroll = text->verticalScrollBar();
    for (auto _ : state) {
        scroll->setValue(0);
        text->viewport()->repaint();
        scroll->setValue(scroll->maximum());
        text->viewport()->repaint();
    }
    state.counters["lines"] = text->blockCount();
}
BENCHMARK(BM_DebugWindow_ScrollAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// What the window keeps: resident memory with the window gone, and with the dump in it (the
// whole of one dump, 65,339 lines), and with the most it keeps (100,000 lines).
void BM_DebugWindow_Memory(benchmark::State& state) {
    LoadTheProgram();
    const StandardErrorTo redirected("/dev/null");
    long empty = 0;
    long oneDump = 0;
    long full = 0;
    for (auto _ : state) {
        Forms::QtRendering::CloseDebugWindow();
        BenchQt::Settle();
        malloc_trim(0);
        empty = ResidentBytes();
        PressDump();
        Forms::QtRendering::FlushDebugWindow();
        BenchQt::Settle();
        malloc_trim(0);
        oneDump = ResidentBytes();
        PressDump();
        Forms::QtRendering::FlushDebugWindow();
        BenchQt::Settle();
        malloc_trim(0);
        full = ResidentBytes();
    }
    state.counters["one_dump_MB"] = static_cast<double>(oneDump - empty) / 1e6;
    state.counters["full_MB"] = static_cast<double>(full - empty) / 1e6;
    state.counters["bytes_per_line"] =
        static_cast<double>(full - empty) / Forms::QtRendering::kDebugWindowLines;
}
BENCHMARK(BM_DebugWindow_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchQt::PreferOffscreen();
    BenchQt::DropPlatformNotices();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Main().Unload();
    BenchQt::Settle();
    std::remove(TemporaryFile().c_str());
    return 0;
}
