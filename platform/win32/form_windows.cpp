// The Win32 renderer of forms and controls (platform/forms_runtime/form_renderer.h): real windows.
//
// A form is a top-level window of the class "OrvaneForm", whose procedure is
// Form::RuntimeWindowProc, so a program's subclass (SetWindowLongA) sees every message first.
// Inside it, one child window of the class "OrvaneClient" fills the client area and holds the
// controls: BUTTON windows (push buttons, group boxes, auto radio buttons) in tab order, each
// option group one WS_GROUP run. The client window turns a button's click into a WM_COMMAND
// posted to the form's window, which the message loop delivers inside the event boundary; a
// handler's runtime error is reported there and never unwinds through user32.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/forms_internal.h"
#include "platform/win32/icons_win32.h"
#include "platform/win32/runtime_win32.h"

namespace Forms {

using Win32Rendering::TwipsToPixelsX;
using Win32Rendering::TwipsToPixelsY;

namespace {

constexpr const char* kFormClass = "OrvaneForm";
constexpr const char* kClientClass = "OrvaneClient";

// What a modal ShowForm waits on. Unloading the form ends it.
struct ModalShow {
    bool ended = false;
    std::vector<HWND> disabled;  // the windows it disabled, enabled again before the form goes
};

struct Win32FormView final : Renderer::FormView {
    ~Win32FormView() override {
        Win32Rendering::DestroyIcons(icons);
        if (font) {
            DeleteObject(font);
        }
        if (modal) {
            modal->ended = true;
            Win32Rendering::Wake();
        }
    }

    HWND client{};  // the parent of the controls, filling the client area
    int clientWidth = 0;
    int clientHeight = 0;
    bool sizable = false;
    bool shownOnce = false;
    bool destroyedFromOutside = false;  // the window is being destroyed, not by the runtime
    ModalShow* modal = nullptr;
    Win32Rendering::FormIcons icons;
    HFONT font{};  // the controls' font, fitted to their captions
};

struct Win32ControlView final : Renderer::ControlView {
    HWND group{};  // an option button's container window: its group
};

Win32FormView& ViewOf(Renderer::FormView& view) {
    return static_cast<Win32FormView&>(view);
}

Win32FormView* ViewOf(Form& form) {
    Form::Impl* live = Form::Impl::Of(form);
    return live && live->view ? &ViewOf(*live->view) : nullptr;
}

HWND WindowOf(const Control& control) {
    const Control::Impl* live = Form::Impl::Of(control);
    return live && live->view ? live->view->hWnd : nullptr;
}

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

void RegisterClasses() {
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Form::RuntimeWindowProc;
        windowClass.hInstance = Win32Rendering::Instance();
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        RegisterClassExA(&windowClass);
        windowClass.lpfnWndProc = &ClientProc;
        windowClass.lpszClassName = kClientClass;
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

// The window's outer size for the design's client area with the menu bar it has now: a menu bar
// that comes or goes leaves the client area as designed.
void KeepClientSize(Win32FormView& view) {
    if (view.sizable) {
        return;
    }
    RECT rect{0, 0, view.clientWidth, view.clientHeight};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(view.hWnd, GWL_STYLE)),
                       GetMenu(view.hWnd) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(view.hWnd, GWL_EXSTYLE)));
    SetWindowPos(view.hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls in window order, which is their tab order: by tab index, except that the options
// of one container stand together (in their own tab order) where the first of them would, so
// each option group is one run of windows. Frames, which take no focus, come first.
std::vector<Control*> WindowOrder(Form& form) {
    std::vector<Control*> order;
    for (Control* control : Form::Impl::Controls(form)) {
        if (dynamic_cast<Frame*>(control) && Form::Impl::Of(*control)) {
            order.push_back(control);
        }
    }
    const std::vector<Control*> byTab = Form::Impl::TabOrder(form);
    for (Control* control : byTab) {
        if (std::find(order.begin(), order.end(), control) != order.end()) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control) == nullptr) {
            order.push_back(control);
            continue;
        }
        for (Control* member : byTab) {
            if (dynamic_cast<OptionButton*>(member) &&
                member->Container() == control->Container()) {
                order.push_back(member);
            }
        }
    }
    return order;
}

// An option group takes one Tab stop, held by its selected option (the first in tab order while
// none is selected): Tab enters the group at the selection, the arrows move within it.
void GiveGroupTabStops(Form& form) {
    const std::vector<Control*> order = WindowOrder(form);
    for (Control* control : order) {
        if (!dynamic_cast<OptionButton*>(control)) {
            continue;
        }
        Control* stop = nullptr;
        for (Control* member : order) {
            if (dynamic_cast<OptionButton*>(member) &&
                member->Container() == control->Container()) {
                if (!stop) {
                    stop = member;  // the first, unless one is selected
                }
                if (SendMessageA(WindowOf(*member), BM_GETCHECK, 0, 0) == BST_CHECKED) {
                    stop = member;
                    break;
                }
            }
        }
        const HWND hWnd = WindowOf(*control);
        const LONG style = GetWindowLongA(hWnd, GWL_STYLE);
        SetWindowLongA(
            hWnd, GWL_STYLE,
            control == stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
}

// The layouts are fixed in twips and drawn for a small 8-point font; the desktop's message font
// may be larger or wider. So the controls take the message font at its own size when every
// design caption fits, else at the largest size at which they all do (not below 8 pixels).
HFONT FittedFont(Form& form) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTA logFont{};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        logFont = metrics.lfMessageFont;
    } else {
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    }
    const int boxWidth = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // a radio button's circle
    const HDC screen = GetDC(nullptr);
    const auto fits = [&](HFONT font) {
        const HGDIOBJ previous = SelectObject(screen, font);
        bool all = true;
        for (Control* control : Form::Impl::Controls(form)) {
            std::string caption;
            int room = TwipsToPixelsX(control->Place().Width);
            if (auto* button = dynamic_cast<CommandButton*>(control)) {
                caption = button->DesignCaption();
                room -= 8;
            } else if (auto* frame = dynamic_cast<Frame*>(control)) {
                caption = frame->DesignCaption();
                room -= 16;
            } else if (auto* option = dynamic_cast<OptionButton*>(control)) {
                caption = option->Design().Caption;
                room -= boxWidth;
            }
            SIZE size{};
            GetTextExtentPoint32A(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
            all = all && size.cx <= room;
        }
        SelectObject(screen, previous);
        return all;
    };
    const int step = logFont.lfHeight < 0 ? -1 : 1;
    HFONT font = CreateFontIndirectA(&logFont);
    while (!fits(font) && std::abs(logFont.lfHeight) > 8) {
        DeleteObject(font);
        logFont.lfHeight -= step;
        logFont.lfWidth = 0;
        font = CreateFontIndirectA(&logFont);
    }
    ReleaseDC(nullptr, screen);
    return font;
}

void PlaceWindow(Form& form, Form* owner) {
    const HWND hWnd = ViewOf(form)->hWnd;
    RECT area{};
    switch (Form::Impl::Design(form).Position) {
        case StartUpPosition::CenterOwner:
            if (Win32FormView* ownerView = owner ? ViewOf(*owner) : nullptr) {
                GetWindowRect(ownerView->hWnd, &area);
                break;
            }
            [[fallthrough]];
        case StartUpPosition::CenterScreen:
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
            break;
        case StartUpPosition::Manual:
        case StartUpPosition::WindowsDefault:
            return;  // the window system placed it
    }
    RECT frame{};
    GetWindowRect(hWnd, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first control in tab order takes the focus; in an option group, its selected member.
void FocusFirstControl(Form& form, Win32FormView& view) {
    GiveGroupTabStops(form);
    for (Control* control : WindowOrder(form)) {
        const HWND hWnd = WindowOf(*control);
        if (hWnd && IsWindowEnabled(hWnd) && (GetWindowLongA(hWnd, GWL_STYLE) & WS_TABSTOP)) {
            SetFocus(hWnd);
            return;
        }
    }
    SetFocus(view.hWnd);
}

void ShowWindowOf(Form& form, Form* owner) {
    Win32FormView& view = *ViewOf(form);
    const bool first = !view.shownOnce;
    if (first) {
        view.shownOnce = true;
        PlaceWindow(form, owner);
    }
    ShowWindow(view.hWnd, SW_SHOW);
    SetForegroundWindow(view.hWnd);
    SetActiveWindow(view.hWnd);
    if (first) {
        FocusFirstControl(form, view);
    }
}

}  // namespace

namespace Renderer {

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design) {
    (void)form;
    RegisterClasses();
    auto view = std::make_unique<Win32FormView>();
    view->clientWidth = TwipsToPixelsX(design.ClientWidth);
    view->clientHeight = TwipsToPixelsY(design.ClientHeight);
    view->sizable = design.Border == BorderStyle::Sizable;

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
    RECT rect{0, 0, view->clientWidth, view->clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    view->hWnd = CreateWindowExA(exStyle, kFormClass, design.Caption.c_str(), style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top,
                                 owner, nullptr, Win32Rendering::Instance(), nullptr);
    if (!view->hWnd) {
        return view;
    }
    view->client = CreateWindowExA(WS_EX_CONTROLPARENT, kClientClass, "",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, view->clientWidth,
                                   view->clientHeight, view->hWnd, nullptr,
                                   Win32Rendering::Instance(), nullptr);
    view->icons = Win32Rendering::MakeIcons(design.Icon);
    if (view->icons.big) {
        SendMessageA(view->hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(view->icons.big));
    }
    if (view->icons.small) {
        SendMessageA(view->hWnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(view->icons.small));
    }
    view->font = FittedFont(form);
    return view;
}

// The controls go into window order with one WS_GROUP run per option group (and a group
// starting after each), take the fitted font, and the window its size for its menu bar.
void FinishForm(Form& form) {
    Win32FormView& view = *ViewOf(form);
    HWND previous = HWND_TOP;
    bool previousWasOption = false;
    const Control* previousContainer = nullptr;
    for (Control* control : WindowOrder(form)) {
        const HWND hWnd = WindowOf(*control);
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
    GiveGroupTabStops(form);
    KeepClientSize(view);
}

void ShowForm(Form& form, Form* ownerForm, bool modal) {
    if (!modal) {
        ShowWindowOf(form, ownerForm);
        return;
    }
    Win32FormView& view = *ViewOf(form);
    ModalShow modalShow;
    modalShow.disabled = Win32Rendering::DisableOtherWindows(view.hWnd);
    view.modal = &modalShow;
    ShowWindowOf(form, ownerForm);
    Win32Rendering::WaitUntil([&modalShow] { return modalShow.ended; });
    // Normally the unload ended the wait and the view is gone; if the loop ended for another
    // reason (the program quitting), the view must not keep a pointer to this frame.
    Win32Rendering::EnableWindows(modalShow.disabled);
    if (Win32FormView* still = ViewOf(form); still && still->modal == &modalShow) {
        still->modal = nullptr;
    }
}

bool IsFormVisible(FormView& view) {
    return IsWindowVisible(view.hWnd) != FALSE;
}

void SetFormCaption(FormView& view, std::string_view caption) {
    const std::string text(caption);
    SetWindowTextA(view.hWnd, text.c_str());
}

// The owner takes input again before a modal window goes, so that the window system activates
// it rather than some other program's window.
void DestroyFormWindow(FormView& view) {
    Win32FormView& win32View = ViewOf(view);
    if (win32View.modal) {
        Win32Rendering::EnableWindows(win32View.modal->disabled);
        win32View.modal->disabled.clear();
    }
    if (win32View.destroyedFromOutside) {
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
    if (container) {
        place.Left += container->Place().Left;
        place.Top += container->Place().Top;
        view->group = WindowOf(*container);
    }
    const auto& controls = Form::Impl::Controls(form);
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
    const std::string text(caption);
    SetWindowTextA(view.hWnd, text.c_str());
}

bool OptionValue(ControlView& view) {
    return (GetWindowLongA(view.hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
           SendMessageA(view.hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetOptionValue(ControlView& view, bool value) {
    if (value) {
        // Selecting one clears the others of its group: the options of the same container.
        const HWND group = static_cast<Win32ControlView&>(view).group;
        for (Form* form : Form::Impl::LoadedForms()) {
            for (Control* control : Form::Impl::Controls(*form)) {
                const Control::Impl* live = Form::Impl::Of(*control);
                if (dynamic_cast<OptionButton*>(control) && live && live->view.get() != &view &&
                    static_cast<Win32ControlView&>(*live->view).group == group) {
                    SendMessageA(live->view->hWnd, BM_SETCHECK, BST_UNCHECKED, 0);
                }
            }
        }
    }
    SendMessageA(view.hWnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace Renderer

namespace Win32Rendering {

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
    const HWND active = GetActiveWindow();
    for (Form* form : Form::Impl::LoadedForms()) {
        if (Form::Impl::Of(*form)->hWnd == active) {
            return active;
        }
    }
    for (Form* form : Form::Impl::LoadedForms()) {
        const HWND hWnd = Form::Impl::Of(*form)->hWnd;
        if (IsWindowVisible(hWnd) && IsWindowEnabled(hWnd)) {
            return hWnd;
        }
    }
    return nullptr;
}

// The program's keyboard in its forms. IsDialogMessage is not used: it turns Enter and Esc into
// WM_COMMAND IDOK / IDCANCEL with lParam 0, which a subclass of the main window would take for
// the menu commands 1 and 2. Tab moves through the tab order, the arrows through an option
// group (selecting as they go), Enter presses the focused push button (Space does that in the
// button itself); Alt and the menu keys are the window system's.
bool HandleFormKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) {
        return false;
    }
    Form* form = Form::Impl::FormOf(GetAncestor(msg.hwnd, GA_ROOT));
    Win32FormView* view = form ? ViewOf(*form) : nullptr;
    if (!view) {
        return false;
    }
    const HWND focus = GetFocus();
    const bool onControl = focus && GetParent(focus) == view->client;
    const LONG kind = onControl ? (GetWindowLongA(focus, GWL_STYLE) & BS_TYPEMASK) : -1;
    switch (msg.wParam) {
        case VK_TAB: {
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
                return false;
            }
            GiveGroupTabStops(*form);
            const bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(view->client, onControl ? focus : nullptr, back)) {
                SetFocus(next);
            }
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (kind != BS_AUTORADIOBUTTON) {
                return false;
            }
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (HWND next = GetNextDlgGroupItem(view->client, focus, back); next && next != focus) {
                SetFocus(next);
                SendMessageA(next, BM_CLICK, 0, 0);
                GiveGroupTabStops(*form);
            }
            return true;
        }
        case VK_RETURN:
            if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
                SendMessageA(focus, BM_CLICK, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace Win32Rendering

}  // namespace Forms
