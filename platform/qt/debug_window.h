// The Debug window: in a debugging build every line of the debug output is shown in a window of
// its own as well, titled "Debug". It is not a form: it never keeps the program alive, goes when
// the last form is unloaded, and a modal window does not disable it. Not part of the forms
// runtime's API; the tests and benchmarks look inside it.
#pragma once

#include <string_view>

class QPlainTextEdit;
class QWidget;

namespace Forms::QtRendering {

// The lines the window keeps, the last ones: the largest dump the program can make (two rows
// for each of at most 32,767 items, one popup each, and the heading) with room to spare: some
// 20 MB of text and document (bench/debug_window_bench). Older lines go as new ones come.
inline constexpr int kDebugWindowLines = 70'000;

// From the first call on (the first form window made, in a debugging build), the debug output
// is shown in the Debug window as well.
void InstallDebugWindow();

// The lines written so far reach the window (it appears if hidden) once the event loop runs
// again: however many lines one event writes, they are appended in one go.
void ShowDebugLines(std::string_view lines);

// The window and its text go (the last form was unloaded, or the program ends).
void CloseDebugWindow();

// For the tests and benchmarks: the window (nullptr until the first line), its text, and the
// lines still waiting for the event loop put into the widget at once.
QWidget* DebugWindow();
QPlainTextEdit* DebugWindowText();
void FlushDebugWindow();

}  // namespace Forms::QtRendering
