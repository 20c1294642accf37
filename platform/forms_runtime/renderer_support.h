// What the forms runtime's core offers a renderer (form_renderer.h is what it asks of one): the
// rules both renderers follow, kept once here, and what every RunProgram does alike around its
// message loop. For the renderer folders only.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/forms_runtime/forms_internal.h"

namespace Forms::Renderer {

// ---- Rules (form_show.cpp, option_groups.cpp) ------------------------------------------------

// The option that holds the one Tab stop of an option group (the options directly in
// `container`, the form itself when null): the selected one, else the first in tab order.
// nullptr for a group without options.
Control* GroupTabStop(Form& form, const Control* container);

// The form that the program's prompts and message boxes, and a form kept off the taskbar, go
// above: the active form or, failing that, the first loaded one whose window is visible and takes
// input; never `except`. nullptr when there is none.
Form* ActiveOrVisibleForm(const Form* except = nullptr);

// ---- The focus coming back (form_show.cpp) ---------------------------------------------------

// The form is active again (a prompt or a dialog closed, a click on its title bar, another
// window left) and the window system gave the focus to the form's window itself: the control
// that had it, `last` (the renderer's note; nullptr when none), gets it back while it still
// takes the focus, else the first control as at the first showing.
void FocusAgain(Form& form, ControlView* last);

// ---- Program start and end (program_start.cpp) -----------------------------------------------

// An option of the toolkit's own, which the program accepts and leaves to the toolkit. Written
// with one dash or two, as the toolkit takes it.
struct ToolkitOption {
    enum class Value {
        None,          // -reverse
        Next,          // -platform offscreen
        NextOrJoined,  // -style fusion, -style=fusion
        Joined,        // -qmljsdebugger=port:1234
    };
    std::string_view name;  // without the dash
    Value value = Value::None;
};

// What the command line asks for.
struct CommandLine {
    // Set when the program ends at once with this exit status, after `message` is shown: 0 for
    // --help and --version (their text, for standard output), 2 for a command line the program
    // does not take (one line, for standard error).
    std::optional<int> exitStatus;
    std::string message;
    // --quit-after-first-frame: the program ends with 0 as soon as the startup form's first frame
    // has been painted (for start-up measurements and the packages' checks); nothing else changes.
    bool quitAfterFirstFrame = false;
    // The values of the toolkit's options "platform" and "display", where given (the last).
    std::string platform;
    std::string display;
};

// Reads the program's own options (--help, --version, --quit-after-first-frame) and the
// toolkit's; anything else is an error. toolkitHelp ends the usage text. No argument (argc 0)
// is a plain run.
CommandLine ReadCommandLine(int argc, const char* const* argv, const ProgramAbout& about,
                            std::span<const ToolkitOption> toolkitOptions,
                            std::string_view toolkitHelp);
// Loads the startup form (its Load event runs) and shows it, unless its Load event unloaded it,
// inside an event boundary. Returns the form if it is still loaded afterwards, else nullptr.
Form* StartProgram(const std::function<Form&()>& startupForm);
// After a loop that ended some other way than by the last form unloading (a quit): the forms
// still loaded go, without their Unload events.
void EndProgram();

}  // namespace Forms::Renderer
