// Starting and ending the program, alike whichever renderer runs its message loop (see
// renderer_support.h).
#include <cstring>
#include <vector>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"

namespace Forms::Renderer {

bool QuitAfterFirstFrameRequested(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program's own name, not an option.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-first-frame") == 0) {
            return true;
        }
    }
    return false;
}

Form* StartProgram(const std::function<Form&()>& startupForm) {
    // Stays nullptr when an error ends the event early, since the assignment below is its last
    // step.
    Form* started = nullptr;
    RunEvent([&] {
        Form& form = startupForm();
        form.Load();
        if (form.IsLoaded()) {
            form.Show();
        }
        // Asked again after Show, so a form that is no longer loaded by then is not returned.
        started = form.IsLoaded() ? &form : nullptr;
    });
    return started;
}

void EndProgram() {
    // Walks a copy of the list, so a teardown that changes LoadedForms() cannot invalidate the
    // iteration.
    for (Form* form : std::vector<Form*>(Form::Impl::LoadedForms())) {
        Form::Impl::Teardown(*form, true);
    }
}

}  // namespace Forms::Renderer
