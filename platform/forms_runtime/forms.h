// The forms runtime: program start and end, forms, controls, the text prompt.
//
// This header is toolkit-free, and so is most of its implementation
// (platform/forms_runtime/form.cpp, controls.cpp, design_menus.cpp); a renderer puts the forms on
// screen (platform/forms_runtime/form_renderer.h, implemented on Qt Widgets in platform/qt).
// Everything runs on the user-interface thread.
//
// How a form works:
// - A form class derives from Form, declares its controls as members (each with its design
//   values) and overrides the events it handles. One default instance per form class is made
//   on first use (DefaultInstance<F>()).
// - A form is loaded or not. Loading makes its window (in the window and menu service) and
//   its controls anew in their design state, then runs Form_Load. Touching a property, a
//   control or a design-time menu of an unloaded form loads it first. Unloading runs
//   Form_Unload (which may cancel), then destroys the window and the controls; the form
//   object and its own member variables live on.
// - Every event reaches the form as a message through its window's current window procedure,
//   so a procedure installed with SetWindowLongA sees it first: a design-time menu click is
//   WM_COMMAND with the item's identifier in wParam and lParam 0; a button click is
//   WM_COMMAND with the button's window handle in lParam; the close box is WM_CLOSE. The
//   runtime's own procedure turns these into Click and Unload events.
// - A RuntimeError raised while an event is handled is caught where the event entered the
//   program, reported in a message box, and the rest of that event is abandoned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_runtime/runtime_types.h"
#include "platform/window_system.h"

namespace Forms {

// Places and sizes are in twips: 1440 to the logical inch, 15 to the pixel at 96 dpi.
struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

enum class BorderStyle : int16_t { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };

enum class StartUpPosition : int16_t {
    Manual = 0,
    CenterOwner = 1,
    CenterScreen = 2,
    WindowsDefault = 3,  // left to the window system
};

inline constexpr int16_t vbModal = 1;

// An icon is a list of images, each an XPM text image (the size and colours are the image's).
using XpmImage = const char* const*;

struct FormDesign {
    std::string Caption;
    int32_t ClientWidth = 0;   // twips
    int32_t ClientHeight = 0;  // twips
    BorderStyle Border = BorderStyle::FixedSingle;
    bool MinButton = false;
    bool MaxButton = false;
    StartUpPosition Position = StartUpPosition::WindowsDefault;
    bool ShowInTaskbar = true;
    bool AutoRedraw = false;
    std::vector<XpmImage> Icon;
};

class Control;
class MenuControl;

class Form {
  public:
    explicit Form(FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Loads the form if it is not loaded: window and controls in their design state, then
    // Form_Load.
    void Load();
    bool IsLoaded() const;

    // Show(): modeless, returns at once. Show(vbModal): modal; the program's other windows take
    // no input, messages keep being dispatched, and the call returns once the form has been
    // unloaded. The owner form, if given, is the window the form stays above.
    void Show(int16_t modal = 0, Form* ownerForm = nullptr);

    // Runs Form_Unload; unless it cancels, destroys the window and the controls. Safe to call
    // from the form's own event handlers. Does nothing for a form that is not loaded.
    void Unload();

    HWND hWnd();
    void SetCaption(std::string_view caption);
    std::string Caption();
    void SetAutoRedraw(bool autoRedraw);
    bool AutoRedraw();

    // The runtime's own window procedure for form windows (the one a subclass replaces).
    static LRESULT CALLBACK RuntimeWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    struct Impl;  // the live state (platform/forms_runtime/forms_internal.h), present while loaded

  protected:
    virtual void Form_Load() {}
    virtual void Form_Unload(int16_t& Cancel) { (void)Cancel; }

  private:
    friend class Control;
    friend class MenuControl;
    friend struct Impl;

    FormDesign design_;
    std::vector<Control*> controls_;   // in declaration order
    std::vector<MenuControl*> menus_;  // in declaration order
    std::unique_ptr<Impl> impl_;
    bool loading_ = false;
};

// The default instance of a form class, made on first use and kept for the whole program.
template <class F>
F& DefaultInstance() {
    static F instance;
    return instance;
}

// ---- Controls --------------------------------------------------------------------------------

// A control lives in the form's design (its design values) and, while the form is loaded, on
// screen. Every property access loads an unloaded form first.
class Control {
  public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    HWND hWnd();
    TwipsRect Place() const { return place_; }
    int16_t TabIndex() const { return tabIndex_; }
    Control* Container() const { return container_; }

    struct Impl;  // the live state (platform/forms_runtime/forms_internal.h), present while loaded

  protected:
    Control(Form& owner, Control* container, TwipsRect place, int16_t tabIndex);
    Impl& Live();  // loads the form if needed
    // The caption on screen (loading the form if needed); a new one shows at once.
    void SetLiveCaption(std::string_view caption);
    std::string LiveCaption();

    Form& owner_;
    Control* container_;
    TwipsRect place_;
    int16_t tabIndex_;

  private:
    friend struct Form::Impl;
    Impl* impl_ = nullptr;
};

class CommandButton : public Control {
  public:
    CommandButton(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex,
                  std::function<void()> click = {});
    void SetCaption(std::string_view caption) { SetLiveCaption(caption); }
    std::string Caption() { return LiveCaption(); }

    const std::string& DesignCaption() const { return caption_; }
    void Click() const;  // runs the Click event handler

  private:
    std::string caption_;
    std::function<void()> click_;
};

// A group box. Controls placed in it are measured from its top-left corner; option buttons in
// one frame form one group.
class Frame : public Control {
  public:
    Frame(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex);
    void SetCaption(std::string_view caption) { SetLiveCaption(caption); }
    std::string Caption() { return LiveCaption(); }
    const std::string& DesignCaption() const { return caption_; }

  private:
    std::string caption_;
};

struct OptionButtonDesign {
    std::string Caption;
    TwipsRect Place;
    int16_t TabIndex = 0;
    bool Value = false;
};

class OptionButton : public Control {
  public:
    OptionButton(Form& owner, Control* container, OptionButtonDesign design);
    Boolean Value();
    void SetValue(bool value);
    std::string Caption() { return LiveCaption(); }
    const OptionButtonDesign& Design() const { return design_; }

  private:
    OptionButtonDesign design_;
};

// A control array of option buttons with indexes 0..count-1.
class OptionButtonArray {
  public:
    OptionButtonArray(Form& owner, Frame& container, std::vector<OptionButtonDesign> members);
    Integer Count();
    // The member with that index; raises ErrControlArrayElementMissing for any other.
    OptionButton& operator()(Integer index);

  private:
    Form& owner_;
    std::vector<std::unique_ptr<OptionButton>> members_;
};

// A design-time menu: a top-level menu of the form's menu bar (opens a popup) or an item of a
// top-level menu's popup. It lives in the form's menu bar in the window and menu service: a
// hidden top-level menu is not on it, making it visible puts it there with its items, and a
// window whose top-level menus are all hidden has no menu bar at all. Identifiers of
// design-time items lie outside 100..32767.
class MenuControl {
  public:
    MenuControl(Form& owner, std::string caption, bool visible);  // top-level
    MenuControl(MenuControl& parent, std::string caption, bool visible,
                std::function<void()> click = {});  // item of parent's popup
    MenuControl(const MenuControl&) = delete;
    MenuControl& operator=(const MenuControl&) = delete;

    Boolean Visible();
    void SetVisible(bool visible);
    void SetCaption(std::string_view caption);
    std::string Caption();

    // The command identifier of an item (fixed for the program's life); 0 for a top-level menu.
    int32_t CommandId() const { return commandId_; }
    bool IsTopLevel() const { return parent_ == nullptr; }
    void Click() const;

    struct Impl;

  private:
    friend struct Form::Impl;
    Form& owner_;
    MenuControl* parent_;
    std::string designCaption_;
    bool designVisible_;
    std::function<void()> click_;
    int32_t commandId_ = 0;
    std::vector<MenuControl*> items_;
    Impl* impl_ = nullptr;  // present while the form is loaded
};

// ---- Program ---------------------------------------------------------------------------------

// The modal text prompt: returns the text entered; the empty text for Cancel, Esc or the close
// box. The default text starts selected. Without a title it is titled with ProgramName().
std::string InputBox(std::string_view prompt, std::string_view title = {},
                     std::string_view defaultText = {});

// Reports a runtime error to the user: ErrorSentence in a modal message box titled with the
// program's name, and on standard error.
void ReportError(const RuntimeError& error);

// The program's name, given by the program before it shows anything (its startup form does):
// it titles the error report and a text prompt without a title of its own. Empty until given.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// Number of forms loaded now.
int LoadedFormCount();

// Starts the program: loads the startup form (its Load event runs), then runs the only message
// loop until no form is loaded. Returns the process exit code.
int RunProgram(int argc, char** argv, const std::function<Form&()>& startupForm);

template <class F>
int Run(int argc, char** argv) {
    return RunProgram(argc, argv, []() -> Form& { return DefaultInstance<F>(); });
}

}  // namespace Forms
