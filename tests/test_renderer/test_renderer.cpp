// The tests' renderer (test_renderer.h): the renderer seam on plain windows, nothing drawn.
#include "tests/test_renderer/test_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forms_runtime/form_renderer.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/window_system.h"

namespace TestRenderer {

namespace {

using Forms::Control;
using Forms::Form;

// ---- Windows, on either window system -----------------------------------------------------------

LRESULT CALLBACK QuietControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

#ifdef _WIN32
// Returns the name it was given, so that a static's initialiser can register the class and keep
// its name in one step. The class belongs to the module that MakeWindow passes to CreateWindowExA,
// which is how the name is found again.
const char* RegisteredClass(const char* name, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    return name;
}

// A hidden top-level window, or a child of parent, with that procedure as its class's.
HWND MakeWindow(WNDPROC procedure, HWND parent) {
    // Function statics, so each class is registered once, at the first call, whichever kind of
    // window that call asks for.
    static const char* const formClass =
        RegisteredClass("OrvaneTestRendererForm", &Form::RuntimeWindowProc);
    static const char* const controlClass =
        RegisteredClass("OrvaneTestRendererControl", &QuietControlProc);
    // The procedure's address alone decides the kind of window. Any procedure other than the
    // form's gets the control class, and with it QuietControlProc.
    const bool form = procedure == &Form::RuntimeWindowProc;
    return CreateWindowExA(0, form ? formClass : controlClass, "",
                           form ? WS_OVERLAPPEDWINDOW : WS_CHILD, 0, 0, 200, 100, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
#else
HWND MakeWindow(WNDPROC procedure, HWND parent) {
    return CreateWindowA(procedure, parent);
}
#endif

// ---- What the renderer keeps --------------------------------------------------------------------

struct ControlView;

// The view enters itself in Now().forms when constructed and leaves it when destroyed. The list
// holds its address, so a copy would be a view that the list does not know; hence no copying.
struct FormView : Forms::Renderer::FormView {
    explicit FormView(Form& owner);
    ~FormView() override;
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;
    Form& form;
    bool shown = false;
    bool disabled = false;  // by a modal form
    Placement placement;
    // Not owned. The control view's destructor resets it, so it never outlives the control it
    // points to.
    ControlView* focus = nullptr;
    double fontSize = 0;
};

struct ControlView : Forms::Renderer::ControlView {
    explicit ControlView(Control& owner);
    ~ControlView() override;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;
    Control& control;
    std::string caption;
    bool takesFocus = true;
    // An option button: its value, and its group, the options of one container of one form.
    bool option = false;
    bool value = false;
    // Set for option buttons only, and null for the other controls.
    Form* form = nullptr;
};

// The one state behind both the seam and the test's queries. Its pointers own nothing: views are
// owned by whoever holds the result of the Create functions, and the lists follow their lifetimes.
struct State {
    std::vector<FormView*> forms;
    std::vector<ControlView*> controls;
    Form* active = nullptr;
    Forms::Renderer::FontScale desktopFont{8, 1, 1};
    std::deque<std::function<void(Form&)>> modalAnswers;
    // Set by BeginModal and taken by the next WaitUntil, which hands this form to the answer.
    Form* modalForm = nullptr;
    std::vector<Forms::RuntimeError> reported;
};

State& Now() {
    static auto* state = new State;  // never destroyed: forms may outlive statics
    return *state;
}

FormView::FormView(Form& owner) : form(owner), fontSize(Now().desktopFont.size) {
    Now().forms.push_back(this);
}

FormView::~FormView() {
    std::erase(Now().forms, this);
    // Without this a later form created at the same address could pass for the active one.
    if (Now().active == &form) {
        Now().active = nullptr;
    }
}

ControlView::ControlView(Control& owner) : control(owner) {
    Now().controls.push_back(this);
}

ControlView::~ControlView() {
    std::erase(Now().controls, this);
    for (FormView* view : Now().forms) {
        if (view->focus == this) {
            view->focus = nullptr;
        }
    }
}

// The cast is unchecked. It holds because CreateFormWindow and CreateControlWindow make views of
// these derived types only.
FormView& Ours(Forms::Renderer::FormView& view) {
    return static_cast<FormView&>(view);
}

ControlView& Ours(Forms::Renderer::ControlView& view) {
    return static_cast<ControlView&>(view);
}

// Finds the view by the form's address. Null means that the form has no view at present, and the
// queries below then answer with false, null, zero or an empty placement.
FormView* ViewOf(Form& form) {
    for (FormView* view : Now().forms) {
        if (&view->form == &form) {
            return view;
        }
    }
    return nullptr;
}

ControlView* ViewOf(Control& control) {
    for (ControlView* view : Now().controls) {
        if (&view->control == &control) {
            return view;
        }
    }
    return nullptr;
}

}  // namespace

bool Shown(Form& form) {
    const FormView* view = ViewOf(form);
    return view && view->shown;
}

bool TakesInput(Form& form) {
    const FormView* view = ViewOf(form);
    return view && view->shown && !view->disabled;
}

Placement PlacementOf(Form& form) {
    const FormView* view = ViewOf(form);
    return view ? view->placement : Placement{};
}

Control* Focused(Form& form) {
    const FormView* view = ViewOf(form);
    return view && view->focus ? &view->focus->control : nullptr;
}

void SetTakesFocus(Control& control, bool takesFocus) {
    if (ControlView* view = ViewOf(control)) {
        view->takesFocus = takesFocus;
    }
}

void SetDesktopFont(double size, double step, double unitsPerPoint) {
    Now().desktopFont = {size, step, unitsPerPoint};
}

double FontSize(Form& form) {
    const FormView* view = ViewOf(form);
    return view ? view->fontSize : 0;
}

void AnswerNextModal(std::function<void(Form&)> answer) {
    Now().modalAnswers.push_back(std::move(answer));
}

bool AllAnswered() {
    return Now().modalAnswers.empty();
}

std::vector<Forms::RuntimeError> TakeReportedErrors() {
    // The exchange leaves an empty list behind, so an error is returned by one call only.
    return std::exchange(Now().reported, {});
}

Form* OwnerOfPrompts() {
    return Forms::Renderer::ActiveOrVisibleForm();
}

}  // namespace TestRenderer

// ---- The seam -----------------------------------------------------------------------------------

namespace Forms {

void ReportError(const RuntimeError& error) {
    TestRenderer::Now().reported.push_back(error);
}

namespace Renderer {

using TestRenderer::Ours;

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign&) {
    auto view = std::make_unique<TestRenderer::FormView>(form);
    view->hWnd = TestRenderer::MakeWindow(&Form::RuntimeWindowProc, HWND{});
    return view;
}

void FinishForm(Form&) {}

void PlaceWindow(FormView& view, bool centred, FormView* over) {
    TestRenderer::Placement& placement = Ours(view).placement;
    // The count adds up over the view's life, while centred and over keep just the latest request.
    ++placement.times;
    placement.centred = centred;
    placement.over = over ? &Ours(*over).form : nullptr;
}

void ShowFormWindow(Form& form, Form*) {
    if (TestRenderer::FormView* view = TestRenderer::ViewOf(form)) {
        view->shown = true;
        TestRenderer::Now().active = &form;
    }
}

void FocusControl(FormView& form, ControlView* control) {
    Ours(form).focus = control ? &Ours(*control) : nullptr;
}

bool IsFormVisible(FormView& view) {
    return Ours(view).shown;
}

bool IsFormActive(FormView& view) {
    // Taking a form down leaves Now().active pointing to it until its view is destroyed, so shown
    // has to be tested too. No other form becomes active in its place.
    return Ours(view).shown && TestRenderer::Now().active == &Ours(view).form;
}

bool FormTakesInput(FormView& view) {
    return Ours(view).shown && !Ours(view).disabled;
}

void SetFormCaption(FormView&, std::string_view) {}

void DestroyFormWindow(FormView& view) {
    // Cleared before DestroyWindow, which runs the window procedure before it returns: code called
    // from there already finds the form hidden.
    Ours(view).shown = false;
    DestroyWindow(view.hWnd);
}

void FormUnloaded() {}

LRESULT DefaultFormMessage(Forms::Renderer::FormView& view, UINT uMsg, WPARAM wParam,
                           LPARAM lParam) {
    return DefWindowProcA(view.hWnd, uMsg, wParam, lParam);
}

bool IsRunning() {
    return true;
}

void BeginModal(FormView& view, ModalShow& show) {
    for (TestRenderer::FormView* other : TestRenderer::Now().forms) {
        // Only forms that this Show itself disables are noted. If A shows B modally and B shows C,
        // C's list holds B but not A, so ending C frees B while A stays disabled until B ends.
        if (other != &view && other->shown && !other->disabled) {
            other->disabled = true;
            show.disabled.push_back(other->hWnd);
        }
    }
    TestRenderer::Now().modalForm = &Ours(view).form;
}

void EndModal(ModalShow& show) {
    // Goes through the views that still exist and matches them by window handle, so a form
    // destroyed while the modal one was up is simply not found.
    for (TestRenderer::FormView* other : TestRenderer::Now().forms) {
        if (std::find(show.disabled.begin(), show.disabled.end(), other->hWnd) !=
            show.disabled.end()) {
            other->disabled = false;
        }
    }
    show.disabled.clear();
}

// The only wait is a modal Show's: its answer runs in place of the event loop.
void WaitUntil(const std::function<bool()>& done) {
    auto& answers = TestRenderer::Now().modalAnswers;
    // Taken out before anything else, so that a modal Show nested in the answer can set its own
    // form, and a wait without a new BeginModal finds none and fails.
    Form* form = std::exchange(TestRenderer::Now().modalForm, nullptr);
    if (done()) {
        return;
    }
    if (answers.empty() || !form) {
        ADD_FAILURE() << "a modal Show that nobody answers would wait for ever";
        return;
    }
    // Moved out and removed before it runs: the answer may open another modal form, whose wait
    // must find the next answer at the front.
    const std::function<void(Form&)> answer = std::move(answers.front());
    answers.pop_front();
    answer(*form);
    EXPECT_TRUE(done()) << "a modal Show would wait for ever for this form to unload";
}

// Nothing to do, as WaitUntil runs its answer directly and never sleeps.
void Wake() {}

FontScale FormFont(FormView&) {
    // The desktop's font, not the size the form has now; CaptionFits measures with the latter.
    return TestRenderer::Now().desktopFont;
}

void SetFormFont(FormView& view, double size) {
    Ours(view).fontSize = size;
}

bool CaptionFits(FormView& form, Control& control) {
    const TestRenderer::ControlView* view = TestRenderer::ViewOf(control);
    // A width of 1500 twips gives 100 pixels: at size 8 a caption of 12 bytes (96) fits and one of
    // 13 (104) does not, while at size 7 the 13 bytes (91) fit. A control without a view counts as
    // fitting.
    const double room = control.Place().Width / 15.0;
    return !view || static_cast<double>(view->caption.size()) * Ours(form).fontSize <= room;
}

std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container) {
    auto view = std::make_unique<TestRenderer::ControlView>(control);
    // The parent's handle is read here, so the container's window, or the form's, must be made
    // before those of the controls inside it.
    view->hWnd = TestRenderer::MakeWindow(&TestRenderer::QuietControlProc,
                                          container ? container->hWnd() : form.hWnd());
    // A control of any other kind keeps an empty caption, which takes no room in CaptionFits.
    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        view->caption = button->DesignCaption();
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        view->caption = frame->DesignCaption();
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        view->caption = option->Design().Caption;
        view->option = true;
        view->value = option->Design().Value;
        view->form = &form;
    }
    return view;
}

void SetControlCaption(ControlView& view, std::string_view caption) {
    Ours(view).caption = caption;
}

bool TakesFocus(ControlView& view) {
    return Ours(view).takesFocus;
}

bool OptionValue(ControlView& view) {
    return Ours(view).option && Ours(view).value;
}

void SetOptionValue(ControlView& view, bool value) {
    TestRenderer::ControlView& ours = Ours(view);
    if (!ours.option) {
        return;
    }
    if (value) {
        for (TestRenderer::ControlView* other : TestRenderer::Now().controls) {
            // The form is compared as well, because options placed directly on two different forms
            // may both have a null container.
            if (other->option && other->form == ours.form &&
                other->control.Container() == ours.control.Container()) {
                other->value = false;
            }
        }
    }
    // Must follow the loop, which clears this option along with its group. Setting false skips the
    // loop and can leave the group with nothing chosen.
    ours.value = value;
}

}  // namespace Renderer

}  // namespace Forms
