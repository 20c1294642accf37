// The forms on screen: a Qt top-level widget for each form's window, its placement, showing it
// modeless or modal, and finding a loaded form's widgets (see form_renderer.h).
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
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <map>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/form_view.h"
#include "platform/qt/input_guard.h"

namespace Forms {

using QtRendering::TwipsToPixelsX;
using QtRendering::TwipsToPixelsY;

namespace {

QtRendering::FormView& QtView(Renderer::FormView& view) {
    return static_cast<QtRendering::FormView&>(view);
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

// A screen reader speaks a window's role with its name, the title: a form shown in the taskbar
// is a window, any other form a dialog. Qt would report a plain widget's client role.
QAccessibleInterface* FormWindowAccessible(const QString& key, QObject* object) {
    (void)key;
    if (auto* window = dynamic_cast<QtRendering::FormWindow*>(object)) {
        return new QAccessibleWidget(
            window, window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

QWidget* WindowOf(Form* form) {
    QtRendering::FormView* view = form ? QtRendering::ViewOf(*form) : nullptr;
    return view ? view->window.data() : nullptr;
}

QWidget* TransientParentFor(Form& form, Form* owner) {
    if (owner && owner != &form) {
        if (QWidget* window = WindowOf(owner)) {
            return window;
        }
    }
    if (Form::Impl::Design(form).ShowInTaskbar) {
        return nullptr;
    }
    // Kept off the taskbar as a transient of the program's window: the active one if it is a
    // form's, else any other visible form window.
    QWidget* mine = WindowOf(&form);
    QWidget* fallback = nullptr;
    for (Form* other : Form::Impl::LoadedForms()) {
        QWidget* window = WindowOf(other);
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

// The frame that the window manager last put around a form's window: the best guess for the
// frame of a window it has not framed yet (none before the first).
QMargins& LastFrameMargins() {
    static QMargins margins;
    return margins;
}

// The area a form's window is centred on: the screen's available area, or its owner's frame.
// Invalid when its design leaves the place to the window system.
QRect CentringArea(StartUpPosition position, QWidget* ownerWindow) {
    switch (position) {
        case StartUpPosition::CenterOwner:
            if (ownerWindow) {
                return ownerWindow->frameGeometry();
            }
            [[fallthrough]];
        case StartUpPosition::CenterScreen:
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                return screen->availableGeometry();
            }
            return {};
        case StartUpPosition::Manual:
        case StartUpPosition::WindowsDefault:
            break;  // the window system places it
    }
    return {};
}

// Centres the whole window, frame included, on the area. Until the window manager has framed the
// window its frame is guessed from the last one it framed.
void CentreWindow(QWidget* window, const QRect& area) {
    QSize size = window->frameGeometry().size();
    if (window->frameGeometry() == window->geometry() &&
        !(window->windowFlags() & Qt::FramelessWindowHint)) {
        size = size.grownBy(LastFrameMargins());
    }
    const QPoint place(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2);
    if (window->pos() != place) {
        window->move(place);  // the frame's top-left corner
    }
}

// Centres a form's window once more when the window manager has put its frame around it, which
// it does only after the window is shown: the first events after that (the move into the frame,
// the first paint) find the frame known. Without a window manager, or for a window it leaves
// bare, no frame comes and the first placement stands.
class CentreOnceFramed final : public QObject {
  public:
    CentreOnceFramed(QWidget* window, StartUpPosition position, QWidget* ownerWindow)
        : QObject(window), window_(window), position_(position), owner_(ownerWindow) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched != window_ || (type != QEvent::Move && type != QEvent::Resize &&
                                   type != QEvent::Show && type != QEvent::Paint)) {
            return false;
        }
        QWindow* handle = window_->windowHandle();
        if (handle && !handle->frameMargins().isNull()) {
            LastFrameMargins() = handle->frameMargins();
            window_->removeEventFilter(this);
            deleteLater();
            if (const QRect area = CentringArea(position_, owner_); area.isValid()) {
                CentreWindow(window_, area);
            }
        }
        return false;
    }

  private:
    QWidget* window_;  // the parent: this goes with it
    StartUpPosition position_;
    QPointer<QWidget> owner_;
};

// Places a form's window as its design says, when it is first shown.
void PlaceWindow(Form& form, Form* owner) {
    QWidget* window = WindowOf(&form);
    if (window->layout()) {
        window->layout()->activate();
    }
    const StartUpPosition position = Form::Impl::Design(form).Position;
    QWidget* ownerWindow = WindowOf(owner);
    if (const QRect area = CentringArea(position, ownerWindow); area.isValid()) {
        CentreWindow(window, area);
        new CentreOnceFramed(window, position, ownerWindow);
    }
}

// The first control in tab order takes the focus; for an option button, the selected member of
// its group does, as in a dialog. Giving the focus to an option button does not select it.
void FocusFirstControl(Form& form) {
    const std::vector<Control*> order = Form::Impl::TabOrder(form);
    for (Control* control : order) {
        QWidget* widget = QtRendering::WidgetOf(*control);
        if (!widget || !widget->isEnabled()) {
            continue;
        }
        if (dynamic_cast<OptionButton*>(control)) {
            for (Control* other : order) {
                auto* radio = qobject_cast<QRadioButton*>(QtRendering::WidgetOf(*other));
                if (radio && radio->isChecked() && other->Container() == control->Container()) {
                    widget = radio;
                    break;
                }
            }
        }
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void ShowWindow(Form& form, Form* owner) {
    QtRendering::FormView& view = *QtRendering::ViewOf(form);
    QWidget* window = view.window;
    if (!window) {
        return;
    }
    const bool first = !view.shownOnce;
    if (first) {
        view.shownOnce = true;
        PlaceWindow(form, owner);
    }
    if (!window->isVisible()) {
        (void)window->winId();
        QtRendering::KeepTitleEmpty(window);
        if (QWidget* parent = TransientParentFor(form, owner)) {
            if (window->windowHandle() && parent->windowHandle()) {
                window->windowHandle()->setTransientParent(parent->windowHandle());
            }
        }
    }
    window->show();
    QtRendering::KeepTitleEmpty(window);  // a Wayland window's title goes out when it is shown
    window->activateWindow();
    if (first) {
        FocusFirstControl(form);
    }
}

}  // namespace

namespace Renderer {

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design) {
    static const bool accessible = [] {
        QAccessible::installFactory(&FormWindowAccessible);
        return true;
    }();
    (void)accessible;
    QtRendering::WatchOptionFocus();
    QtRendering::InstallInputGuard();
    auto view = std::make_unique<QtRendering::FormView>();
    view->hWnd = CreateWindowA(&Form::RuntimeWindowProc, HWND{});
    if (!view->hWnd) {
        return view;
    }

    // The menu bar sits above a client area of the design size, so a menu bar that appears
    // makes the window taller and leaves the client area as it was.
    auto* window = new QtRendering::FormWindow(view->hWnd, WindowFlagsFor(design));
    QtRendering::SetWindowTitle(window, design.Caption);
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
    view->window = window;
    view->client = client;
    // Destroyed by someone else (another program on the desktop), the window takes its form
    // along: the form unloads, and with the last form the program ends.
    QtRendering::WatchWindow(window, [&form, window] {
        if (QtRendering::FormView* live = QtRendering::ViewOf(form);
            live && live->window == window) {
            RunEvent([&form] { Form::Impl::WindowLost(form); });
        }
    });
    // The view makes the screen's menu bar when the window first gets one.
    view->menuBar = std::make_unique<QtRendering::MenuBarSync>(view->hWnd, window);
    return view;
}

void FinishForm(Form& form) {
    QtRendering::FormView& view = *QtRendering::ViewOf(form);
    const std::vector<Control*> order = Form::Impl::TabOrder(form);
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(QtRendering::WidgetOf(*order[i - 1]),
                             QtRendering::WidgetOf(*order[i]));
    }
    std::vector<QWidget*> widgets;
    for (const auto& control : Form::Impl::Of(form)->controls) {
        QWidget* widget = static_cast<QtRendering::ControlView&>(*control->view).widget;
        widgets.push_back(widget);
        if (qobject_cast<QRadioButton*>(widget)) {
            QtRendering::GiveGroupTabStop(widget->parentWidget());
        }
    }
    QtRendering::FitFontToCaptions(view.client, widgets);
    view.window->layout()->activate();
}

void ShowForm(Form& form, Form* ownerForm, bool modal) {
    if (!modal) {
        ShowWindow(form, ownerForm);
        return;
    }
    QtRendering::FormView& view = *QtRendering::ViewOf(form);
    if (view.window) {
        view.window->setWindowModality(Qt::ApplicationModal);
    }
    QtRendering::ModalShow modalShow;
    view.modal = &modalShow;
    ShowWindow(form, ownerForm);
    if (!modalShow.ended) {
        modalShow.loop.exec(QEventLoop::DialogExec);
    }
    // Normally the unload ended the loop and the view is gone; if the loop ended for another
    // reason (the program quitting), the view must not keep a pointer to this frame.
    if (QtRendering::FormView* still = QtRendering::ViewOf(form);
        still && still->modal == &modalShow) {
        still->modal = nullptr;
    }
}

bool IsFormVisible(FormView& view) {
    return QtView(view).window && QtView(view).window->isVisible();
}

void SetFormCaption(FormView& view, std::string_view caption) {
    if (QWidget* window = QtView(view).window) {
        QtRendering::SetWindowTitle(window, caption);
    }
}

void DestroyFormWindow(FormView& view) {
    QtRendering::ForgetWindow(QtView(view).window);
    QtView(view).menuBar.reset();
    DestroyWindow(view.hWnd);
}

bool IsRunning() {
    return QCoreApplication::instance() != nullptr;
}

}  // namespace Renderer

namespace QtRendering {

FormView::~FormView() {
    if (window) {
        window->hide();
        window->deleteLater();
    }
    if (modal) {
        modal->ended = true;
        modal->loop.quit();
    }
}

FormView* ViewOf(Form& form) {
    Form::Impl* live = Form::Impl::Of(form);
    return live ? static_cast<FormView*>(live->view.get()) : nullptr;
}

namespace {
FormView* ViewOfWindow(HWND hWnd) {
    Form* form = Form::Impl::FormOf(hWnd);
    return form ? ViewOf(*form) : nullptr;
}
}  // namespace

QWidget* FormWidget(HWND hWnd) {
    FormView* view = ViewOfWindow(hWnd);
    return view ? view->window.data() : nullptr;
}

QWidget* FormClientArea(HWND hWnd) {
    FormView* view = ViewOfWindow(hWnd);
    return view ? view->client.data() : nullptr;
}

MenuBarWidget* FormMenuBar(HWND hWnd) {
    FormView* view = ViewOfWindow(hWnd);
    return view && view->menuBar ? view->menuBar->Bar() : nullptr;
}

}  // namespace QtRendering

}  // namespace Forms
