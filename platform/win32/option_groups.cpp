// Option groups: one WS_GROUP run of windows and one Tab stop per group, held by the option the
// forms runtime names (Renderer::GroupTabStop; see runtime_internal.h).
#include <algorithm>

#include "platform/forms_runtime/renderer_support.h"
#include "platform/win32/form_view.h"

namespace Forms::Win32Rendering {

std::vector<Control*> WindowOrder(Form& form) {
    std::vector<Control*> order;
    for (Control* control : Form::Impl::Controls(form)) {
        if (dynamic_cast<Frame*>(control) && Form::Impl::Of(*control)) {
            order.push_back(control);
        }
    }
    const std::vector<Control*> byTab = Form::Impl::TabOrder(form);
    for (Control* control : byTab) {
        // Frames are already placed, and an option may have been pulled forward by an earlier one
        // of its group; neither may appear twice.
        if (std::find(order.begin(), order.end(), control) != order.end()) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control) == nullptr) {
            order.push_back(control);
            continue;
        }
        // The first option met brings its whole container's group, itself included. With tab order
        // A1, Text, A2, B1 (A and B being containers), the result is A1, A2, Text, B1.
        for (Control* member : byTab) {
            if (dynamic_cast<OptionButton*>(member) &&
                member->Container() == control->Container()) {
                order.push_back(member);
            }
        }
    }
    return order;
}

// HandleFormKey runs this before each Tab move and after an arrow key selects another option, so
// the stop is current when GetNextDlgTabItem looks for it.
void GiveGroupTabStops(Form& form) {
    for (Control* control : WindowOrder(form)) {
        if (!dynamic_cast<OptionButton*>(control)) {
            continue;
        }
        const bool stop = Renderer::GroupTabStop(form, control->Container()) == control;
        const HWND hWnd = WindowOf(*control);
        const LONG style = GetWindowLongA(hWnd, GWL_STYLE);
        // Only the WS_TABSTOP bit changes; the button type that HandleFormKey reads from the same
        // style stays.
        SetWindowLongA(hWnd, GWL_STYLE,
                       stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
}

}  // namespace Forms::Win32Rendering
