// orvane.exe run as its own process, for the tests that drive it from outside: started with its
// standard output and error on a pipe, its windows waited for by title, its buttons pressed and
// its prompts answered through window messages, its output read at the end.
#pragma once

#include <string>

#include "platform/window_system.h"

namespace WinTest {

inline constexpr DWORD kProcessWaitMs = 10000;

struct StartedProgram {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
};

// Starts the program (path: a Windows path) with the arguments (" --flag", each with its blank).
// Without output it has no standard handles and no console, as when started from Explorer.
StartedProgram StartProgram(const std::string& path, const std::string& arguments,
                            bool withOutput = true);
// Everything the program wrote; the handles closed.
std::string FinishProgram(StartedProgram& started);
DWORD ExitCodeOf(const StartedProgram& started);

// A visible top-level window with that title, other than the one given, waited for; nullptr
// if none came.
HWND WaitForWindow(const char* title, HWND other = nullptr);
// BM_CLICK, sent with a time limit.
void PressButton(HWND button);
// Answers the next "Add menu" prompt (not the one answered before) with the text; returns it.
HWND AnswerPrompt(const std::string& text, HWND previous);

}  // namespace WinTest
