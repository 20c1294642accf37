// The live state of loaded forms, controls and design-time menus, and the runtime's functions
// over it: shared by the runtime's toolkit-free files and the renderer (form_renderer.h). Not
// part of the forms runtime's API: forms and the menu engine never include it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_runtime/form_renderer.h"
#include "platform/forms_runtime/forms.h"

namespace Forms {

struct Control::Impl {
    std::unique_ptr<Renderer::ControlView> view;
    std::string caption;
};

struct MenuControl::Impl {
    std::string caption;
    bool visible = false;
    HMENU popup{};  // a top-level menu's popup, made at load; on the bar while visible
};

struct Form::Impl {
    explicit Impl(Form& owner) : form(owner) {}

    Form& form;
    HWND hWnd{};
    std::unique_ptr<Renderer::FormView> view;
    std::vector<std::unique_ptr<Control::Impl>> controls;
    std::vector<std::unique_ptr<MenuControl::Impl>> menus;
    std::string caption;
    bool autoRedraw = false;
    bool unloading = false;

    // ---- Form lifetime (form.cpp) ----

    // Makes the window, the controls and the design-time menus in their design state and puts
    // the form on the list of loaded forms.
    static void Create(Form& form);
    // Destroys the window (and with it the controls' windows and the menu bar), the view and
    // the hidden design-time menus, and takes the form off the list; the form object lives on.
    // membersAlive is false from ~Form, when the controls are already gone.
    static void Teardown(Form& form, bool membersAlive);
    // The form's window is gone, destroyed by someone else: the form unloads for good. Its
    // Unload event runs, and a Cancel cannot keep a form whose window has gone.
    static void WindowLost(Form& form);
    // The live state, loading the form first; raises ErrObjectUnloaded if it stays unloaded.
    static Impl& Live(Form& form);
    // The live state; nullptr while the form is not loaded.
    static Impl* Of(Form& form) { return form.impl_.get(); }
    // The loaded form with that window; nullptr for any other handle.
    static Form* FormOf(HWND hWnd);
    // The loaded forms, in the order they were loaded.
    static const std::vector<Form*>& LoadedForms();
    static LRESULT Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- What the renderer reads ----

    static const FormDesign& Design(const Form& form) { return form.design_; }
    // The form's controls in declaration order.
    static const std::vector<Control*>& Controls(const Form& form) { return form.controls_; }
    // A control's live state; nullptr while its form is not loaded.
    static Control::Impl* Of(const Control& control) { return control.impl_; }
    // The controls that take the focus, by tab index (declaration order among equal ones). A
    // frame takes no focus.
    static std::vector<Control*> TabOrder(Form& form);

    // ---- Showing (form_show.cpp, font_fitting.cpp) ----

    // Shows the form above ownerForm (when given) and activates it; the first time, places it
    // as its design says and gives the focus to its first control in tab order. modal: the
    // program's other windows take no input and the call returns once the form has been
    // unloaded (or the program quits); otherwise it returns at once.
    static void Show(Form& form, Form* ownerForm, bool modal);
    // The controls take the desktop's font at its own size when every design caption fits, else
    // at the largest size at which they all do, but never below 6 points.
    static void FitFont(Form& form);

    // ---- Controls (controls.cpp) ----

    // Makes the control's window and view (its container's first), unless it has them.
    static void MakeControl(Form& form, Control& control);

    // ---- Design-time menus (design_menus.cpp) ----

    // Each top-level menu gets its popup, holding its visible items; only the visible top-level
    // menus go on the menu bar, and with none visible the window has no menu bar.
    static void MakeMenus(Form& form);
    // The menu's live state, loading its form first; raises ErrObjectUnloaded if it stays
    // unloaded.
    static MenuControl::Impl& LiveMenu(MenuControl& menu);
    static void SetMenuVisible(MenuControl& menu, bool visible);
    static void SetMenuCaption(MenuControl& menu, std::string_view caption);

  private:
    static std::vector<MenuControl*> TopLevelMenus(Form& form);
    static int InsertionPoint(const std::vector<MenuControl*>& siblings, const MenuControl& menu,
                              HMENU container);
};

}  // namespace Forms
