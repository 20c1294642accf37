// A form's lifetime: loading and unloading it, showing it, its own properties, and the
// messages that reach it through its window procedure (see forms.h). The renderer puts it on
// screen (form_renderer.h).
#include <algorithm>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/forms_internal.h"

namespace Forms {

namespace {

std::vector<Form*>& Loaded() {
    static auto* forms = new std::vector<Form*>;  // never destroyed: forms may outlive statics
    return *forms;
}

}  // namespace

// ---- Live state ------------------------------------------------------------------------------

Form::Impl& Form::Impl::Live(Form& form) {
    form.Load();
    if (!form.impl_) {
        RaiseError(ErrObjectUnloaded);
    }
    return *form.impl_;
}

Form* Form::Impl::FormOf(HWND hWnd) {
    for (Form* form : Loaded()) {
        if (form->impl_->hWnd == hWnd) {
            return form;
        }
    }
    return nullptr;
}

const std::vector<Form*>& Form::Impl::LoadedForms() {
    return Loaded();
}

void Form::Impl::Create(Form& form) {
    const FormDesign& design = form.design_;
    auto impl = std::make_unique<Impl>(form);
    impl->view = Renderer::CreateFormWindow(form, design);
    if (!impl->view || !impl->view->hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The form's window could not be created");
    }
    impl->hWnd = impl->view->hWnd;
    impl->caption = design.Caption;
    impl->autoRedraw = design.AutoRedraw;
    form.impl_ = std::move(impl);
    Loaded().push_back(&form);

    for (Control* control : form.controls_) {
        MakeControl(form, *control);
    }
    MakeMenus(form);
    FitFont(form);
    Renderer::FinishForm(form);
}

void Form::Impl::Teardown(Form& form, bool membersAlive) {
    std::unique_ptr<Impl> impl = std::move(form.impl_);
    if (!impl) {
        return;
    }
    std::erase(Loaded(), &form);
    if (membersAlive) {
        for (Control* control : form.controls_) {
            control->impl_ = nullptr;
        }
        for (MenuControl* menu : form.menus_) {
            menu->impl_ = nullptr;
        }
    }
    // The window takes its controls' windows and its menu bar, with every popup on it, along.
    // A design-time popup that is not on the bar (hidden, or taken off by the program) is the
    // runtime's own and goes too. The program's other windows take input again before a modal
    // form's window goes, so that the window system activates its owner.
    if (impl->view->modal) {
        Renderer::EndModal(*impl->view->modal);
    }
    Renderer::DestroyFormWindow(*impl->view);
    for (const auto& menu : impl->menus) {
        if (menu->popup && IsMenu(menu->popup)) {
            DestroyMenu(menu->popup);
        }
    }
    impl->view.reset();
    Renderer::FormUnloaded();
}

void Form::Impl::WindowLost(Form& form) {
    Impl* impl = form.impl_.get();
    if (!impl || impl->unloading) {
        return;
    }
    int16_t cancel = 0;
    impl->unloading = true;
    struct TearDownAfterwards {
        Form& form;
        ~TearDownAfterwards() { Teardown(form, true); }
    } tearDown{form};
    form.Form_Unload(cancel);
}

// Each handler may unload the form: nothing here touches it after the handler ran. Each runs in
// an event boundary of its own: a subclass may have called this procedure through the window
// system (CallWindowProcA), and an error must not unwind through the window system's frames.
LRESULT Form::Impl::Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_COMMAND:
            if (lParam != 0) {
                for (Control* control : form.controls_) {
                    if (control->impl_ && HandleAsLParam(control->impl_->view->hWnd) == lParam) {
                        if (auto* button = dynamic_cast<CommandButton*>(control)) {
                            RunEvent([button] { button->Click(); });
                        }
                        return 0;
                    }
                }
            } else {
                // Only the form's own design-time items; every other command is the program's.
                for (MenuControl* menu : form.menus_) {
                    if (!menu->IsTopLevel() && static_cast<WPARAM>(menu->commandId_) == wParam) {
                        RunEvent([menu] { menu->Click(); });
                        return 0;
                    }
                }
            }
            return 0;
        case WM_CLOSE:
            RunEvent([&form] { form.Unload(); });
            return 0;
        default:
            if (form.impl_->view) {
                return Renderer::DefaultFormMessage(*form.impl_->view, uMsg, wParam, lParam);
            }
            return DefWindowProcA(form.impl_->hWnd, uMsg, wParam, lParam);
    }
}

std::vector<Control*> Form::Impl::TabOrder(Form& form) {
    std::vector<Control*> order;
    for (Control* control : form.controls_) {
        if (dynamic_cast<Frame*>(control) == nullptr && control->impl_) {
            order.push_back(control);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->tabIndex_ < b->tabIndex_;
    });
    return order;
}

// ---- Form ------------------------------------------------------------------------------------

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() {
    if (impl_) {
        if (Renderer::IsRunning()) {
            Impl::Teardown(*this, false);
        } else {
            // At exit, after the renderer is gone: nothing left to destroy it with.
            (void)impl_.release();
        }
    }
}

void Form::Load() {
    if (impl_ || loading_) {
        return;
    }
    loading_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    Impl::Create(*this);
    // The controls exist already, so Form_Load may touch them.
    Form_Load();
}

bool Form::IsLoaded() const {
    return impl_ != nullptr;
}

void Form::Show(int16_t modal, Form* ownerForm) {
    if (modal != 0 && modal != vbModal) {
        RaiseError(ErrInvalidProcedureCall);
    }
    Load();
    Impl* impl = impl_.get();
    if (!impl) {
        return;  // it unloaded itself in its Load event
    }
    if (modal == vbModal && Renderer::IsFormVisible(*impl->view)) {
        RaiseError(ErrFormAlreadyDisplayed);
    }
    Impl::Show(*this, ownerForm, modal == vbModal);
}

void Form::Unload() {
    Impl* impl = impl_.get();
    if (!impl || impl->unloading) {
        return;
    }
    int16_t cancel = 0;
    impl->unloading = true;
    try {
        Form_Unload(cancel);
    } catch (...) {
        impl->unloading = false;
        throw;
    }
    impl->unloading = false;
    if (cancel != 0) {
        return;
    }
    Impl::Teardown(*this, true);
}

HWND Form::hWnd() {
    return Impl::Live(*this).hWnd;
}

void Form::SetCaption(std::string_view caption) {
    Impl& live = Impl::Live(*this);
    live.caption = caption;
    Renderer::SetFormCaption(*live.view, caption);
}

std::string Form::Caption() {
    return Impl::Live(*this).caption;
}

void Form::SetAutoRedraw(bool autoRedraw) {
    // Kept for the form's sake; the runtime draws nothing on a form itself.
    Impl::Live(*this).autoRedraw = autoRedraw;
}

bool Form::AutoRedraw() {
    return Impl::Live(*this).autoRedraw;
}

LRESULT CALLBACK Form::RuntimeWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Form* form = Impl::FormOf(hWnd);
    if (!form) {
        // A window of no loaded form: being made, or WM_DESTROY while it unloads.
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
    return Impl::Dispatch(*form, uMsg, wParam, lParam);
}

int LoadedFormCount() {
    return static_cast<int>(Loaded().size());
}

}  // namespace Forms
