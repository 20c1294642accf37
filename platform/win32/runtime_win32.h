// What the Win32 pieces of the forms runtime share: the event boundary, the message loop's
// delivery of one message, modal waits, twips and fonts.
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace Forms::Win32Rendering {

// Runs one event's handling. A runtime error raised inside is reported and the rest of the event
// abandoned; no C++ exception ever unwinds into user32 (which would end the process).
template <class Handler>
void RunEvent(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const RuntimeError& error) {
        ReportError(error);
    } catch (const std::bad_alloc&) {
        ReportError(RuntimeError(7, "Out of memory"));
    } catch (const std::exception& error) {
        ReportError(RuntimeError(51, std::string("Internal error: ") + error.what()));
    }
}

// Handles one message taken from the queue: the forms' keyboard (Tab, arrows, Enter on a
// button), then dispatching. A command posted to a form's window (a menu click) is delivered
// to the window's current procedure inside the event boundary.
void Deliver(MSG& msg);

// Runs the message loop until done() is true (checked after every message). A WM_QUIT met on the
// way is put back for the outer loop and ends the wait.
void WaitUntil(const std::function<bool()>& done);

// Wakes a waiting loop so that it checks its condition.
void Wake();

// The program's top-level windows that take input now, other than except; disabling them for a
// modal window, and enabling them again.
std::vector<HWND> DisableOtherWindows(HWND except);
void EnableWindows(const std::vector<HWND>& windows);

// Twips to pixels at the screen's logical DPI.
int TwipsToPixelsX(int32_t twips);
int TwipsToPixelsY(int32_t twips);

// The desktop's message font, which every control and prompt uses.
HFONT MessageFont();

// The form windows' top-level window that is active or, failing that, any visible one: the
// owner of a prompt or message box.
HWND ActiveProgramWindow();

// The instance of the program.
HINSTANCE Instance();

}  // namespace Forms::Win32Rendering
