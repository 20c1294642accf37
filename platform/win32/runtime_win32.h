// What the Win32 renderer's files share: the message loop's delivery of one message, modal
// waits, the program's windows, twips and the instance. Not part of the forms runtime's API.
#pragma once

#include <functional>
#include <vector>

#include "platform/window_system.h"

namespace Forms::Win32Rendering {

// Handles one message taken from the queue: the forms' keyboard (Tab, arrows, Enter on a
// button), then dispatching. A command or close posted to a form's window (a menu click, a
// button click, the close box) is delivered to the window's current procedure inside the event
// boundary.
void Deliver(MSG& msg);

// Runs the message loop until done() is true (checked after every message). A WM_QUIT met on the
// way is put back for the outer loop and ends the wait. With a dialog window given, its
// messages go through IsDialogMessageA first (the dialog keyboard: Tab, Enter, Esc).
void WaitUntil(const std::function<bool()>& done, HWND dialog = nullptr);

// Wakes a waiting loop so that it checks its condition.
void Wake();

// The loaded forms' windows that take input now, other than except, disabled for a modal window;
// and enabled again.
std::vector<HWND> DisableOtherWindows(HWND except);
void EnableWindows(const std::vector<HWND>& windows);

// The form window that is active or, failing that, any visible one that takes input: the owner
// of a prompt or a message box. nullptr when there is none.
HWND ActiveProgramWindow();

// The forms' keyboard; true when the key was handled (forms_windows.cpp).
bool HandleFormKey(const MSG& msg);

// Twips to pixels at the screen's logical DPI: MulDiv(twips, LOGPIXELSX or Y, 1440).
int TwipsToPixelsX(int32_t twips);
int TwipsToPixelsY(int32_t twips);

// The desktop's message font (the prompt's).
HFONT MessageFont();

HINSTANCE Instance();

}  // namespace Forms::Win32Rendering
