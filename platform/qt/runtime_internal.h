// What the pieces of the Qt rendering share among themselves (and with their tests). Not part
// of the forms runtime's API: forms and the menu engine never include it.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

#include "platform/forms.h"
#include "platform/window_service.h"

class QWidget;
class QMenuBar;

namespace Forms::QtRendering {

// ---- Messages -------------------------------------------------------------------------------

// Delivers the message through the window's current procedure (SendMessageA) once control is
// back in the event loop, inside the event boundary. A window destroyed meanwhile gets nothing:
// handles are never reused, so the send just fails. Nor does a window that a modal window
// disables when the message comes due: every queued message is input (a click, a menu command,
// the close box), and input to a disabled window is discarded.
void PostMessageQueued(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- Layout ---------------------------------------------------------------------------------

// pixels = twips x dpi / 1440, rounded to the nearest pixel.
int TwipsToPixels(int32_t twips, qreal dpi);
// With the primary screen's logical dpi, horizontally and vertically.
int TwipsToPixelsX(int32_t twips);
int TwipsToPixelsY(int32_t twips);

// ---- Lookup (for the rendering's tests) -----------------------------------------------------

// The top-level widget of the loaded form with that window; nullptr for any other handle.
QWidget* FormWidget(HWND hWnd);
// The widget of a loaded control, by the control's window; nullptr for any other handle.
QWidget* ControlWidget(HWND hWnd);
// The client area of a loaded form (the parent of its controls).
QWidget* FormClientArea(HWND hWnd);
// The form's QMenuBar; nullptr until its window first has a menu bar.
QMenuBar* FormMenuBar(HWND hWnd);

// ---- Loaded forms (program.cpp) -------------------------------------------------------------

void FormLoaded(Form& form);
// When the last form goes while the program's loop runs, the loop ends.
void FormUnloaded(Form& form);
std::vector<Form*> LoadedForms();

// Destroys a loaded form's window and controls without running Form_Unload, as the end of the
// program does with forms still loaded.
void DiscardForm(Form& form);

}  // namespace Forms::QtRendering
