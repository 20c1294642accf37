// Option groups: an option group takes one Tab stop, and its selected option holds it (the first
// in tab order while none is selected), as on every desktop: Tab enters the group at the
// selection and leaves it from any option; the arrows move within it (see renderer_support.h).
#include "platform/forms_runtime/renderer_support.h"

namespace Forms::Renderer {

Control* GroupTabStop(Form& form, const Control* container) {
    Control* stop = nullptr;
    for (Control* control : Form::Impl::TabOrder(form)) {
        if (!dynamic_cast<OptionButton*>(control) || control->Container() != container) {
            continue;
        }
        if (!stop) {
            stop = control;  // the first, unless one is selected
        }
        if (OptionValue(*Form::Impl::Of(*control)->view)) {
            return control;
        }
    }
    return stop;
}

}  // namespace Forms::Renderer
