// What the pieces of the Win32 rendering share among themselves (and with their tests): the
// message loop's delivery of one message, modal waits, the program's windows, twips and the
// instance. Not part of the forms runtime's API: forms and the menu engine never include it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/window_system.h"

namespace Forms::Win32Rendering {

// ---- Window classes -------------------------------------------------------------------------

// A form's top-level window (its procedure Form::RuntimeWindowProc), the child window that
// fills its client area and holds the controls, and the text prompt's window. Everywhere the
// program or its tests name one of them, it names it through these.
inline constexpr const char* kFormClass = "OrvaneForm";
inline constexpr const char* kClientClass = "OrvaneClient";
inline constexpr const char* kPromptClass = "OrvanePrompt";
inline constexpr const wchar_t* kPromptClassW = L"OrvanePrompt";  // a Unicode window's class

// ---- Messages (program.cpp) -----------------------------------------------------------------

// Handles one message taken from the queue: the forms' keyboard (Tab, arrows, Enter on a
// button), then dispatching. A command or close posted to a form's window (a menu click, a
// button click, the close box) is delivered to the window's current procedure inside the event
// boundary.
void Deliver(MSG& msg);

// Runs the message loop until done() is true (checked after every message). A WM_QUIT met on the
// way is put back for the outer loop and ends the wait. With a dialog window given, its
// messages go through IsDialogMessageW first (the dialog keyboard: Tab, Enter, Esc).
void WaitUntil(const std::function<bool()>& done, HWND dialog = nullptr);

// Wakes a waiting loop so that it checks its condition.
void Wake();

// After every message the loop delivered: each form's window fitted to its menu bar as it is now
// and kept in the work area, and the focused control noted (form_window.cpp, window_fit.h).
void AfterMessage();

// ---- Modal windows (form_window.cpp) --------------------------------------------------------

// The loaded forms' windows that take input now, other than except, disabled for a modal window
// (a form shown modally, the prompt); and enabled again.
std::vector<HWND> DisableOtherWindows(HWND except);
void EnableWindows(const std::vector<HWND>& windows);

// The window of Renderer::ActiveOrVisibleForm: the owner of a prompt or a message box. nullptr
// when there is none.
HWND ActiveProgramWindow();

// ---- Keyboard (keyboard.cpp) ----------------------------------------------------------------

// The forms' keyboard; true when the key was handled.
bool HandleFormKey(const MSG& msg);

// ---- Layout (twips.cpp) ---------------------------------------------------------------------

// Twips to pixels at the screen's logical DPI: MulDiv(twips, LOGPIXELSX or Y, 1440).
int TwipsToPixelsX(int32_t twips);
int TwipsToPixelsY(int32_t twips);

// ---- Option groups (option_groups.cpp) ------------------------------------------------------

// The controls in window order, which is their tab order: by tab index, except that the options
// of one container stand together (in their own tab order) where the first of them would, so
// each option group is one run of windows. Frames, which take no focus, come first.
std::vector<Control*> WindowOrder(Form& form);

// Each option group's one Tab stop (WS_TABSTOP), at Renderer::GroupTabStop's option: Tab enters
// the group there, the arrows move within it.
void GiveGroupTabStops(Form& form);

// ---- The program (program.cpp) --------------------------------------------------------------

// The desktop's message font (the prompt's).
HFONT MessageFont();

HINSTANCE Instance();

// ---- Monitors of another dpi (form_window.cpp) ---------------------------------------------

// A WM_DPICHANGED to the form's window: the form takes the new dpi. Its client area, its
// controls' places and its font are those a start at that dpi gives (the same twips rule, the
// desktop's font at that dpi fitted to the captions); the window goes where the suggested
// rectangle puts it, a sizable one at its size, a fixed one at the size that keeps its client
// area.
void ChangeDpi(Form& form, int dpiX, int dpiY, const RECT* suggested);

// ---- Screen readers (accessibility.cpp) -----------------------------------------------------

// A screen reader's WM_GETOBJECT to a form's window: the form's client area (OBJID_CLIENT) and
// menu bar (OBJID_MENU) as accessible objects. False when the rendering does not answer
// (another object, or no accessibility libraries): the window system's default then.
bool AnswerGetObject(Form& form, WPARAM wParam, LPARAM lParam, LRESULT& result);
// The same for the Debug window (debug_window.h) and its list of lines (OBJID_CLIENT of each).
bool AnswerDebugGetObject(HWND hWnd, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace Forms::Win32Rendering
