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
#include "platform/window_system.h"

namespace TestRenderer {

namespace {

using Forms::Control;
using Forms::Form;

// ---- Windows, on either window system
// ------------------------------------------------------------

LRESULT CALLBACK QuietControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

#ifdef _WIN32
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
    static const char* const formClass =
        RegisteredClass("OrvaneTestRendererForm", &Form::RuntimeWindowProc);
    static const char* const controlClass =
        RegisteredClass("OrvaneTestRendererControl", &QuietControlProc);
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

// ---- What the renderer keeps
// ---------------------------------------------------------------------

struct FormView : Forms::Renderer::FormView {
    explicit FormView(Form& owner);
    ~FormView() override;
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;
    Form& form;
    bool shown = false;
};

struct ControlView : Forms::Renderer::ControlView {
    ControlView() = default;
    ~ControlView() override;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;
    // An option button: its value, and its group, the options of one container of one form.
    bool option = false;
    bool value = false;
    Form* form = nullptr;
    Control* container = nullptr;
};

struct State {
    std::vector<FormView*> forms;
    std::vector<ControlView*> options;
    std::deque<std::function<void(Form&)>> modalAnswers;
    std::vector<Forms::RuntimeError> reported;
};

State& Now() {
    static auto* state = new State;  // never destroyed: forms may outlive statics
    return *state;
}

FormView::FormView(Form& owner) : form(owner) {
    Now().forms.push_back(this);
}

FormView::~FormView() {
    std::erase(Now().forms, this);
}

ControlView::~ControlView() {
    std::erase(Now().options, this);
}

FormView* ViewOf(Form& form) {
    for (FormView* view : Now().forms) {
        if (&view->form == &form) {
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

void AnswerNextModal(std::function<void(Form&)> answer) {
    Now().modalAnswers.push_back(std::move(answer));
}

bool AllAnswered() {
    return Now().modalAnswers.empty();
}

std::vector<Forms::RuntimeError> TakeReportedErrors() {
    return std::exchange(Now().reported, {});
}

}  // namespace TestRenderer

// ---- The seam
// ------------------------------------------------------------------------------------

namespace Forms {

void ReportError(const RuntimeError& error) {
    TestRenderer::Now().reported.push_back(error);
}

namespace Renderer {

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign&) {
    auto view = std::make_unique<TestRenderer::FormView>(form);
    view->hWnd = TestRenderer::MakeWindow(&Form::RuntimeWindowProc, HWND{});
    return view;
}

void FinishForm(Form&) {}

void ShowForm(Form& form, Form*, bool modal) {
    if (TestRenderer::FormView* view = TestRenderer::ViewOf(form)) {
        view->shown = true;
    }
    if (!modal) {
        return;
    }
    auto& answers = TestRenderer::Now().modalAnswers;
    if (answers.empty()) {
        ADD_FAILURE() << "a modal Show that nobody answers would wait for ever";
        return;
    }
    const std::function<void(Form&)> answer = std::move(answers.front());
    answers.pop_front();
    answer(form);
    EXPECT_FALSE(form.IsLoaded()) << "a modal Show would wait for ever for this form to unload";
}

bool IsFormVisible(FormView& view) {
    return static_cast<TestRenderer::FormView&>(view).shown;
}

void SetFormCaption(FormView&, std::string_view) {}

void DestroyFormWindow(FormView& view) {
    static_cast<TestRenderer::FormView&>(view).shown = false;
    DestroyWindow(view.hWnd);
}

void FormUnloaded() {}

bool IsRunning() {
    return true;
}

std::unique_ptr<ControlView> CreateControlWindow(Form& form, Control& control, Control* container) {
    auto view = std::make_unique<TestRenderer::ControlView>();
    view->hWnd = TestRenderer::MakeWindow(&TestRenderer::QuietControlProc,
                                          container ? container->hWnd() : form.hWnd());
    if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        view->option = true;
        view->value = option->Design().Value;
        view->form = &form;
        view->container = container;
        TestRenderer::Now().options.push_back(view.get());
    }
    return view;
}

void SetControlCaption(ControlView&, std::string_view) {}

bool OptionValue(ControlView& view) {
    const auto& ours = static_cast<TestRenderer::ControlView&>(view);
    return ours.option && ours.value;
}

void SetOptionValue(ControlView& view, bool value) {
    auto& ours = static_cast<TestRenderer::ControlView&>(view);
    if (!ours.option) {
        return;
    }
    if (value) {
        for (TestRenderer::ControlView* other : TestRenderer::Now().options) {
            if (other->form == ours.form && other->container == ours.container) {
                other->value = false;
            }
        }
    }
    ours.value = value;
}

}  // namespace Renderer

}  // namespace Forms
