// A renderer of the tests' own for the forms runtime's toolkit-free core: it implements the
// renderer seam (platform/forms_runtime/form_renderer.h) with plain windows of the window system
// (the program's own service, or user32 on Windows) and draws nothing, so the core's test runs
// the same on every system. What the core asked of it can be read back here.
//
// Its screen: a form is shown until it is taken down, the form shown last is the active one,
// and a modal form takes input from the others while it is up. Its font: a caption fits its
// control when its length in bytes times the font's size is at most the control's width in
// pixels (15 twips each).
#pragma once

#include <functional>
#include <vector>

#include "platform/forms_runtime/forms.h"

namespace TestRenderer {

// Whether the form is on this renderer's screen: asked to show, and not taken down since.
bool Shown(Forms::Form& form);
// Whether it takes input: shown, and no other form shown modally has taken its input.
bool TakesInput(Forms::Form& form);

// Where the form was placed before it was shown: how many times, whether centred, and over
// which form (none: on the screen).
struct Placement {
    int times = 0;
    bool centred = false;
    Forms::Form* over = nullptr;
};
Placement PlacementOf(Forms::Form& form);

// The control that has the form's focus; nullptr when the form's window itself has it, or
// nothing was focused.
Forms::Control* Focused(Forms::Form& form);
// Whether the control can take the focus (as an enabled control can); true until said otherwise,
// for its form's present load.
void SetTakesFocus(Forms::Control& control, bool takesFocus);

// The desktop's font, as forms loaded from now on get it: its size, the step to the next smaller
// size, and the units per point of the size (1 for points). 8, 1 and 1 until changed.
void SetDesktopFont(double size, double step, double unitsPerPoint);
// The size of the font the form's controls have now.
double FontSize(Forms::Form& form);

// What happens while the next modal Show is up, in place of a person (a click, a close). The
// modal Show waits until the form has been unloaded; a form still loaded after the answer, or a
// modal Show with no answer armed, would wait for ever and fails the test instead.
void AnswerNextModal(std::function<void(Forms::Form&)> answer);
// True when every answer armed has been used.
bool AllAnswered();

// The runtime errors reported to the user (Forms::ReportError) since the last call, oldest first.
std::vector<Forms::RuntimeError> TakeReportedErrors();

// The form a prompt or a message box would go above, by the core's rule.
Forms::Form* OwnerOfPrompts();

}  // namespace TestRenderer
