// A renderer of the tests' own for the forms runtime's toolkit-free core: it implements the
// renderer seam (platform/forms_runtime/form_renderer.h) with plain windows of the window system
// (the program's own service, or user32 on Windows) and draws nothing, so the core's test runs
// the same on every system. What it was asked to do can be read back here.
#pragma once

#include <functional>
#include <vector>

#include "platform/forms_runtime/forms.h"

namespace TestRenderer {

// Whether the form is on this renderer's screen: asked to show, and not taken down since.
bool Shown(Forms::Form& form);

// What happens while the next modal Show is up, in place of a person (a click, a close). The
// modal Show returns once the form has been unloaded; a form still loaded after the answer, or a
// modal Show with no answer armed, would wait for ever and fails the test instead.
void AnswerNextModal(std::function<void(Forms::Form&)> answer);
// True when every answer armed has been used.
bool AllAnswered();

// The runtime errors reported to the user (Forms::ReportError) since the last call, oldest first.
std::vector<Forms::RuntimeError> TakeReportedErrors();

}  // namespace TestRenderer
