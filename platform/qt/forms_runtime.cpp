// Forms, controls and design-time menus, rendered with Qt Widgets.
//
// Every form window and every control has a window in the window and menu service; the Qt
// widgets only draw them and turn input into messages. A Qt signal never runs a handler
// directly: it queues a message for the form's window, which SendMessageA then hands to the
// window's current procedure (a subclass first, the runtime's own last). So a handler may
// unload its form, and with it destroy the window whose procedure is on the stack: widgets go
// with deleteLater, and nothing touches a form's live state after its handler ran.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QIcon>
#include <QLayout>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/forms.h"
#include "platform/qt/event_boundary.h"
#include "platform/qt/input_guard.h"
#include "platform/qt/menu_bar_view.h"
#include "platform/qt/runtime_internal.h"

namespace Forms {

using QtRendering::TwipsToPixelsX;
using QtRendering::TwipsToPixelsY;

namespace {

constexpr int32_t ErrObjectUnloaded = 364;
constexpr int32_t ErrFormAlreadyDisplayed = 400;

// Design-time items are numbered outside 100..32767, where the program numbers the items it
// makes, and inside the 16 bits that a menu command carries. Fixed for the program's life.
constexpr int32_t FirstDesignMenuId = 40000;
constexpr int32_t LastDesignMenuId = 65535;
int32_t nextDesignMenuId = FirstDesignMenuId;

// A button's notification code in the high word of WM_COMMAND's wParam.
constexpr WPARAM BN_CLICKED = 0;

// Loaded forms by their window. Never destroyed: a form object may outlive any static here.
std::unordered_map<uint32_t, Form*>& FormsByWindow() {
    static auto* forms = new std::unordered_map<uint32_t, Form*>;
    return *forms;
}

// Controls handle no message of their own: their notifications go to the form's window.
LRESULT ControlWindowProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt reads "[*]" in a window title as the place of the modified-document mark and hides it;
// doubled, it shows as written.
QString TitleText(std::string_view caption) {
    QString title = ToQString(caption);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

// The window frame of a form. A form shown in the taskbar is an ordinary top-level window;
// one that is not is a dialog window, which desktops keep off the taskbar as a transient of the
// program's other window. Fixed borders have neither minimize nor maximize box unless asked.
Qt::WindowFlags WindowFlagsFor(const FormDesign& design) {
    Qt::WindowFlags flags = design.ShowInTaskbar ? Qt::Window : Qt::Dialog;
    if (design.Border == BorderStyle::None) {
        return flags | Qt::FramelessWindowHint;
    }
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    if (design.MinButton) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (design.MaxButton) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// One icon for each list of images, made the first time a form with it loads and kept: a new
// QIcon at every load would be a new key in Qt's pixmap cache too (each window system icon is
// drawn from it), and a form loads at every showing of the dialog.
const QIcon& IconFrom(const std::vector<XpmImage>& images) {
    static auto* icons = new std::map<std::vector<XpmImage>, QIcon>;  // never destroyed
    auto [it, made] = icons->try_emplace(images);
    if (made) {
        for (XpmImage image : images) {
            if (QPixmap pixmap(image); !pixmap.isNull()) {
                it->second.addPixmap(pixmap);
            }
        }
    }
    return it->second;
}

// A plain top-level widget, not a dialog: Enter and Esc do nothing unless a control takes them,
// since no form has a default or cancel button. The close box becomes WM_CLOSE for the form's
// window procedure; the window stays until the form is unloaded.
class FormWindow final : public QWidget {
  public:
    FormWindow(HWND hWnd, Qt::WindowFlags flags) : QWidget(nullptr, flags), hWnd_(hWnd) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        QtRendering::PostMessageQueued(hWnd_, WM_CLOSE, 0, 0);
    }

  private:
    HWND hWnd_;
};

// A screen reader speaks a window's role with its name, the title: a form shown in the taskbar
// is a window, any other form a dialog. Qt would report a plain widget's client role.
QAccessibleInterface* FormWindowAccessible(const QString& key, QObject* object) {
    (void)key;
    if (auto* window = dynamic_cast<FormWindow*>(object)) {
        return new QAccessibleWidget(
            window, window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

// ---- Font ------------------------------------------------------------------------------------

// The smallest size a form's font is made to fit its captions; below it, reading suffers more
// than a cut-off caption does.
constexpr qreal SmallestFitPointSize = 6.0;

// Whether the control's caption, as drawn in its font ('&' marks a mnemonic and takes no room),
// fits in the room its style leaves for it.
bool CaptionFits(QWidget* widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    const auto fitsIn = [&](const QRect& room, const QString& text) {
        const QSize size = metrics.size(Qt::TextShowMnemonic, text);
        return size.width() <= room.width() && size.height() <= room.height();
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        return fitsIn(button->style()->subElementRect(
                          radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents,
                          &option, button),
                      button->text());
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        return label.right() < box->width() &&
               metrics.size(Qt::TextShowMnemonic, box->title()).width() <= label.width();
    }
    return true;
}

// The layouts are fixed in twips, drawn for a small 8-point font, and the desktop's font may be
// larger or wider. So a form's controls take the desktop's font at its own size when every
// design caption fits, else at the largest size, in half points, at which they all do. The
// menu bar, outside the client area, keeps the desktop's font.
void FitFontToCaptions(QWidget* client, const std::vector<QWidget*>& controls) {
    QFont font = client->font();
    const bool inPoints = font.pointSizeF() > 0;
    // A form that needs no smaller font keeps following the desktop's.
    while (!std::all_of(controls.begin(), controls.end(), CaptionFits)) {
        if (inPoints) {
            if (font.pointSizeF() - 0.5 < SmallestFitPointSize) {
                return;
            }
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            if (font.pixelSize() <= 8) {
                return;
            }
            font.setPixelSize(font.pixelSize() - 1);
        }
        client->setFont(font);
    }
}

// ---- Option groups ---------------------------------------------------------------------------

// An option group takes one Tab stop, and its selected option holds it (the first in tab order
// while none is selected), as on every desktop: Tab enters the group at the selection and
// leaves it from any option; the arrows move within it, selecting as they go. Qt on its own
// gives the stop to whichever option had the focus last, which differs once an option took
// the focus without being selected (pressed with the mouse and let go outside it).
void GiveGroupTabStop(QWidget* container) {
    const QList<QRadioButton*> options =
        container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (options.isEmpty()) {
        return;
    }
    QRadioButton* stop = nullptr;
    for (QRadioButton* option : options) {
        if (option->isChecked()) {
            stop = option;
            break;
        }
    }
    if (!stop) {
        QWidget* window = container->window();
        for (QWidget* w = window->nextInFocusChain(); w != window && !stop;
             w = w->nextInFocusChain()) {
            if (auto* option = qobject_cast<QRadioButton*>(w); option && options.contains(option)) {
                stop = option;
            }
        }
    }
    for (QRadioButton* option : options) {
        const Qt::FocusPolicy policy = option->focusPolicy();
        option->setFocusPolicy(option == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

// When the focus leaves an option group, its Tab stop goes back to its selected option.
void WatchOptionFocus() {
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        auto* option = qobject_cast<QRadioButton*>(old);
        if (!option || !dynamic_cast<FormWindow*>(option->window())) {
            return;
        }
        if (!now || !qobject_cast<QRadioButton*>(now) ||
            now->parentWidget() != option->parentWidget()) {
            GiveGroupTabStop(option->parentWidget());
        }
    });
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
        if (!GetSubMenu(menu, position) && GetMenuItemID(menu, position) == id) {
            return position;
        }
    }
    return -1;
}

// What a modal Show waits on. Unloading the form ends it; `ended` covers an unload that comes
// before the loop has started.
struct ModalShow {
    QEventLoop loop;
    bool ended = false;
};

}  // namespace

// ---- Live state ------------------------------------------------------------------------------

struct Control::Impl {
    HWND hWnd{};
    QPointer<QWidget> widget;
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
    QPointer<QWidget> window;
    QPointer<QWidget> client;
    std::unique_ptr<QtRendering::MenuBarView> menuView;
    std::vector<std::unique_ptr<Control::Impl>> controls;
    std::vector<std::unique_ptr<MenuControl::Impl>> menus;
    std::string caption;
    bool autoRedraw = false;
    bool unloading = false;
    bool shownOnce = false;
    ModalShow* modal = nullptr;

    // Makes the window, the controls and the design-time menus in their design state.
    static void Create(Form& form);
    // Destroys the window (and with it the controls' windows and the menu bar), the widgets
    // (later) and the hidden design-time menus; ends a modal Show. The form object lives on.
    // membersAlive is false from ~Form, when the controls are already gone.
    static void Teardown(Form& form, bool membersAlive);
    static Impl& Live(Form& form);
    static Impl* Of(Form& form) { return form.impl_.get(); }
    static Form* FormOf(HWND hWnd);
    static LRESULT Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static void ShowWindow(Form& form, Form* owner);
    // The form's window was destroyed by someone else: the form unloads, its Unload event runs
    // and cannot keep it (there is no window left to keep).
    static void WindowLost(Form& form);

    static MenuControl::Impl& LiveMenu(MenuControl& menu);
    static void SetMenuVisible(MenuControl& menu, bool visible);
    static void SetMenuCaption(MenuControl& menu, std::string_view caption);

  private:
    static void MakeControl(Form& form, Control& control);
    static std::vector<Control*> TabOrder(Form& form);
    static void MakeMenus(Form& form);
    static void PlaceWindow(Form& form, Form* owner);
    static QWidget* TransientParentFor(Form& form, Form* owner);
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
    auto it = FormsByWindow().find(hWnd.value);
    return it == FormsByWindow().end() ? nullptr : it->second;
}

void Form::Impl::Create(Form& form) {
    static const bool accessible = [] {
        QAccessible::installFactory(&FormWindowAccessible);
        return true;
    }();
    (void)accessible;
    WatchOptionFocus();
    QtRendering::InstallInputGuard();
    const FormDesign& design = form.design_;
    auto impl = std::make_unique<Impl>(form);
    impl->hWnd = CreateWindowA(&Form::RuntimeWindowProc, HWND{});
    if (!impl->hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The form's window could not be created");
    }
    impl->caption = design.Caption;
    impl->autoRedraw = design.AutoRedraw;

    // The menu bar sits above a client area of the design size, so a menu bar that appears
    // makes the window taller and leaves the client area as it was.
    auto* window = new FormWindow(impl->hWnd, WindowFlagsFor(design));
    window->setWindowTitle(TitleText(design.Caption));
    if (const QIcon& icon = IconFrom(design.Icon); !icon.isNull()) {
        window->setWindowIcon(icon);
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* client = new QWidget(window);
    const QSize clientSize(TwipsToPixelsX(design.ClientWidth), TwipsToPixelsY(design.ClientHeight));
    layout->addWidget(client);
    if (design.Border == BorderStyle::Sizable) {
        window->resize(clientSize);
    } else {
        client->setFixedSize(clientSize);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    impl->window = window;
    impl->client = client;
    QtRendering::WatchWindow(window, [&form, window] {
        if (form.impl_ && form.impl_->window == window) {
            QtRendering::RunEvent([&form] { WindowLost(form); });
        }
    });

    Impl& live = *impl;
    FormsByWindow()[live.hWnd.value] = &form;
    form.impl_ = std::move(impl);
    QtRendering::FormLoaded(form);

    for (Control* control : form.controls_) {
        MakeControl(form, *control);
    }
    const std::vector<Control*> order = TabOrder(form);
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1]->impl_->widget, order[i]->impl_->widget);
    }
    std::vector<QWidget*> widgets;
    for (const auto& control : live.controls) {
        widgets.push_back(control->widget);
        if (qobject_cast<QRadioButton*>(control->widget)) {
            GiveGroupTabStop(control->widget->parentWidget());
        }
    }
    FitFontToCaptions(client, widgets);
    // The view makes the QMenuBar when the window first gets a menu bar.
    live.menuView = std::make_unique<QtRendering::MenuBarView>(live.hWnd, window);
    MakeMenus(form);
    layout->activate();
}

void Form::Impl::MakeControl(Form& form, Control& control) {
    if (control.impl_) {
        return;
    }
    Impl& live = *form.impl_;
    QWidget* parentWidget = live.client;
    HWND parentWindow = live.hWnd;
    // A control in a frame is placed from the frame's top-left corner.
    if (Control* container = control.container_) {
        MakeControl(form, *container);
        parentWidget = container->impl_->widget;
        parentWindow = container->impl_->hWnd;
    }
    auto impl = std::make_unique<Control::Impl>();
    impl->hWnd = CreateWindowA(&ControlWindowProc, parentWindow);
    if (!impl->hWnd) {
        RaiseError(ErrInvalidProcedureCall, "The control's window could not be created");
    }

    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        impl->caption = button->DesignCaption();
        auto* widget = new QPushButton(ToQString(impl->caption), parentWidget);
        // No form has a default button: Enter never presses one.
        widget->setAutoDefault(false);
        widget->setDefault(false);
        const auto index = std::find(form.controls_.begin(), form.controls_.end(), &control) -
                           form.controls_.begin();
        const WPARAM wParam = (BN_CLICKED << 16) | static_cast<WPARAM>((index + 1) & 0xFFFF);
        const HWND formWindow = live.hWnd;
        const HWND buttonWindow = impl->hWnd;
        QObject::connect(widget, &QPushButton::clicked, widget, [=] {
            QtRendering::PostMessageQueued(formWindow, WM_COMMAND, wParam,
                                           HandleAsLParam(buttonWindow));
        });
        impl->widget = widget;
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        impl->caption = frame->DesignCaption();
        auto* widget = new QGroupBox(ToQString(impl->caption), parentWidget);
        widget->setFocusPolicy(Qt::NoFocus);
        impl->widget = widget;
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        // Radio buttons with one parent widget form one group, so the members of one
        // container exclude each other.
        impl->caption = option->Design().Caption;
        auto* widget = new QRadioButton(ToQString(impl->caption), parentWidget);
        widget->setChecked(option->Design().Value);
        QObject::connect(widget, &QRadioButton::toggled, widget,
                         [parentWidget] { GiveGroupTabStop(parentWidget); });
        impl->widget = widget;
    } else {
        impl->widget = new QWidget(parentWidget);
    }
    const TwipsRect place = control.place_;
    impl->widget->setGeometry(TwipsToPixelsX(place.Left), TwipsToPixelsY(place.Top),
                              TwipsToPixelsX(place.Width), TwipsToPixelsY(place.Height));
    control.impl_ = impl.get();
    live.controls.push_back(std::move(impl));
}

// The controls that take the focus, by tab index (declaration order among equal ones). A frame
// takes no focus.
std::vector<Control*> Form::Impl::TabOrder(Form& form) {
    std::vector<Control*> order;
    for (Control* control : form.controls_) {
        if (dynamic_cast<Frame*>(control) == nullptr && control->impl_ && control->impl_->widget) {
            order.push_back(control);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->tabIndex_ < b->tabIndex_;
    });
    return order;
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
    }
}

void Form::Impl::Teardown(Form& form, bool membersAlive) {
    std::unique_ptr<Impl> impl = std::move(form.impl_);
    if (!impl) {
        return;
    }
    FormsByWindow().erase(impl->hWnd.value);
    if (membersAlive) {
        for (Control* control : form.controls_) {
            control->impl_ = nullptr;
        }
        for (MenuControl* menu : form.menus_) {
            menu->impl_ = nullptr;
        }
    }
    impl->menuView.reset();

    // The window takes its controls' windows and its menu bar, with every popup on it, along.
    // A design-time popup that is not on the bar (hidden, or taken off by the program) is the
    // runtime's own and goes too.
    DestroyWindow(impl->hWnd);
    for (const auto& menu : impl->menus) {
        if (menu->popup && IsMenu(menu->popup)) {
            DestroyMenu(menu->popup);
        }
    }
    if (impl->window) {
        QtRendering::ForgetWindow(impl->window);
        impl->window->hide();
        impl->window->deleteLater();
    }
    if (impl->modal) {
        impl->modal->ended = true;
        impl->modal->loop.quit();
    }
    QtRendering::FormUnloaded(form);
}

LRESULT Form::Impl::Dispatch(Form& form, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Each handler may unload the form: nothing here touches it after the handler ran.
    switch (uMsg) {
        case WM_COMMAND:
            if (lParam != 0) {
                for (Control* control : form.controls_) {
                    if (control->impl_ && HandleAsLParam(control->impl_->hWnd) == lParam) {
                        if (auto* button = dynamic_cast<CommandButton*>(control)) {
                            button->Click();
                        }
                        return 0;
                    }
                }
            } else {
                // Only the form's own design-time items; every other command is the program's.
                for (MenuControl* menu : form.menus_) {
                    if (!menu->IsTopLevel() && static_cast<WPARAM>(menu->commandId_) == wParam) {
                        menu->Click();
                        return 0;
                    }
                }
            }
            return 0;
        case WM_CLOSE:
            form.Unload();
            return 0;
        default:
            return 0;
    }
}

void Form::Impl::WindowLost(Form& form) {
    int16_t cancel = 0;
    form.impl_->unloading = true;
    try {
        form.Form_Unload(cancel);
    } catch (...) {
        if (form.impl_) {
            Teardown(form, true);
        }
        throw;
    }
    if (form.impl_) {
        Teardown(form, true);
    }
}

QWidget* Form::Impl::TransientParentFor(Form& form, Form* owner) {
    if (owner && owner != &form && owner->impl_ && owner->impl_->window) {
        return owner->impl_->window;
    }
    if (form.design_.ShowInTaskbar) {
        return nullptr;
    }
    // Kept off the taskbar as a transient of the program's window: the active one if it is a
    // form's, else any other visible form window.
    QWidget* mine = form.impl_->window;
    QWidget* fallback = nullptr;
    for (const auto& [value, other] : FormsByWindow()) {
        (void)value;
        QWidget* window = other->impl_ ? other->impl_->window.data() : nullptr;
        if (window == nullptr || window == mine || !window->isVisible()) {
            continue;
        }
        if (window == QApplication::activeWindow()) {
            return window;
        }
        if (fallback == nullptr) {
            fallback = window;
        }
    }
    return fallback;
}

void Form::Impl::PlaceWindow(Form& form, Form* owner) {
    QWidget* window = form.impl_->window;
    if (window->layout()) {
        window->layout()->activate();
    }
    QRect area;
    switch (form.design_.Position) {
        case StartUpPosition::CenterOwner:
            if (owner && owner->impl_ && owner->impl_->window) {
                area = owner->impl_->window->frameGeometry();
                break;
            }
            [[fallthrough]];
        case StartUpPosition::CenterScreen:
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                area = screen->availableGeometry();
            }
            break;
        case StartUpPosition::Manual:
        case StartUpPosition::WindowsDefault:
            return;  // the window system places it
    }
    // The frame is centred; before the window is first shown its frame may not be known yet,
    // so this runs again right after showing.
    const QSize size = window->frameGeometry().size();
    if (area.isValid()) {
        const QPoint place(area.x() + (area.width() - size.width()) / 2,
                           area.y() + (area.height() - size.height()) / 2);
        if (window->pos() != place) {
            window->move(place);
        }
    }
}

// The first control in tab order takes the focus; for an option button, the selected member of
// its group does, as in a dialog. Giving the focus to an option button does not select it.
void Form::Impl::FocusFirstControl(Form& form) {
    const std::vector<Control*> order = TabOrder(form);
    for (Control* control : order) {
        QWidget* widget = control->impl_->widget;
        if (!widget->isEnabled()) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control)) {
            for (Control* other : order) {
                auto* radio = qobject_cast<QRadioButton*>(other->impl_->widget.data());
                if (radio && radio->isChecked() && other->container_ == control->container_) {
                    widget = radio;
                    break;
                }
            }
        }
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void Form::Impl::ShowWindow(Form& form, Form* owner) {
    Impl& live = *form.impl_;
    QWidget* window = live.window;
    if (!window) {
        return;
    }
    const bool first = !live.shownOnce;
    if (first) {
        live.shownOnce = true;
        PlaceWindow(form, owner);
    }
    if (!window->isVisible()) {
        if (QWidget* parent = TransientParentFor(form, owner)) {
            (void)window->winId();
            if (window->windowHandle() && parent->windowHandle()) {
                window->windowHandle()->setTransientParent(parent->windowHandle());
            }
        }
    }
    window->show();
    window->activateWindow();
    if (first) {
        PlaceWindow(form, owner);
        FocusFirstControl(form);
    }
}

// ---- Form ------------------------------------------------------------------------------------

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() {
    if (impl_) {
        if (QCoreApplication::instance()) {
            Impl::Teardown(*this, false);
        } else {
            // At exit, after the toolkit is gone: nothing left to destroy it with.
            (void)impl_.release();
        }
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
    // The controls exist already, so Form_Load may touch them.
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
    if (impl->window && impl->window->isVisible()) {
        RaiseError(ErrFormAlreadyDisplayed, "Form already displayed; can't show modally");
    }
    if (impl->window) {
        impl->window->setWindowModality(Qt::ApplicationModal);
    }
    ModalShow modalShow;
    impl->modal = &modalShow;
    Impl::ShowWindow(*this, ownerForm);
    if (!modalShow.ended) {
        modalShow.loop.exec(QEventLoop::DialogExec);
    }
    // Normally the unload ended the loop and the live state is gone; if the loop ended for
    // another reason (the program quitting), the form must not keep a pointer to this frame.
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
    if (live.window) {
        live.window->setWindowTitle(TitleText(caption));
    }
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

LRESULT Form::RuntimeWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Form* form = Impl::FormOf(hWnd);
    if (!form) {
        return 0;  // a window of no loaded form, e.g. WM_DESTROY while it unloads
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
    if (auto* button = qobject_cast<QPushButton*>(live.widget.data())) {
        button->setText(ToQString(caption));
    }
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
    if (auto* box = qobject_cast<QGroupBox*>(live.widget.data())) {
        box->setTitle(ToQString(caption));
    }
}

std::string Frame::Caption() {
    return Live().caption;
}

OptionButton::OptionButton(Form& owner, Control* container, OptionButtonDesign design)
    : Control(owner, container, design.Place, design.TabIndex), design_(std::move(design)) {}

Boolean OptionButton::Value() {
    auto* radio = qobject_cast<QRadioButton*>(Live().widget.data());
    return ToBoolean(radio && radio->isChecked());
}

void OptionButton::SetValue(bool value) {
    auto* radio = qobject_cast<QRadioButton*>(Live().widget.data());
    if (!radio) {
        return;
    }
    if (value) {
        radio->setChecked(true);  // clears the others of its group
    } else if (radio->isChecked()) {
        // Qt keeps one member of a group checked; the runtime allows none.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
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

// Showing a top-level menu puts its popup on the menu bar (making the bar if the window has
// none); hiding it takes the popup off (detached, kept for later) and drops a bar left empty.
// A menu whose entry the program removed stays off: Visible keeps what was set.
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
            }
        } else if (const int at = PositionOfPopup(bar, live.popup); at >= 0) {
            RemoveMenu(bar, static_cast<UINT>(at), MF_BYPOSITION);
            if (GetMenuItemCount(bar) == 0) {
                SetMenu(hWnd, HMENU{});
                DestroyMenu(bar);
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

// The caption changes in place: a top-level menu's entry is found on the bar by its popup (the
// program may have put entries around it), an item by its identifier in its popup. A menu that
// is not there keeps the caption for when it is shown.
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

namespace QtRendering {

void PostMessageQueued(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    QObject* context = QCoreApplication::instance();
    if (!context) {
        return;
    }
    QMetaObject::invokeMethod(
        context,
        [=] {
            // Input to a window that a modal window disables is discarded, whether it was
            // queued before the modal window came up or while it is up.
            if (DisabledByModal(FormWidget(hWnd))) {
                return;
            }
            RunEvent([&] { SendMessageA(hWnd, uMsg, wParam, lParam); });
        },
        Qt::QueuedConnection);
}

int TwipsToPixels(int32_t twips, qreal dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

int TwipsToPixelsX(int32_t twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsToPixels(twips, screen ? screen->logicalDotsPerInchX() : 96.0);
}

int TwipsToPixelsY(int32_t twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsToPixels(twips, screen ? screen->logicalDotsPerInchY() : 96.0);
}

}  // namespace QtRendering

namespace QtRendering {

namespace {
Form::Impl* LiveOf(HWND hWnd) {
    Form* form = Form::Impl::FormOf(hWnd);
    return form ? Form::Impl::Of(*form) : nullptr;
}
}  // namespace

QWidget* FormWidget(HWND hWnd) {
    Form::Impl* live = LiveOf(hWnd);
    return live ? live->window.data() : nullptr;
}

QWidget* FormClientArea(HWND hWnd) {
    Form::Impl* live = LiveOf(hWnd);
    return live ? live->client.data() : nullptr;
}

QMenuBar* FormMenuBar(HWND hWnd) {
    Form::Impl* live = LiveOf(hWnd);
    return live && live->menuView ? live->menuView->Bar() : nullptr;
}

QWidget* ControlWidget(HWND hWnd) {
    for (const auto& [value, form] : FormsByWindow()) {
        (void)value;
        for (const auto& control : Form::Impl::Of(*form)->controls) {
            if (control->hWnd == hWnd) {
                return control->widget;
            }
        }
    }
    return nullptr;
}

void DiscardForm(Form& form) {
    Form::Impl::Teardown(form, true);
}

}  // namespace QtRendering

}  // namespace Forms
