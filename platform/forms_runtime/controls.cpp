// A form's controls: command buttons, frames, option buttons and option button arrays (see
// forms.h). The renderer puts them on screen (form_renderer.h).
#include "platform/forms_runtime/forms_internal.h"

namespace Forms {

void Form::Impl::MakeControl(Form& form, Control& control) {
    if (control.impl_) {
        return;
    }
    // A control in a frame is placed from the frame's top-left corner.
    if (Control* container = control.container_) {
        MakeControl(form, *container);
    }
    auto impl = std::make_unique<Control::Impl>();
    impl->view = Renderer::CreateControlWindow(form, control, control.container_);
    if (!impl->view || !impl->view->hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The control's window could not be created");
    }
    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        impl->caption = button->DesignCaption();
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        impl->caption = frame->DesignCaption();
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        impl->caption = option->Design().Caption;
    }
    control.impl_ = impl.get();
    form.impl_->controls.push_back(std::move(impl));
}

// ---- Control ---------------------------------------------------------------------------------

Control::Control(Form& owner, Control* container, TwipsRect place, int16_t tabIndex)
    : owner_(owner), container_(container), place_(place), tabIndex_(tabIndex) {
    owner.controls_.push_back(this);
}

Control::Impl& Control::Live() {
    if (!impl_) {
        owner_.Load();
    }
    if (!impl_) {
        RaiseError(ErrObjectUnloaded);
    }
    return *impl_;
}

HWND Control::hWnd() {
    return Live().view->hWnd;
}

void Control::SetLiveCaption(std::string_view caption) {
    Impl& live = Live();
    live.caption = caption;
    Renderer::SetControlCaption(*live.view, caption);
}

std::string Control::LiveCaption() {
    return Live().caption;
}

// ---- Command buttons and frames --------------------------------------------------------------

CommandButton::CommandButton(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex,
                             std::function<void()> click)
    : Control(owner, nullptr, place, tabIndex),
      caption_(std::move(caption)),
      click_(std::move(click)) {}

void CommandButton::Click() const {
    if (click_) {
        click_();
    }
}

Frame::Frame(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex)
    : Control(owner, nullptr, place, tabIndex), caption_(std::move(caption)) {}

// ---- Option buttons --------------------------------------------------------------------------

OptionButton::OptionButton(Form& owner, Control* container, OptionButtonDesign design)
    : Control(owner, container, design.Place, design.TabIndex), design_(std::move(design)) {}

Boolean OptionButton::Value() {
    return ToBoolean(Renderer::OptionValue(*Live().view));
}

void OptionButton::SetValue(bool value) {
    Renderer::SetOptionValue(*Live().view, value);
}

OptionButtonArray::OptionButtonArray(Form& owner, Frame& container,
                                     std::vector<OptionButtonDesign> members)
    : owner_(owner) {
    for (OptionButtonDesign& member : members) {
        members_.push_back(std::make_unique<OptionButton>(owner, &container, std::move(member)));
    }
}

Integer OptionButtonArray::Count() {
    owner_.Load();
    return Integer(static_cast<int32_t>(members_.size()));
}

OptionButton& OptionButtonArray::operator()(Integer index) {
    owner_.Load();
    const int32_t i = index.Widen();
    if (i < 0 || i >= static_cast<int32_t>(members_.size())) {
        RaiseError(ErrControlArrayElementMissing,
                   "Control array element '" + std::to_string(i) + "' doesn't exist");
    }
    return *members_[static_cast<size_t>(i)];
}

}  // namespace Forms
