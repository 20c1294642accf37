// What the pieces of the Qt rendering share among themselves (and with their tests). Not part
// of the forms runtime's API: forms and the menu engine never include it.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/window_service/window_service.h"

class QWidget;

namespace Forms::QtRendering {

class MenuBarWidget;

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
// The form's screen menu bar; nullptr until its window first has a menu bar.
MenuBarWidget* FormMenuBar(HWND hWnd);

// ---- Text ----------------------------------------------------------------------------------

// The program's UTF-8 text as a QString.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ---- Window titles (window_title.cpp) ------------------------------------------------------

// Sets a top-level window's title to the caption exactly: Qt's "[*]" placeholder shows as
// written, and an empty caption gives an empty title, not the program's name that Qt puts in
// its place.
void SetWindowTitle(QWidget* window, std::string_view caption);
// Once the window has its native window, and after Qt has written its title: an empty title
// stays empty on the screen.
void KeepTitleEmpty(QWidget* window);

// ---- Font fitting (font_fitting.cpp) --------------------------------------------------------

// The room a control's style leaves for its caption (a button's or option's contents, a frame's
// title label), in the control's coordinates; an empty rectangle for any other widget. The
// forms runtime shrinks a form's font until every caption fits in it (Renderer::CaptionFits);
// the client area takes the font, the menu bar, outside it, keeps the desktop's.
QRect CaptionRect(QWidget* control);

// ---- Option groups (option_groups.cpp) -------------------------------------------------------

// Gives the option buttons directly in container (the form itself when null) one Tab stop:
// Renderer::GroupTabStop's.
void GiveGroupTabStop(Form& form, const Control* container);
// From the first call on, an option group the focus leaves gives its Tab stop back to its
// selected option.
void WatchOptionFocus();

}  // namespace Forms::QtRendering
