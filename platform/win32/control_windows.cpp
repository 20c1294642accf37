// The Win32 renderer's controls (platform/forms_runtime/form_renderer.h): BUTTON windows, children
// of the form's client window (form_window.cpp).
#include <algorithm>
#include <string>

#include "platform/win32/form_view.h"

namespace Forms {

using Win32Rendering::TwipsToPixelsX;
using Win32Rendering::TwipsToPixelsY;
using Win32Rendering::ViewOf;
using Win32Rendering::Win32ControlView;
using Win32Rendering::Win32FormView;

namespace Renderer {

// Picks the BUTTON style from the control's dynamic type; a control of none of the three types
// still becomes a visible child, with an empty caption. The returned view is never null, but its
// hWnd is when CreateWindowExA fails, so the window handle is what tells success.
std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container) {
    const Win32FormView& formView = *ViewOf(form);
    auto view = std::make_unique<Win32ControlView>();
    std::string caption;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        caption = button->DesignCaption();
        style |= BS_PUSHBUTTON | WS_TABSTOP;
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        caption = frame->DesignCaption();
        style |= BS_GROUPBOX;
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        caption = option->Design().Caption;
        style |= BS_AUTORADIOBUTTON;
    }
    // Every control is a child of the client window, so that the dialog keyboard sees one run of
    // siblings; a control in a frame is placed from the frame's top-left corner.
    TwipsRect place = control.Place();
    // Place() is relative to the container, so the offset is added in twips before the conversion
    // to pixels: Left 300 in a frame at Left 1200 gives 1500. The container's window has to exist
    // by now, or WindowOf returns null and SetOptionValue can't tell the group by its frame.
    if (container) {
        place.Left += container->Place().Left;
        place.Top += container->Place().Top;
        view->group = Win32Rendering::WindowOf(*container);
    }
    const auto& controls = Form::Impl::Controls(form);
    // The position in the form's control list, plus one, becomes the child id: the first control
    // gets 1, the third 3.
    const auto index = std::find(controls.begin(), controls.end(), &control) - controls.begin();
    view->hWnd = CreateWindowExA(0, "BUTTON", caption.c_str(), style, TwipsToPixelsX(place.Left),
                                 TwipsToPixelsY(place.Top), TwipsToPixelsX(place.Width),
                                 TwipsToPixelsY(place.Height), formView.client,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(index + 1)),
                                 Win32Rendering::Instance(), nullptr);
    if (view->hWnd && dynamic_cast<OptionButton*>(&control) &&
        static_cast<OptionButton&>(control).Design().Value) {
        SendMessageA(view->hWnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    return view;
}

void SetControlCaption(ControlView& view, std::string_view caption) {
    // A string_view need not end in a NUL, which SetWindowTextA requires, hence the copy.
    const std::string text(caption);
    SetWindowTextA(view.hWnd, text.c_str());
}

bool TakesFocus(ControlView& view) {
    return view.hWnd && IsWindowEnabled(view.hWnd);
}

bool OptionValue(ControlView& view) {
    // Button types are numbers within BS_TYPEMASK, not separate flags, so the masked value is
    // compared whole; any other kind of button reads as false.
    return (GetWindowLongA(view.hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
           SendMessageA(view.hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetOptionValue(ControlView& view, bool value) {
    // Clearing an option leaves its siblings alone, so a group can end up with none selected.
    if (value) {
        // Selecting one clears the others of its group: the options of the same container.
        const HWND group = static_cast<Win32ControlView&>(view).group;
        for (Form* form : Form::Impl::LoadedForms()) {
            for (Control* control : Form::Impl::Controls(*form)) {
                const Control::Impl* live = Form::Impl::Of(*control);
                if (dynamic_cast<OptionButton*>(control) && live && live->view.get() != &view &&
                    static_cast<Win32ControlView&>(*live->view).group == group) {
                    // BM_SETCHECK changes only the button it is sent to, so each sibling needs its
                    // own message.
                    SendMessageA(live->view->hWnd, BM_SETCHECK, BST_UNCHECKED, 0);
                }
            }
        }
    }
    SendMessageA(view.hWnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace Renderer

namespace Win32Rendering {

// Null for a control that has no Impl or no view yet.
HWND WindowOf(const Control& control) {
    const Control::Impl* live = Form::Impl::Of(control);
    return live && live->view ? live->view->hWnd : nullptr;
}

}  // namespace Win32Rendering

}  // namespace Forms
