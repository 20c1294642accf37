// Forms, controls and design-time menus as real Win32 windows.
//
// A form is a top-level window of the class "OrvaneForm", whose procedure is
// Form::RuntimeWindowProc; its controls are BUTTON children (push buttons, group boxes and auto
// radio buttons), created in tab order. A program's subclass (SetWindowLongA) sees every message
// before the runtime's procedure, which turns button notifications, design-time menu commands
// and the close box into Click and Unload events.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/forms.h"
#include "platform/win32/icons_win32.h"
#include "platform/win32/runtime_win32.h"

namespace Forms {

using Win32Rendering::RunEvent;
using Win32Rendering::TwipsToPixelsX;
using Win32Rendering::TwipsToPixelsY;

namespace {

constexpr int32_t ErrObjectUnloaded = 364;
constexpr int32_t ErrFormAlreadyDisplayed = 400;

// Design-time items are numbered outside 100..32767, where the program numbers the items it
// makes, and inside the 16 bits that a menu command carries. Fixed for the program's life.
constexpr int32_t FirstDesignMenuId = 40000;
constexpr int32_t LastDesignMenuId = 65535;
int32_t nextDesignMenuId = FirstDesignMenuId;

constexpr const char* kFormClass = "OrvaneForm";

// Loaded forms by their window. Never destroyed: a form object may outlive any static here.
std::unordered_map<HWND, Form*>& FormsByWindow() {
    static auto* forms = new std::unordered_map<HWND, Form*>;
    return *forms;
}

void RegisterFormClass() {
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Form::RuntimeWindowProc;
        windowClass.hInstance = Win32Rendering::Instance();
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        return RegisterClassExA(&windowClass) != 0;
    }();
    (void)registered;
}

DWORD WindowStyleFor(const FormDesign& design) {
    // No WS_CLIPCHILDREN: a group box draws only its frame and caption, the form's background
    // shows inside it.
    DWORD style = 0;
    switch (design.Border) {
        case BorderStyle::None:
            return style | WS_POPUP;
        case BorderStyle::Sizable:
            style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            break;
        case BorderStyle::FixedSingle:
        case BorderStyle::FixedDialog:
            style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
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
    DWORD style = WS_EX_CONTROLPARENT;
    if (design.Border == BorderStyle::FixedDialog) {
        style |= WS_EX_DLGMODALFRAME;
    }
    if (design.ShowInTaskbar) {
        style |= WS_EX_APPWINDOW;
    }
    return style;
}

// The window's outer size for a client area of the design size, with the menu bar it has now.
SIZE OuterSize(HWND hWnd, int clientWidth, int clientHeight) {
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)),
                       GetMenu(hWnd) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(hWnd, GWL_EXSTYLE)));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The position of the entry from which popup hangs in menu; -1 when it is not there.
int PositionOfPopup(HMENU menu, HMENU popup) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (GetSubMenu(menu, position) == popup) {
            return position;
        }
    }
    return -1;
}

// The position of the plain item with that identifier directly in menu; -1 when it is not there.
int PositionOfCommand(HMENU menu, int32_t id) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (!GetSubMenu(menu, position) &&
            static_cast<int32_t>(GetMenuItemID(menu, position)) == id) {
            return position;
        }
    }
    return -1;
}

// What a modal Show waits on. Unloading the form ends it.
struct ModalShow {
    bool ended = false;
    std::vector<HWND> disabled;  // the windows it disabled, enabled again before it goes
};

}  // namespace

// ---- Live state ------------------------------------------------------------------------------

struct Control::Impl {
    HWND hWnd{};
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
    std::vector<std::unique_ptr<Control::Impl>> controls;
    std::vector<std::unique_ptr<MenuControl::Impl>> menus;
    Win32Rendering::FormIcons icons;
    HFONT font = nullptr;  // the controls' font, fitted to their captions
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    bool autoRedraw = false;
    bool unloading = false;
    bool shownOnce = false;
    ModalShow* modal = nullptr;

    static void Create(Form& form);
    static void Teardown(Form& form, bool membersAlive);
    static Impl& Live(Form& form);
    static Form* FormOf(HWND hWnd);
    static LRESULT Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static void ShowWindow(Form& form, Form* owner);
    static void KeepClientSize(Form& form);

    static MenuControl::Impl& LiveMenu(MenuControl& menu);
    static void SetMenuVisible(MenuControl& menu, bool visible);
    static void SetMenuCaption(MenuControl& menu, std::string_view caption);
    static std::vector<Control*> CreationOrder(Form& form);
    static void GiveGroupTabStop(Form& form, Control* container);
    static void SetOptionValue(Form& form, HWND option, Control* container, bool value);

  private:
    static void MakeControls(Form& form);
    static HFONT FittedFont(Form& form);
    static void MakeMenus(Form& form);
    static void PlaceWindow(Form& form, Form* owner);
    static void FocusFirstControl(Form& form);
    static int InsertionPoint(const std::vector<MenuControl*>& siblings, const MenuControl& menu,
                              HMENU container);
    static std::vector<MenuControl*> TopLevelMenus(Form& form);
};

Form::Impl& Form::Impl::Live(Form& form) {
    form.Load();
    if (!form.impl_) {
        RaiseError(ErrObjectUnloaded, "Object was unloaded");
    }
    return *form.impl_;
}

Form* Form::Impl::FormOf(HWND hWnd) {
    auto it = FormsByWindow().find(hWnd);
    return it == FormsByWindow().end() ? nullptr : it->second;
}

void Form::Impl::Create(Form& form) {
    RegisterFormClass();
    const FormDesign& design = form.design_;
    auto impl = std::make_unique<Impl>(form);
    impl->caption = design.Caption;
    impl->autoRedraw = design.AutoRedraw;
    impl->clientWidth = TwipsToPixelsX(design.ClientWidth);
    impl->clientHeight = TwipsToPixelsY(design.ClientHeight);

    // A form kept off the taskbar is owned by the program's main window, as dialogs are.
    HWND owner = nullptr;
    if (!design.ShowInTaskbar) {
        for (const auto& [hWnd, other] : FormsByWindow()) {
            if (other->design_.ShowInTaskbar) {
                owner = hWnd;
                break;
            }
        }
    }
    const DWORD style = WindowStyleFor(design);
    const DWORD exStyle = ExtendedStyleFor(design);
    RECT rect{0, 0, impl->clientWidth, impl->clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    impl->hWnd = CreateWindowExA(exStyle, kFormClass, design.Caption.c_str(), style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top,
                                 owner, nullptr, Win32Rendering::Instance(), nullptr);
    if (!impl->hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The form's window could not be created");
    }
    impl->icons = Win32Rendering::MakeIcons(design.Icon);
    if (impl->icons.big) {
        SendMessageA(impl->hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(impl->icons.big));
    }
    if (impl->icons.small) {
        SendMessageA(impl->hWnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(impl->icons.small));
    }

    impl->font = FittedFont(form);

    Impl& live = *impl;
    FormsByWindow()[live.hWnd] = &form;
    form.impl_ = std::move(impl);
    MakeControls(form);
    MakeMenus(form);
}

// The layouts are fixed in twips and drawn for a small 8-point font; the desktop's message font
// may be larger or wider. So the controls take the message font at its own size when every
// design caption fits, else at the largest size at which they all do (not below 8 pixels).
HFONT Form::Impl::FittedFont(Form& form) {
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
        for (Control* control : form.controls_) {
            std::string caption;
            int room = TwipsToPixelsX(control->place_.Width);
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
    const int sign = logFont.lfHeight < 0 ? -1 : 1;
    HFONT font = CreateFontIndirectA(&logFont);
    while (!fits(font) && std::abs(logFont.lfHeight) > 8) {
        DeleteObject(font);
        logFont.lfHeight -= sign;
        logFont.lfWidth = 0;
        font = CreateFontIndirectA(&logFont);
    }
    ReleaseDC(nullptr, screen);
    return font;
}

// The controls in the order they are created, which is their tab order: by tab index, except
// that the options of one container stand together (in their own tab order) where the first of
// them would stand, so that each option group is one run of windows.
std::vector<Control*> Form::Impl::CreationOrder(Form& form) {
    std::vector<Control*> byTab = form.controls_;
    std::stable_sort(byTab.begin(), byTab.end(), [](const Control* a, const Control* b) {
        return a->tabIndex_ < b->tabIndex_;
    });
    std::vector<Control*> order;
    for (Control* control : byTab) {
        if (std::find(order.begin(), order.end(), control) != order.end()) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control) == nullptr) {
            order.push_back(control);
            continue;
        }
        for (Control* member : byTab) {
            if (dynamic_cast<OptionButton*>(member) && member->container_ == control->container_) {
                order.push_back(member);
            }
        }
    }
    return order;
}

void Form::Impl::MakeControls(Form& form) {
    Impl& live = *form.impl_;
    const HFONT font = live.font;
    Control* previousGroup = nullptr;  // the container of the option run being made
    bool previousWasOption = false;
    for (Control* control : CreationOrder(form)) {
        auto impl = std::make_unique<Control::Impl>();
        DWORD style = WS_CHILD | WS_VISIBLE;
        if (auto* button = dynamic_cast<CommandButton*>(control)) {
            impl->caption = button->DesignCaption();
            style |= BS_PUSHBUTTON | WS_TABSTOP;
        } else if (auto* frame = dynamic_cast<Frame*>(control)) {
            impl->caption = frame->DesignCaption();
            style |= BS_GROUPBOX;
        } else if (auto* option = dynamic_cast<OptionButton*>(control)) {
            impl->caption = option->Design().Caption;
            style |= BS_AUTORADIOBUTTON;
        }
        const bool isOption = dynamic_cast<OptionButton*>(control) != nullptr;
        // Each option group starts a group, and so does the first control after one.
        if ((isOption && (!previousWasOption || previousGroup != control->container_)) ||
            (!isOption && previousWasOption)) {
            style |= WS_GROUP;
        }
        previousWasOption = isOption;
        previousGroup = isOption ? control->container_ : nullptr;

        // A control in a frame is placed from the frame's top-left corner.
        TwipsRect place = control->place_;
        if (Control* container = control->container_) {
            place.Left += container->place_.Left;
            place.Top += container->place_.Top;
        }
        const auto index = std::find(form.controls_.begin(), form.controls_.end(), control) -
                           form.controls_.begin();
        impl->hWnd = CreateWindowExA(
            0, "BUTTON", impl->caption.c_str(), style, TwipsToPixelsX(place.Left),
            TwipsToPixelsY(place.Top), TwipsToPixelsX(place.Width), TwipsToPixelsY(place.Height),
            live.hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(index + 1)),
            Win32Rendering::Instance(), nullptr);
        if (!impl->hWnd) {
            RaiseError(ErrInvalidProcedureCall, "The control's window could not be created");
        }
        SendMessageA(impl->hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (isOption && static_cast<OptionButton*>(control)->Design().Value) {
            SendMessageA(impl->hWnd, BM_SETCHECK, BST_CHECKED, 0);
        }
        control->impl_ = impl.get();
        live.controls.push_back(std::move(impl));
    }
    for (Control* control : form.controls_) {
        if (dynamic_cast<OptionButton*>(control)) {
            GiveGroupTabStop(form, control->container_);
        }
    }
}

// An option group takes one Tab stop, held by its selected option (the first in tab order while
// none is selected): Tab enters the group at the selection, the arrows move within it.
void Form::Impl::GiveGroupTabStop(Form& form, Control* container) {
    Control* stop = nullptr;
    std::vector<Control*> members;
    for (Control* control : CreationOrder(form)) {
        if (dynamic_cast<OptionButton*>(control) && control->container_ == container &&
            control->impl_) {
            members.push_back(control);
            if (!stop && SendMessageA(control->impl_->hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                stop = control;
            }
        }
    }
    if (!stop && !members.empty()) {
        stop = members.front();
    }
    for (Control* member : members) {
        const HWND hWnd = member->impl_->hWnd;
        LONG style = GetWindowLongA(hWnd, GWL_STYLE);
        style = member == stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP));
        SetWindowLongA(hWnd, GWL_STYLE, style);
    }
}

// Selecting an option clears the others of its group; clearing it leaves none selected.
void Form::Impl::SetOptionValue(Form& form, HWND option, Control* container, bool value) {
    if (value) {
        for (Control* control : form.controls_) {
            if (dynamic_cast<OptionButton*>(control) && control->container_ == container &&
                control->impl_ && control->impl_->hWnd != option) {
                SendMessageA(control->impl_->hWnd, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    SendMessageA(option, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    GiveGroupTabStop(form, container);
}

std::vector<MenuControl*> Form::Impl::TopLevelMenus(Form& form) {
    std::vector<MenuControl*> topLevel;
    for (MenuControl* menu : form.menus_) {
        if (menu->IsTopLevel()) {
            topLevel.push_back(menu);
        }
    }
    return topLevel;
}

// Each top-level menu gets its popup, holding its visible items; only the visible top-level
// menus go on the menu bar, and with none visible the window has no menu bar.
void Form::Impl::MakeMenus(Form& form) {
    Impl& live = *form.impl_;
    for (MenuControl* menu : form.menus_) {
        auto impl = std::make_unique<MenuControl::Impl>();
        impl->caption = menu->designCaption_;
        impl->visible = menu->designVisible_;
        menu->impl_ = impl.get();
        live.menus.push_back(std::move(impl));
    }
    HMENU bar{};
    for (MenuControl* menu : TopLevelMenus(form)) {
        MenuControl::Impl& top = *menu->impl_;
        top.popup = CreatePopupMenu();
        for (MenuControl* item : menu->items_) {
            if (item->impl_->visible) {
                AppendMenuA(top.popup, MF_STRING, static_cast<UINT_PTR>(item->commandId_),
                            item->impl_->caption.c_str());
            }
        }
        if (top.visible) {
            if (!bar) {
                bar = CreateMenu();
            }
            AppendMenuA(bar, MF_POPUP, PopupItemId(top.popup), top.caption.c_str());
        }
    }
    if (bar) {
        SetMenu(live.hWnd, bar);
        KeepClientSize(form);
    }
}

// A menu bar that comes or goes leaves the client area as designed: the window grows or shrinks.
void Form::Impl::KeepClientSize(Form& form) {
    Impl& live = *form.impl_;
    if (form.design_.Border == BorderStyle::Sizable) {
        return;
    }
    const SIZE size = OuterSize(live.hWnd, live.clientWidth, live.clientHeight);
    SetWindowPos(live.hWnd, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Impl::Teardown(Form& form, bool membersAlive) {
    std::unique_ptr<Impl> impl = std::move(form.impl_);
    if (!impl) {
        return;
    }
    FormsByWindow().erase(impl->hWnd);
    if (membersAlive) {
        for (Control* control : form.controls_) {
            control->impl_ = nullptr;
        }
        for (MenuControl* menu : form.menus_) {
            menu->impl_ = nullptr;
        }
    }
    // The owner takes input again before the modal window goes, so that the window system
    // activates it rather than some other program's window.
    if (impl->modal) {
        Win32Rendering::EnableWindows(impl->modal->disabled);
        impl->modal->disabled.clear();
        impl->modal->ended = true;
    }
    // The window takes its controls and its menu bar, with every popup on it, along. A
    // design-time popup that is not on the bar is the runtime's own and goes too.
    DestroyWindow(impl->hWnd);
    for (const auto& menu : impl->menus) {
        if (menu->popup && IsMenu(menu->popup)) {
            DestroyMenu(menu->popup);
        }
    }
    Win32Rendering::DestroyIcons(impl->icons);
    if (impl->font) {
        DeleteObject(impl->font);
    }
    Win32Rendering::Wake();
}

LRESULT Form::Impl::Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_COMMAND:
            if (lParam != 0) {
                for (Control* control : form.controls_) {
                    if (control->impl_ && HandleAsLParam(control->impl_->hWnd) == lParam) {
                        if (HIWORD(wParam) != BN_CLICKED) {
                            return 0;
                        }
                        if (auto* button = dynamic_cast<CommandButton*>(control)) {
                            RunEvent([button] { button->Click(); });
                        } else if (dynamic_cast<OptionButton*>(control)) {
                            GiveGroupTabStop(form, control->container_);
                        }
                        return 0;
                    }
                }
            } else {
                // Only the form's own design-time items; every other command is the program's.
                for (MenuControl* menu : form.menus_) {
                    if (!menu->IsTopLevel() && static_cast<WPARAM>(menu->commandId_) == wParam) {
                        RunEvent([menu] { menu->Click(); });
                        return 0;
                    }
                }
            }
            return 0;
        case WM_CLOSE:
            RunEvent([&form] { form.Unload(); });
            return 0;
        default:
            return DefWindowProcA(form.impl_->hWnd, uMsg, wParam, lParam);
    }
}

void Form::Impl::PlaceWindow(Form& form, Form* owner) {
    const HWND hWnd = form.impl_->hWnd;
    RECT area{};
    switch (form.design_.Position) {
        case StartUpPosition::CenterOwner:
            if (owner && owner->impl_) {
                GetWindowRect(owner->impl_->hWnd, &area);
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
void Form::Impl::FocusFirstControl(Form& form) {
    for (Control* control : CreationOrder(form)) {
        const HWND hWnd = control->impl_ ? control->impl_->hWnd : nullptr;
        if (hWnd && IsWindowEnabled(hWnd) && (GetWindowLongA(hWnd, GWL_STYLE) & WS_TABSTOP)) {
            SetFocus(hWnd);
            return;
        }
    }
    SetFocus(form.impl_->hWnd);
}

void Form::Impl::ShowWindow(Form& form, Form* owner) {
    Impl& live = *form.impl_;
    const bool first = !live.shownOnce;
    if (first) {
        live.shownOnce = true;
        PlaceWindow(form, owner);
    }
    ::ShowWindow(live.hWnd, SW_SHOW);
    SetForegroundWindow(live.hWnd);
    SetActiveWindow(live.hWnd);
    if (first) {
        FocusFirstControl(form);
    }
}

// ---- Form ------------------------------------------------------------------------------------

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() {
    if (impl_) {
        Impl::Teardown(*this, false);
    }
}

void Form::Load() {
    if (impl_ || loading_) {
        return;
    }
    loading_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    Impl::Create(*this);
    Form_Load();
}

bool Form::IsLoaded() const {
    return impl_ != nullptr;
}

void Form::Show(int16_t modal, Form* ownerForm) {
    if (modal != 0 && modal != vbModal) {
        RaiseError(ErrInvalidProcedureCall, "Invalid procedure call or argument");
    }
    Load();
    Impl* impl = impl_.get();
    if (!impl) {
        return;  // it unloaded itself in its Load event
    }
    if (modal != vbModal) {
        Impl::ShowWindow(*this, ownerForm);
        return;
    }
    if (IsWindowVisible(impl->hWnd)) {
        RaiseError(ErrFormAlreadyDisplayed, "Form already displayed; can't show modally");
    }
    ModalShow modalShow;
    modalShow.disabled = Win32Rendering::DisableOtherWindows(impl->hWnd);
    impl->modal = &modalShow;
    Impl::ShowWindow(*this, ownerForm);
    Win32Rendering::WaitUntil([&modalShow] { return modalShow.ended; });
    // The loop may have ended for another reason (the program quitting).
    Win32Rendering::EnableWindows(modalShow.disabled);
    if (impl_ && impl_->modal == &modalShow) {
        impl_->modal = nullptr;
    }
}

void Form::Unload() {
    Impl* impl = impl_.get();
    if (!impl || impl->unloading) {
        return;
    }
    int16_t cancel = 0;
    impl->unloading = true;
    try {
        Form_Unload(cancel);
    } catch (...) {
        impl->unloading = false;
        throw;
    }
    impl->unloading = false;
    if (cancel != 0) {
        return;
    }
    Impl::Teardown(*this, true);
}

HWND Form::hWnd() {
    return Impl::Live(*this).hWnd;
}

void Form::SetCaption(std::string_view caption) {
    Impl& live = Impl::Live(*this);
    live.caption = caption;
    SetWindowTextA(live.hWnd, live.caption.c_str());
}

std::string Form::Caption() {
    return Impl::Live(*this).caption;
}

void Form::SetAutoRedraw(bool autoRedraw) {
    // Kept for the form's sake; the runtime draws nothing on a form itself.
    Impl::Live(*this).autoRedraw = autoRedraw;
}

bool Form::AutoRedraw() {
    return Impl::Live(*this).autoRedraw;
}

LRESULT CALLBACK Form::RuntimeWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Form* form = Impl::FormOf(hWnd);
    if (!form) {
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);  // being made, or unloading
    }
    return Impl::Dispatch(*form, uMsg, wParam, lParam);
}

// ---- Controls --------------------------------------------------------------------------------

Control::Control(Form& owner, Control* container, TwipsRect place, int16_t tabIndex)
    : owner_(owner), container_(container), place_(place), tabIndex_(tabIndex) {
    owner.controls_.push_back(this);
}

Control::Impl& Control::Live() {
    if (!impl_) {
        owner_.Load();
    }
    if (!impl_) {
        RaiseError(ErrObjectUnloaded, "Object was unloaded");
    }
    return *impl_;
}

HWND Control::hWnd() {
    return Live().hWnd;
}

CommandButton::CommandButton(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex,
                             std::function<void()> click)
    : Control(owner, nullptr, place, tabIndex),
      caption_(std::move(caption)),
      click_(std::move(click)) {}

void CommandButton::SetCaption(std::string_view caption) {
    Impl& live = Live();
    live.caption = caption;
    SetWindowTextA(live.hWnd, live.caption.c_str());
}

std::string CommandButton::Caption() {
    return Live().caption;
}

void CommandButton::Click() const {
    if (click_) {
        click_();
    }
}

Frame::Frame(Form& owner, std::string caption, TwipsRect place, int16_t tabIndex)
    : Control(owner, nullptr, place, tabIndex), caption_(std::move(caption)) {}

void Frame::SetCaption(std::string_view caption) {
    Impl& live = Live();
    live.caption = caption;
    SetWindowTextA(live.hWnd, live.caption.c_str());
}

std::string Frame::Caption() {
    return Live().caption;
}

OptionButton::OptionButton(Form& owner, Control* container, OptionButtonDesign design)
    : Control(owner, container, design.Place, design.TabIndex), design_(std::move(design)) {}

Boolean OptionButton::Value() {
    return ToBoolean(SendMessageA(Live().hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

void OptionButton::SetValue(bool value) {
    Form::Impl::SetOptionValue(owner_, Live().hWnd, container_, value);
}

std::string OptionButton::Caption() {
    return Live().caption;
}

OptionButtonArray::OptionButtonArray(Form& owner, Frame& container,
                                     std::vector<OptionButtonDesign> members)
    : owner_(owner) {
    for (OptionButtonDesign& member : members) {
        members_.push_back(std::make_unique<OptionButton>(owner, &container, std::move(member)));
    }
}

Integer OptionButtonArray::Count() {
    owner_.Load();
    return Integer(static_cast<int32_t>(members_.size()));
}

OptionButton& OptionButtonArray::operator()(Integer index) {
    owner_.Load();
    const int32_t i = index.Widen();
    if (i < 0 || i >= static_cast<int32_t>(members_.size())) {
        RaiseError(ErrControlArrayElementMissing,
                   "Control array element '" + std::to_string(i) + "' doesn't exist");
    }
    return *members_[static_cast<size_t>(i)];
}

// ---- Design-time menus -----------------------------------------------------------------------

MenuControl::MenuControl(Form& owner, std::string caption, bool visible)
    : owner_(owner), parent_(nullptr), designCaption_(std::move(caption)), designVisible_(visible) {
    owner_.menus_.push_back(this);
}

MenuControl::MenuControl(MenuControl& parent, std::string caption, bool visible,
                         std::function<void()> click)
    : owner_(parent.owner_),
      parent_(&parent),
      designCaption_(std::move(caption)),
      designVisible_(visible),
      click_(std::move(click)) {
    // Design-time menus are two levels deep: top-level menus and their items.
    if (!parent.IsTopLevel() || nextDesignMenuId > LastDesignMenuId) {
        std::fputs("Forms: a design-time menu item needs a top-level parent and an identifier\n",
                   stderr);
        std::abort();
    }
    commandId_ = nextDesignMenuId++;
    parent.items_.push_back(this);
    owner_.menus_.push_back(this);
}

Boolean MenuControl::Visible() {
    return ToBoolean(Form::Impl::LiveMenu(*this).visible);
}

void MenuControl::SetVisible(bool visible) {
    Form::Impl::SetMenuVisible(*this, visible);
}

void MenuControl::SetCaption(std::string_view caption) {
    Form::Impl::SetMenuCaption(*this, caption);
}

std::string MenuControl::Caption() {
    return Form::Impl::LiveMenu(*this).caption;
}

void MenuControl::Click() const {
    if (click_) {
        click_();
    }
}

MenuControl::Impl& Form::Impl::LiveMenu(MenuControl& menu) {
    menu.owner_.Load();
    if (!menu.impl_) {
        RaiseError(ErrObjectUnloaded, "Object was unloaded");
    }
    return *menu.impl_;
}

// Where a design-time menu goes back in: after the nearest earlier sibling that is there, else
// before the nearest later one, else at the end. Entries the program put around them stay put.
int Form::Impl::InsertionPoint(const std::vector<MenuControl*>& siblings, const MenuControl& menu,
                               HMENU container) {
    const auto find = [container](const MenuControl* sibling) {
        return sibling->IsTopLevel() ? PositionOfPopup(container, sibling->impl_->popup)
                                     : PositionOfCommand(container, sibling->commandId_);
    };
    const auto self = std::find(siblings.begin(), siblings.end(), &menu);
    for (auto it = self; it != siblings.begin();) {
        --it;
        if ((*it)->impl_->visible) {
            if (const int at = find(*it); at >= 0) {
                return at + 1;
            }
        }
    }
    for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it) {
        if ((*it)->impl_->visible) {
            if (const int at = find(*it); at >= 0) {
                return at;
            }
        }
    }
    return std::max(GetMenuItemCount(container), 0);
}

void Form::Impl::SetMenuVisible(MenuControl& menu, bool visible) {
    MenuControl::Impl& live = LiveMenu(menu);
    if (live.visible == visible) {
        return;
    }
    live.visible = visible;
    Form& form = menu.owner_;
    const HWND hWnd = form.impl_->hWnd;
    if (menu.IsTopLevel()) {
        HMENU bar = GetMenu(hWnd);
        if (visible) {
            const bool newBar = !bar;
            if (newBar) {
                bar = CreateMenu();
            }
            InsertMenuA(bar, static_cast<UINT>(InsertionPoint(TopLevelMenus(form), menu, bar)),
                        MF_BYPOSITION | MF_POPUP, PopupItemId(live.popup), live.caption.c_str());
            if (newBar) {
                SetMenu(hWnd, bar);
                KeepClientSize(form);
            }
        } else if (const int at = PositionOfPopup(bar, live.popup); at >= 0) {
            RemoveMenu(bar, static_cast<UINT>(at), MF_BYPOSITION);
            if (GetMenuItemCount(bar) == 0) {
                SetMenu(hWnd, nullptr);
                DestroyMenu(bar);
                KeepClientSize(form);
            }
        }
    } else {
        const HMENU popup = menu.parent_->impl_->popup;
        if (visible) {
            InsertMenuA(popup, static_cast<UINT>(InsertionPoint(menu.parent_->items_, menu, popup)),
                        MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(menu.commandId_),
                        live.caption.c_str());
        } else if (const int at = PositionOfCommand(popup, menu.commandId_); at >= 0) {
            RemoveMenu(popup, static_cast<UINT>(at), MF_BYPOSITION);
        }
    }
    DrawMenuBar(hWnd);
}

void Form::Impl::SetMenuCaption(MenuControl& menu, std::string_view caption) {
    MenuControl::Impl& live = LiveMenu(menu);
    live.caption = caption;
    const HWND hWnd = menu.owner_.impl_->hWnd;
    if (menu.IsTopLevel()) {
        const HMENU bar = GetMenu(hWnd);
        if (const int at = PositionOfPopup(bar, live.popup); at >= 0) {
            ModifyMenuA(bar, static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP,
                        PopupItemId(live.popup), live.caption.c_str());
        }
    } else if (live.visible) {
        const auto id = static_cast<UINT>(menu.commandId_);
        ModifyMenuA(menu.parent_->impl_->popup, id, MF_BYCOMMAND | MF_STRING, id,
                    live.caption.c_str());
    }
    DrawMenuBar(hWnd);
}

// ---- Shared with the rest of the rendering ---------------------------------------------------

int LoadedFormCount() {
    return static_cast<int>(FormsByWindow().size());
}

namespace Win32Rendering {

std::vector<HWND> DisableOtherWindows(HWND except) {
    std::vector<HWND> disabled;
    for (const auto& [hWnd, form] : FormsByWindow()) {
        (void)form;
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
    if (active && FormsByWindow().count(active)) {
        return active;
    }
    for (const auto& [hWnd, form] : FormsByWindow()) {
        (void)form;
        if (IsWindowVisible(hWnd) && IsWindowEnabled(hWnd)) {
            return hWnd;
        }
    }
    return active;
}

// The program's keyboard in its forms. IsDialogMessage is not used: it turns Enter and Esc into
// WM_COMMAND IDOK / IDCANCEL with lParam 0, which a subclass of the main window would take for
// the menu commands 1 and 2.
bool HandleFormKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) {
        return false;
    }
    HWND formWindow = GetAncestor(msg.hwnd, GA_ROOT);
    Form* form = Form::Impl::FormOf(formWindow);
    if (!form) {
        return false;
    }
    const HWND focus = GetFocus();
    const bool onChild = focus && GetParent(focus) == formWindow;
    char className[16] = {};
    if (onChild) {
        GetClassNameA(focus, className, sizeof className);
    }
    const LONG style = onChild ? GetWindowLongA(focus, GWL_STYLE) : 0;
    const LONG kind = style & BS_TYPEMASK;
    const bool isRadio = onChild && lstrcmpiA(className, "BUTTON") == 0 &&
                         (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON);
    const bool isPush = onChild && lstrcmpiA(className, "BUTTON") == 0 &&
                        (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
    switch (msg.wParam) {
        case VK_TAB: {
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
                return false;
            }
            const bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(formWindow, onChild ? focus : nullptr, back)) {
                SetFocus(next);
            }
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (!isRadio) {
                return false;
            }
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (HWND next = GetNextDlgGroupItem(formWindow, focus, back); next && next != focus) {
                SetFocus(next);
                SendMessageA(next, BM_CLICK, 0, 0);
            }
            return true;
        }
        case VK_RETURN:
            if (isPush) {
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
