// The renderer seam: what the forms runtime's toolkit-free part (form.cpp, controls.cpp,
// design_menus.cpp) asks of the renderer that puts forms on screen. platform/qt implements it on
// Qt Widgets; another renderer implements the same functions, and the public ones of forms.h
// that only a renderer can (InputBox, ReportError, RunProgram).
//
// The toolkit-free part keeps everything a form is (its loaded state, captions, controls,
// design-time menus, messages); it calls the window-system functions for menus and messages
// itself and leaves making windows and everything on screen to these functions. The renderer
// keeps what it needs for a loaded form or control in its own view, derived from FormView or
// ControlView; the toolkit-free part owns the view while the form is loaded and deletes it when
// the form unloads. Input reaches a form only as messages through its window's current procedure
// (SendMessageA), each inside the renderer's event boundary, which reports a RuntimeError and
// abandons the rest of that event (see forms.h). All calls come on the user-interface thread.
#pragma once

#include <memory>
#include <string_view>

#include "platform/forms_runtime/forms.h"

namespace Forms::Renderer {

// A loaded form on screen. Deleting it takes the form off the screen (its window is already
// destroyed by then) and ends a modal ShowForm that waits for it.
struct FormView {
    virtual ~FormView() = default;
    HWND hWnd{};  // the form's window
};

// A loaded control on screen.
struct ControlView {
    virtual ~ControlView() = default;
    HWND hWnd{};  // the control's window
};

// ---- Forms -----------------------------------------------------------------------------------

// Makes the form's window, a top-level window with Form::RuntimeWindowProc as its procedure,
// and puts it on screen hidden, in its design state: caption, border, buttons, icon, and a client
// area of the design size below the place of a menu bar. Its close box sends WM_CLOSE to the
// window and leaves it open. Returns nullptr, or a view without a window, when the window cannot
// be made.
std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design);

// Runs once the form's controls and its design-time menus are made: the controls take their tab
// order and the font their captions fit in, and the window its size.
void FinishForm(Form& form);

// Shows the form (above ownerForm when given) and activates it; the first time, places it as its
// design says and gives the focus to its first control in tab order. modal: the program's other
// windows take no input and the call returns once the form has been unloaded (or the program
// quits); otherwise it returns at once.
void ShowForm(Form& form, Form* ownerForm, bool modal);

bool IsFormVisible(FormView& view);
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

// ---- Controls --------------------------------------------------------------------------------

// Makes the control's window, a child of container's window (the form's when container is
// null; it is made before), and puts the control on screen in its design state at its
// place. A command button's click becomes WM_COMMAND for the form's window with the button's
// window in lParam (see forms.h). Returns nullptr, or a view without a window, on failure.
std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container);

void SetControlCaption(ControlView& view, std::string_view caption);
// An option button's value; false for any other control.
bool OptionValue(ControlView& view);
// Setting true clears the other options of its group; setting false leaves the group with none.
void SetOptionValue(ControlView& view, bool value);

// ---- For the renderer's RunProgram (program_start.cpp) ---------------------------------------

// What every RunProgram does alike around its message loop.

// Whether the program was started with --quit-after-first-frame: it then ends with 0 as soon as
// the startup form's first frame has been painted (for start-up measurements and the packages'
// checks); nothing else changes.
bool QuitAfterFirstFrameRequested(int argc, char** argv);
// Loads the startup form (its Load event runs) and shows it, unless its Load event unloaded it,
// inside an event boundary. Returns the form if it is still loaded afterwards, else nullptr.
Form* StartProgram(const std::function<Form&()>& startupForm);
// After a loop that ended some other way than by the last form unloading (a quit): the forms
// still loaded go, without their Unload events.
void EndProgram();

}  // namespace Forms::Renderer
