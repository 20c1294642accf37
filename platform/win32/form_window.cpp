// The Win32 renderer's form windows (platform/forms_runtime/form_renderer.h): real windows.
//
// A form is a top-level window of the class kFormClass (runtime_internal.h), whose procedure is
// Form::RuntimeWindowProc, so a program's subclass (SetWindowLongA) sees every message first;
// what neither takes comes to DefaultFormMessage, the window's frame.
// Inside it, one child window of the class kClientClass fills the client area and holds the
// controls (control_windows.cpp): BUTTON windows (push buttons, group boxes, auto radio
// buttons) in tab order, each option group one WS_GROUP run (option_groups.cpp). The client window
// turns a button's click into a WM_COMMAND posted to the form's window, which the message loop
// delivers inside the event boundary; a handler's runtime error is reported there and never unwinds
// through user32.
#include <functional>
#include <string>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/win32/debug_window.h"
#include "platform/win32/form_view.h"

namespace Forms {

using Win32Rendering::ViewOf;
using Win32Rendering::Win32FormView;

namespace {

// The loaded form whose client window this is.
Form* FormOfClient(HWND client) {
    for (Form* form : Form::Impl::LoadedForms()) {
        if (Win32FormView* view = ViewOf(*form); view && view->client == client) {
            return form;
        }
    }
    return nullptr;
}

// A push button's click goes to the form's window as a posted WM_COMMAND with the button's
// window in lParam: the form sees it from the message loop, inside the event boundary.
//
// The runtime takes a form off the loaded forms before it destroys its window, so a loaded
// form's client window being destroyed means that someone else destroyed the form's window
// (DestroyWindow from the program or another one): the form unloads with it, its Unload event
// run while its windows are still there, and with the last form the program ends. The client
// window sees this whatever a subclass of the form's window does with WM_DESTROY.
LRESULT CALLBACK ClientProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_DESTROY) {
        if (Form* form = FormOfClient(hWnd)) {
            ViewOf(*form)->destroyedFromOutside = true;
            RunEvent([form] { Form::Impl::WindowLost(*form); });
        }
        return 0;
    }
    if (uMsg == WM_COMMAND && lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
        const HWND button = reinterpret_cast<HWND>(lParam);
        const LONG kind = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            PostMessageA(GetParent(hWnd), WM_COMMAND, wParam, lParam);
        }
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// Finds the control of the form whose window this is.
Renderer::ControlView* ControlViewOf(Form& form, HWND hWnd) {
    for (Control* control : Form::Impl::Controls(form)) {
        if (Control::Impl* live = Form::Impl::Of(*control);
            hWnd && live && live->view && live->view->hWnd == hWnd) {
            return live->view.get();
        }
    }
    return nullptr;
}

void RegisterClasses() {
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Form::RuntimeWindowProc;
        windowClass.hInstance = Win32Rendering::Instance();
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = Win32Rendering::kFormClass;
        RegisterClassExA(&windowClass);
        windowClass.lpfnWndProc = &ClientProc;
        windowClass.lpszClassName = Win32Rendering::kClientClass;
        RegisterClassExA(&windowClass);
        return true;
    }();
    (void)registered;
}

// No WS_CLIPCHILDREN: a group box draws only its frame and caption, the background shows inside.
DWORD WindowStyleFor(const FormDesign& design) {
    DWORD style = 0;
    switch (design.Border) {
        case BorderStyle::None:
            return WS_POPUP;
        case BorderStyle::Sizable:
            style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            break;
        case BorderStyle::FixedSingle:
        case BorderStyle::FixedDialog:
            style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
            break;
    }
    if (design.MinButton) {
        style |= WS_MINIMIZEBOX;
    }
    if (design.MaxButton) {
        style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD ExtendedStyleFor(const FormDesign& design) {
    DWORD style = 0;
    if (design.Border == BorderStyle::FixedDialog) {
        style |= WS_EX_DLGMODALFRAME;
    }
    if (design.ShowInTaskbar) {
        style |= WS_EX_APPWINDOW;
    }
    return style;
}

}  // namespace

namespace Renderer {

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design) {
    (void)form;
    RegisterClasses();
    Win32Rendering::InstallDebugWindow();
    auto view = std::make_unique<Win32FormView>();
    const HDC screen = GetDC(nullptr);
    view->dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    view->dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    view->fit.clientWidth = view->PixelsX(design.ClientWidth);
    view->fit.clientHeight = view->PixelsY(design.ClientHeight);
    view->fit.fixed = design.Border != BorderStyle::Sizable;

    // A form kept off the taskbar is owned by the program's window in it, as dialogs are.
    HWND owner = nullptr;
    if (!design.ShowInTaskbar) {
        for (Form* other : Form::Impl::LoadedForms()) {
            if (Form::Impl::Design(*other).ShowInTaskbar) {
                owner = other->hWnd();
                break;
            }
        }
    }
    const DWORD style = WindowStyleFor(design);
    const DWORD exStyle = ExtendedStyleFor(design);
    RECT rect{0, 0, view->fit.clientWidth, view->fit.clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    view->hWnd = CreateWindowExA(exStyle, Win32Rendering::kFormClass, design.Caption.c_str(), style,
                                 CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                                 rect.bottom - rect.top, owner, nullptr, Win32Rendering::Instance(),
                                 nullptr);
    if (!view->hWnd) {
        return view;
    }
    view->client = CreateWindowExA(WS_EX_CONTROLPARENT, Win32Rendering::kClientClass, "",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                   view->fit.clientWidth, view->fit.clientHeight, view->hWnd,
                                   nullptr, Win32Rendering::Instance(), nullptr);
    view->icons = Win32Rendering::MakeIcons(design.Icon);
    if (view->icons.big) {
        SendMessageA(view->hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(view->icons.big));
    }
    if (view->icons.small) {
        SendMessageA(view->hWnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(view->icons.small));
    }
    return view;
}

// The controls go into window order with one WS_GROUP run per option group (and a group
// starting after each), take the fitted font, and the window its size for its menu bar.
void FinishForm(Form& form) {
    Win32FormView& view = *ViewOf(form);
    HWND previous = HWND_TOP;
    bool previousWasOption = false;
    const Control* previousContainer = nullptr;
    for (Control* control : Win32Rendering::WindowOrder(form)) {
        const HWND hWnd = Win32Rendering::WindowOf(*control);
        SetWindowPos(hWnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = hWnd;
        const bool isOption = dynamic_cast<OptionButton*>(control) != nullptr;
        LONG style = GetWindowLongA(hWnd, GWL_STYLE) & ~static_cast<LONG>(WS_GROUP);
        if ((isOption && (!previousWasOption || previousContainer != control->Container())) ||
            (!isOption && previousWasOption)) {
            style |= WS_GROUP;
        }
        SetWindowLongA(hWnd, GWL_STYLE, style);
        previousWasOption = isOption;
        previousContainer = isOption ? control->Container() : nullptr;
        SendMessageA(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(view.font), FALSE);
    }
    Win32Rendering::GiveGroupTabStops(form);
    Win32Rendering::FitWindow(view.hWnd, view.fit);
}

// Where it is placed is where the user left it, for the window's fitting (window_fit.h).
void PlaceWindow(FormView& view, bool centred, FormView* over) {
    if (!centred) {
        Win32Rendering::WindowPlaced(view.hWnd, ViewOf(view).fit);  // the window system placed it
        return;
    }
    RECT area{};
    if (over) {
        GetWindowRect(over->hWnd, &area);
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT frame{};
    GetWindowRect(view.hWnd, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(view.hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Win32Rendering::WindowPlaced(view.hWnd, ViewOf(view).fit);
}

void ShowFormWindow(Form& form, Form* owner) {
    (void)owner;  // a form's owner window is set when it is made
    const HWND hWnd = ViewOf(form)->hWnd;
    ::ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetActiveWindow(hWnd);
}

// The option groups' Tab stops are brought up to date first, for the keyboard that follows.
void FocusControl(FormView& form, ControlView* control) {
    if (Form* live = Form::Impl::FormOf(form.hWnd)) {
        Win32Rendering::GiveGroupTabStops(*live);
    }
    SetFocus(control ? control->hWnd : form.hWnd);
}

void BeginModal(FormView& view, ModalShow& show) {
    show.disabled = Win32Rendering::DisableOtherWindows(view.hWnd);
}

void EndModal(ModalShow& show) {
    Win32Rendering::EnableWindows(show.disabled);
    show.disabled.clear();
}

void WaitUntil(const std::function<bool()>& done) {
    Win32Rendering::WaitUntil(done);
}

void Wake() {
    Win32Rendering::Wake();
}

bool IsFormActive(FormView& view) {
    return view.hWnd == GetActiveWindow();
}

bool FormTakesInput(FormView& view) {
    return IsWindowVisible(view.hWnd) && IsWindowEnabled(view.hWnd);
}

// The window's frame, under the default handling. WM_NCCALCSIZE: the client area keeps its
// designed size under a menu bar of any height (window_fit.h). WM_ACTIVATE going inactive: the
// focused control is noted; WM_SETFOCUS on the form's window itself (the window system gives it
// the focus when the window becomes active, and on a click on its title bar): the focus goes on
// to the control that just lost it or the one noted (FocusAgain), as in a dialog.
LRESULT DefaultFormMessage(FormView& view, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Win32FormView& win32View = ViewOf(view);
    const HWND hWnd = view.hWnd;
    switch (uMsg) {
        case WM_NCCALCSIZE: {
            // Both forms of the message start with the window's new rectangle, which the default
            // handling turns into the client rectangle.
            auto* rect = reinterpret_cast<RECT*>(lParam);
            const RECT window = *rect;
            const LRESULT result = DefWindowProcA(hWnd, uMsg, wParam, lParam);
            Win32Rendering::FitClientRect(hWnd, win32View.fit, window, *rect);
            return result;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                Win32Rendering::RememberFocus(hWnd, win32View.fit);
            }
            break;
        case WM_SETFOCUS: {
            const LRESULT result = DefWindowProcA(hWnd, uMsg, wParam, lParam);
            Form* form = Form::Impl::FormOf(hWnd);
            if (form && view.shownOnce && GetFocus() == hWnd) {
                ControlView* lost = ControlViewOf(*form, reinterpret_cast<HWND>(wParam));
                FocusAgain(*form, lost ? lost : ControlViewOf(*form, win32View.fit.focus));
            }
            return result;
        }
        case WM_DPICHANGED:
            if (Form* form = Form::Impl::FormOf(hWnd)) {
                Win32Rendering::ChangeDpi(*form, LOWORD(wParam), HIWORD(wParam),
                                          reinterpret_cast<const RECT*>(lParam));
                return 0;
            }
            break;
        case WM_GETOBJECT: {
            LRESULT answer = 0;
            if (Form* form = Form::Impl::FormOf(hWnd);
                form && Win32Rendering::AnswerGetObject(*form, wParam, lParam, answer)) {
                return answer;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

bool IsFormVisible(FormView& view) {
    return IsWindowVisible(view.hWnd) != FALSE;
}

void SetFormCaption(FormView& view, std::string_view caption) {
    const std::string text(caption);
    SetWindowTextA(view.hWnd, text.c_str());
}

void DestroyFormWindow(FormView& view) {
    if (ViewOf(view).destroyedFromOutside) {
        // The window goes already; its menu bar, with every popup on it, goes here, as
        // DestroyWindow would take it along, before the runtime destroys its other popups.
        const HMENU bar = GetMenu(view.hWnd);
        SetMenu(view.hWnd, nullptr);
        if (bar) {
            DestroyMenu(bar);
        }
        return;
    }
    DestroyWindow(view.hWnd);
}

}  // namespace Renderer

namespace Win32Rendering {

void ChangeDpi(Form& form, int dpiX, int dpiY, const RECT* suggested) {
    Win32FormView* view = ViewOf(form);
    if (!view || dpiX <= 0 || dpiY <= 0) {
        return;
    }
    view->dpiX = dpiX;
    view->dpiY = dpiY;
    const FormDesign& design = Form::Impl::Design(form);
    view->fit.clientWidth = view->PixelsX(design.ClientWidth);
    view->fit.clientHeight = view->PixelsY(design.ClientHeight);
    SetWindowPos(view->client, nullptr, 0, 0, view->fit.clientWidth, view->fit.clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<HWND> controls;
    for (Control* control : Form::Impl::Controls(form)) {
        if (const HWND hWnd = WindowOf(*control)) {
            const RECT place = ControlRect(*view, *control);
            SetWindowPos(hWnd, nullptr, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
            controls.push_back(hWnd);
        }
    }
    // The font made anew at the new dpi; the controls let the old one go before it is deleted.
    const HFONT previous = view->font;
    view->font = nullptr;
    Form::Impl::FitFont(form);
    for (const HWND hWnd : controls) {
        SendMessageA(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(view->font), FALSE);
    }
    if (previous) {
        DeleteObject(previous);
    }
    if (suggested) {
        SetWindowPos(view->hWnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // The window system moved it there (to the other monitor): where it now stays.
        WindowPlaced(view->hWnd, view->fit);
    }
    FitWindow(view->hWnd, view->fit);
    RedrawWindow(view->hWnd, nullptr, nullptr,
                 RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

Win32FormView::~Win32FormView() {
    DestroyIcons(icons);
    if (font) {
        DeleteObject(font);
    }
}

Win32FormView& ViewOf(Renderer::FormView& view) {
    return static_cast<Win32FormView&>(view);
}

Win32FormView* ViewOf(Form& form) {
    Form::Impl* live = Form::Impl::Of(form);
    return live && live->view ? &ViewOf(*live->view) : nullptr;
}

void AfterMessage() {
    for (Form* form : Form::Impl::LoadedForms()) {
        if (Win32FormView* view = ViewOf(*form); view && view->hWnd) {
            FitWindow(view->hWnd, view->fit);
            RememberFocus(view->hWnd, view->fit);
        }
    }
}

std::vector<HWND> DisableOtherWindows(HWND except) {
    std::vector<HWND> disabled;
    for (Form* form : Form::Impl::LoadedForms()) {
        const HWND hWnd = Form::Impl::Of(*form)->hWnd;
        if (hWnd != except && IsWindowEnabled(hWnd)) {
            EnableWindow(hWnd, FALSE);
            disabled.push_back(hWnd);
        }
    }
    return disabled;
}

void EnableWindows(const std::vector<HWND>& windows) {
    for (const HWND hWnd : windows) {
        if (IsWindow(hWnd)) {
            EnableWindow(hWnd, TRUE);
        }
    }
}

HWND ActiveProgramWindow() {
    Form* form = Renderer::ActiveOrVisibleForm();
    return form ? Form::Impl::Of(*form)->hWnd : nullptr;
}

}  // namespace Win32Rendering

}  // namespace Forms
