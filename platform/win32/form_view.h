// The Win32 views of loaded forms and controls: the windows the renderer keeps for each, shared
// by the rendering's files (form_window.cpp, control_windows.cpp, option_groups.cpp,
// font_fitting.cpp, keyboard.cpp). Not part of the forms runtime's API.
#pragma once

#include "platform/forms_runtime/forms_internal.h"
#include "platform/win32/icons_win32.h"
#include "platform/win32/runtime_internal.h"
#include "platform/win32/window_fit.h"

namespace Forms::Win32Rendering {

struct Win32FormView final : Renderer::FormView {
    // See Renderer::FormView: the icons and the font go too.
    ~Win32FormView() override;

    HWND client{};  // the parent of the controls, filling the client area
    WindowFit fit;  // the window's size and place around the client area, the focus noted
    bool destroyedFromOutside = false;  // the window is being destroyed, not by the runtime
    FormIcons icons;
    LOGFONTA logFont{};  // the controls' font: the desktop's message font, fitted to the captions
    HFONT font{};
};

struct Win32ControlView final : Renderer::ControlView {
    HWND group{};  // an option button's container window: its group
};

Win32FormView& ViewOf(Renderer::FormView& view);
// The view of a loaded form; nullptr while it is not loaded.
Win32FormView* ViewOf(Form& form);
// The window of a loaded control; nullptr while its form is not loaded.
HWND WindowOf(const Control& control);

}  // namespace Forms::Win32Rendering
