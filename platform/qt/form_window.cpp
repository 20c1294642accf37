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
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <map>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/qt/debug_window.h"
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
    // Kept off the taskbar as a transient of the program's window.
    return WindowOf(Renderer::ActiveOrVisibleForm(&form));
}

// The frame that the window manager last put around a form's window: the best guess for the
// frame of a window it has not framed yet (none before the first).
QMargins& LastFrameMargins() {
    static QMargins margins;
    return margins;
}

// The area a form's window is centred on: its owner's frame, or with none the screen's available
// area (invalid without a screen).
QRect CentringArea(QWidget* ownerWindow) {
    if (ownerWindow) {
        return ownerWindow->frameGeometry();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->availableGeometry();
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
    CentreOnceFramed(QWidget* window, QWidget* ownerWindow)
        : QObject(window), window_(window), owner_(ownerWindow) {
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
            if (const QRect area = CentringArea(owner_); area.isValid()) {
                CentreWindow(window_, area);
            }
        }
        return false;
    }

  private:
    QWidget* window_;  // the parent: this goes with it
    QPointer<QWidget> owner_;
};

}  // namespace

namespace Renderer {

namespace {
// The window that was active when each modal Show began.
std::map<const ModalShow*, QPointer<QWidget>>& WorkedInBeforeModal() {
    static std::map<const ModalShow*, QPointer<QWidget>> windows;
    return windows;
}
}  // namespace

std::unique_ptr<FormView> CreateFormWindow(Form& form, const FormDesign& design) {
    static const bool accessible = [] {
        QAccessible::installFactory(&FormWindowAccessible);
        return true;
    }();
    (void)accessible;
    QtRendering::WatchOptionFocus();
    QtRendering::InstallInputGuard();
    QtRendering::InstallDebugWindow();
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
        // The first form with an icon (the startup form) gives the program its icon: every
        // window without one of its own (a prompt, a message box) carries it, whether or not
        // the window system sees it as the transient of a form.
        if (QGuiApplication::windowIcon().isNull()) {
            QGuiApplication::setWindowIcon(icon);
        }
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
    QtRendering::KeepInsideWorkArea(window);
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
    for (Control* control : Form::Impl::Controls(form)) {
        if (dynamic_cast<OptionButton*>(control) && Form::Impl::Of(*control)) {
            QtRendering::GiveGroupTabStop(form, control->Container());
        }
    }
    view.window->layout()->activate();
}

void PlaceWindow(FormView& view, bool centred, FormView* over) {
    QWidget* window = QtView(view).window;
    if (!window) {
        return;
    }
    if (window->layout()) {
        window->layout()->activate();
    }
    if (!centred) {
        return;
    }
    QWidget* ownerWindow = over ? QtView(*over).window.data() : nullptr;
    if (const QRect area = CentringArea(ownerWindow); area.isValid()) {
        CentreWindow(window, area);
        new CentreOnceFramed(window, ownerWindow);
    }
}

void ShowFormWindow(Form& form, Form* owner) {
    QWidget* window = WindowOf(&form);
    if (!window) {
        return;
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
    if (Form::Impl::Design(form).Border != BorderStyle::Sizable) {
        QtRendering::KeepFixedOnWayland(window);
    }
    window->activateWindow();
}

void FocusControl(FormView& form, ControlView* control) {
    (void)form;  // a form window without a control to focus keeps its own focus
    if (QWidget* widget =
            control ? static_cast<QtRendering::ControlView&>(*control).widget.data() : nullptr) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void BeginModal(FormView& view, ModalShow& show) {
    WorkedInBeforeModal()[&show] = QApplication::activeWindow();
    if (QWidget* window = QtView(view).window) {
        window->setWindowModality(Qt::ApplicationModal);
    }
}

void EndModal(ModalShow& show) {
    // Qt gives the other windows their input back when the modal one goes; the window the user
    // worked in takes the activation back once it has gone.
    auto it = WorkedInBeforeModal().find(&show);
    if (it == WorkedInBeforeModal().end()) {
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [window = it->second] { QtRendering::HandActivationBack(window); });
    WorkedInBeforeModal().erase(it);
}

bool IsFormActive(FormView& view) {
    QWidget* window = QtView(view).window;
    return window && window->isVisible() && window == QApplication::activeWindow();
}

bool FormTakesInput(FormView& view) {
    QWidget* window = QtView(view).window;
    return window && window->isVisible() && window->isEnabled();
}

LRESULT DefaultFormMessage(FormView& view, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(view.hWnd, uMsg, wParam, lParam);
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
}

void HandActivationBack(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (window && window->isVisible() && (modal == nullptr || modal == window) &&
        QApplication::activeWindow() != window) {
        window->activateWindow();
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
