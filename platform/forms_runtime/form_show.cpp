// Showing a form, alike on every renderer (see forms_internal.h, renderer_support.h): the modal
// Show, the first showing (placed, then focused), where a form is centred, which control takes
// the focus first, and the form a prompt or a dialog goes above. The renderer shows, places,
// focuses and waits (form_renderer.h).
#include "platform/forms_runtime/renderer_support.h"

namespace Forms {

namespace {

// Places the form's window as its design says: centred over its owner's window when it has one
// that is loaded, else on the screen; or where the window system put it.
void PlaceWindow(Form& form, Form* owner) {
    Renderer::FormView& view = *Form::Impl::Of(form)->view;
    switch (Form::Impl::Design(form).Position) {
        case StartUpPosition::CenterOwner: {
            Form::Impl* ownerLive = owner ? Form::Impl::Of(*owner) : nullptr;
            Renderer::PlaceWindow(view, true, ownerLive ? ownerLive->view.get() : nullptr);
            return;
        }
        case StartUpPosition::CenterScreen:
            Renderer::PlaceWindow(view, true, nullptr);
            return;
        case StartUpPosition::Manual:
        case StartUpPosition::WindowsDefault:
            break;
    }
    Renderer::PlaceWindow(view, false, nullptr);
}

// The first control in tab order that takes the focus gets it; in an option group, the option
// that holds the group's Tab stop (its selected one), as in a dialog. Giving the focus to an
// option does not select it. With no such control, the form's window has the focus.
void FocusFirstControl(Form& form) {
    Form::Impl* formLive = Form::Impl::Of(form);
    if (!formLive || !formLive->view) {
        return;  // unloaded while it was shown
    }
    for (Control* control : Form::Impl::TabOrder(form)) {
        if (!Renderer::TakesFocus(*Form::Impl::Of(*control)->view)) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control)) {
            control = Renderer::GroupTabStop(form, control->Container());
        }
        Renderer::FocusControl(*formLive->view, Form::Impl::Of(*control)->view.get());
        return;
    }
    Renderer::FocusControl(*formLive->view, nullptr);
}

// Shows the form's window and activates it; the first time, places it before and focuses its
// first control after.
void ShowOnScreen(Form& form, Form* owner) {
    Renderer::FormView& view = *Form::Impl::Of(form)->view;
    const bool first = !view.shownOnce;
    if (first) {
        view.shownOnce = true;
        PlaceWindow(form, owner);
    }
    Renderer::ShowFormWindow(form, owner);
    if (first) {
        FocusFirstControl(form);
    }
}

}  // namespace

void Renderer::FocusAgain(Form& form, ControlView* last) {
    Form::Impl* formLive = Form::Impl::Of(form);
    if (!formLive || !formLive->view) {
        return;
    }
    if (last && TakesFocus(*last)) {
        for (Control* control : Form::Impl::Controls(form)) {
            if (const Control::Impl* live = Form::Impl::Of(*control);
                live && live->view.get() == last) {
                FocusControl(*formLive->view, last);
                return;
            }
        }
    }
    FocusFirstControl(form);
}

void Form::Impl::Show(Form& form, Form* ownerForm, bool modal) {
    if (!modal) {
        ShowOnScreen(form, ownerForm);
        return;
    }
    Renderer::FormView& view = *Of(form)->view;
    Renderer::ModalShow modalShow;
    Renderer::BeginModal(view, modalShow);
    view.modal = &modalShow;
    ShowOnScreen(form, ownerForm);
    Renderer::WaitUntil([&modalShow] { return modalShow.ended; });
    // Normally the unload ended the wait and the view is gone; if the wait ended for another
    // reason (the program quitting), the view must not keep a pointer to this frame.
    Renderer::EndModal(modalShow);
    if (Impl* still = Of(form); still && still->view && still->view->modal == &modalShow) {
        still->view->modal = nullptr;
    }
}

namespace Renderer {

FormView::~FormView() {
    if (modal) {
        modal->ended = true;
        Wake();
    }
}

Form* ActiveOrVisibleForm(const Form* except) {
    Form* visible = nullptr;
    for (Form* form : Form::Impl::LoadedForms()) {
        FormView* view = Form::Impl::Of(*form)->view.get();
        if (form == except || !view) {
            continue;
        }
        if (IsFormActive(*view)) {
            return form;
        }
        if (!visible && FormTakesInput(*view)) {
            visible = form;
        }
    }
    return visible;
}

}  // namespace Renderer

}  // namespace Forms
