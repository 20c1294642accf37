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
    // The dots per inch the form is laid out for: the screen's when it is made, then the one
    // each WM_DPICHANGED gives (a move to a monitor of another dpi).
    int dpiX = 96;
    int dpiY = 96;

    // Twips to pixels at the form's dpi: MulDiv(twips, dpi, 1440).
    int PixelsX(int32_t twips) const { return MulDiv(twips, dpiX, 1440); }
    int PixelsY(int32_t twips) const { return MulDiv(twips, dpiY, 1440); }
};

struct Win32ControlView final : Renderer::ControlView {
    HWND group{};  // an option button's container window: its group
};

Win32FormView& ViewOf(Renderer::FormView& view);
// The view of a loaded form; nullptr while it is not loaded.
Win32FormView* ViewOf(Form& form);
// The window of a loaded control; nullptr while its form is not loaded.
HWND WindowOf(const Control& control);

// The control's place in the form's client window, in pixels at the form's dpi: a control in a
// frame is placed from the frame's top-left corner (control_windows.cpp).
RECT ControlRect(const Win32FormView& form, const Control& control);

}  // namespace Forms::Win32Rendering
