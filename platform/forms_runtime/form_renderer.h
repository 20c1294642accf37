// The renderer seam: what the forms runtime's toolkit-free core asks of the renderer that puts
// forms on screen. platform/qt implements it on Qt Widgets, platform/win32 on real user32
// windows; each also implements the public functions of forms.h that only a renderer can
// (InputBox, ReportError, RunProgram). What the core offers a renderer in return (the rules both
// follow, program start and end) is in renderer_support.h.
//
// The core keeps everything a form is (its loaded state, captions, controls, design-time menus,
// messages) and the rules of showing it: when it is placed and where it is centred, which
// control takes the focus, an option group's tab stop, how the font shrinks to fit the captions,
// the modal Show (form_show.cpp, option_groups.cpp, font_fitting.cpp). It calls the
// window-system functions for menus and messages itself and asks these functions only for what
// needs the screen. The renderer keeps what it needs for a loaded form or control in its own
// view, derived from FormView or ControlView; the core owns the view while the form is loaded
// and deletes it when the form unloads. Input reaches a form only as messages through its
// window's current procedure (SendMessageA), each inside the renderer's event boundary, which
// reports a RuntimeError and abandons the rest of that event (see forms.h). All calls come on
// the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/forms_runtime/forms.h"

namespace Forms::Renderer {

// What a modal Show waits on. Unloading the form (its view going) ends it; `ended` covers an
// unload that comes before the wait has started.
struct ModalShow {
    bool ended = false;
    // The windows the renderer took input from for the modal form (BeginModal), given back by
    // EndModal.
    std::vector<HWND> disabled;
};

// A loaded form on screen. Deleting it takes the form off the screen (its window is already
// destroyed by then) and ends a modal Show that waits for it (form_show.cpp).
struct FormView {
    virtual ~FormView();
    HWND hWnd{};             // the form's window
    bool shownOnce = false;  // placed and focused at its first showing
    ModalShow* modal = nullptr;
};

// A loaded control on screen.
struct ControlView {
    virtual ~ControlView() = default;
    HWND hWnd{};  // the control's window
};

// ---- Form windows ----------------------------------------------------------------------------

// Makes the form's window, a top-level window with Form::RuntimeWindowProc as its procedure,
// and puts it on screen hidden, in its design state: caption, border, buttons, icon, and a client
// area of the design size below the place of a menu bar. Its close box sends WM_CLOSE to the
// window and leaves it open. Returns nullptr, or a view without a window, when the window cannot
// be made.
std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design);

// Runs once the form's controls and its design-time menus are made and its font fitted: the
// controls take their tab order and the fitted font, and the window its size.
void FinishForm(Form& form);

// Puts the window where it goes before it is first shown: with `centred`, the whole window,
// frame included, centred over the window of `over` (a loaded form's view) or, when that is
// null, on the screen's work area; without, where the window system put it.
void PlaceWindow(FormView& view, bool centred, FormView* over);

// Shows the form's window (kept above owner's when given) and activates it.
void ShowFormWindow(Form& form, Form* owner);

// Gives the focus to the control's window or, with none, to the form's window itself (a
// renderer whose windows keep a focus of their own may leave that to them).
void FocusControl(FormView& form, ControlView* control);

// What a message to a form's window that neither a subclass nor the runtime handled gets: the
// window system's default handling (DefWindowProcA), with whatever the renderer's window frame
// adds to it (on Win32: the client area under the menu bar, the focus coming back, screen
// readers' WM_GETOBJECT, WM_DPICHANGED).
LRESULT DefaultFormMessage(FormView& view, UINT uMsg, WPARAM wParam, LPARAM lParam);

bool IsFormVisible(FormView& view);
// The window is the active window of the desktop.
bool IsFormActive(FormView& view);
// The window is visible and takes input (no modal window has taken it).
bool FormTakesInput(FormView& view);
void SetFormCaption(FormView& view, std::string_view caption);

// Destroys the form's window with DestroyWindow (its controls' windows and its menu bar go with
// it); the view stops following the window first.
void DestroyFormWindow(FormView& view);

// A form has been unloaded and is off the list of loaded forms; with none left, the program's
// message loop ends once the current event has been handled (which may load another form).
void FormUnloaded();

// False once the renderer has gone at the end of the process: a form's destructor then leaves
// its loaded state alone.
bool IsRunning();

// ---- Modal windows ---------------------------------------------------------------------------

// The program's other windows take no input while the form is shown modally; the renderer
// may keep what it took from them in show.disabled.
void BeginModal(FormView& view, ModalShow& show);
// They take input again (before the modal window goes, so the window system activates its
// owner rather than another program's window). Twice is the same as once.
void EndModal(ModalShow& show);
// Runs the event loop until done() is true, checked when Wake is called (the program quitting
// ends the wait too).
void WaitUntil(const std::function<bool()>& done);
void Wake();

// ---- Fonts -----------------------------------------------------------------------------------

// The font a form's controls start with (the desktop's), as the renderer counts its size.
struct FontScale {
    double size = 0;           // the desktop's font's size
    double step = 1;           // how much smaller the next smaller size is
    double unitsPerPoint = 1;  // 1 for a size in points, pixels per point for one in pixels
};

// The form's font as the desktop gives it; the controls use it until SetFormFont.
FontScale FormFont(FormView& view);
// The form's controls take the font at this size.
void SetFormFont(FormView& view, double size);
// Whether the control's caption, as drawn in the form's font now, fits in the room its control
// leaves for it.
bool CaptionFits(FormView& form, Control& control);

// ---- Controls --------------------------------------------------------------------------------

// Makes the control's window, a child of container's window (the form's when container is
// null; it is made before), and puts the control on screen in its design state at its
// place. A command button's click becomes WM_COMMAND for the form's window with the button's
// window in lParam (see forms.h). Returns nullptr, or a view without a window, on failure.
std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container);

void SetControlCaption(ControlView& view, std::string_view caption);
// The control's window can take the focus now (it is enabled).
bool TakesFocus(ControlView& view);
// An option button's value; false for any other control.
bool OptionValue(ControlView& view);
// Setting true clears the other options of its group; setting false leaves the group with none.
void SetOptionValue(ControlView& view, bool value);

}  // namespace Forms::Renderer
