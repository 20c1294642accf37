// The Debug window on Win32: in a debugging build every line of the debug output is shown in a
// window of its own as well, titled "Debug": its lines in a list box in a fixed-pitch font, and a
// button that clears it. It is not a form: it never keeps the program alive, goes when the
// last form is unloaded, and a modal form or prompt does not disable it (they disable the
// forms' windows only). Not part of the forms runtime's API; the tests look inside it.
#pragma once

#include <string_view>

#include "platform/window_system.h"

namespace Forms::Win32Rendering {

// The lines the window keeps, the last ones: the largest dump the program can make (two rows
// for each of at most 32,767 items, one popup each, and the heading) with room to spare. Older
// lines go as new ones come.
inline constexpr int kDebugWindowLines = 70'000;

// From the first call on (the first form window made, in a debugging build), the debug output
// is shown in the Debug window as well.
void InstallDebugWindow();

// The lines written so far reach the window (it appears if hidden, without being activated)
// once the message loop takes the message this posts: however many lines come before, they
// are appended in one go.
void ShowDebugLines(std::string_view lines);

// The window goes (the last form was unloaded, or the program ends).
void CloseDebugWindow();

// The window (nullptr until the first line) and its list of lines (a LISTBOX), for the screen
// readers' objects and the tests; and, for the tests, the waiting lines added at once.
HWND DebugWindow();
HWND DebugWindowText();
void FlushDebugWindow();

}  // namespace Forms::Win32Rendering
