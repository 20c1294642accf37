#include "platform/qt/input_guard.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Forms::QtRendering {

namespace {

// X11's DestroyNotify event as xcb hands it over (the X protocol's layout, event code 17).
constexpr uint8_t kXcbDestroyNotify = 17;
struct XcbDestroyNotify {
    uint8_t responseType;
    uint8_t pad;
    uint16_t sequence;
    uint32_t event;
    uint32_t window;
};

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Whether the window is the modal window or one of its own (a transient of it).
bool BelongsTo(const QWindow* window, const QWindow* modal) {
    for (const QWindow* w = window; w != nullptr; w = w->transientParent()) {
        if (w == modal) {
            return true;
        }
    }
    return false;
}

bool Disabled(const QWindow* window) {
    const QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || window == nullptr || BelongsTo(window, modal)) {
        return false;
    }
    // A window-modal window disables only the windows it belongs to.
    return modal->modality() == Qt::ApplicationModal || BelongsTo(modal, window);
}

class Guard final : public QObject, public QAbstractNativeEventFilter {
  public:
    void Watch(QWidget* window, std::function<void()> lost) {
        Forget(window);
        watched_.push_back({window, std::move(lost)});
    }

    void Forget(QWidget* window) {
        std::erase_if(watched_, [window](const Watched& w) { return w.window == window; });
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (IsMouseEvent(event->type())) {
            auto* window = qobject_cast<QWindow*>(receiver);
            if (window == nullptr || !ClosedPopup(window)) {
                return false;
            }
            Redeliver(window, static_cast<QMouseEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            if (auto* window = qobject_cast<QWindow*>(receiver)) {
                SurfaceGoing(window);
            }
        }
        return false;
    }

    // On X11, another client may destroy a window of ours; Qt is told by DestroyNotify and does
    // nothing about it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        (void)result;
        if (eventType != "xcb_generic_event_t" || message == nullptr) {
            return false;
        }
        XcbDestroyNotify notify;
        std::memcpy(&notify, message, sizeof notify);
        if ((notify.responseType & 0x7F) != kXcbDestroyNotify) {
            return false;
        }
        for (const Watched& w : watched_) {
            if (w.window && w.window->internalWinId() == notify.window) {
                Report(w.window);
                break;
            }
        }
        return false;
    }

  private:
    struct Watched {
        QPointer<QWidget> window;
        std::function<void()> lost;
    };

    // A popup's window that is no longer shown still gets the mouse events that were on their
    // way to it when it closed: the second click of a double click on a menu item, given after
    // the first one chose the item. The popup would take it as another click on the item.
    static bool ClosedPopup(const QWindow* window) {
        return window->type() == Qt::Popup && !window->isVisible();
    }

    // The event goes to the window now under the mouse, as the window system would have sent it
    // had the popup been gone already; a window that a modal window disables takes none.
    static void Redeliver(const QWindow* popup, QMouseEvent* event) {
        const QPointF global = event->globalPosition();
        QWindow* under = QGuiApplication::topLevelAt(global.toPoint());
        if (under == nullptr || under == popup || !under->isVisible() || Disabled(under)) {
            return;
        }
        const QPointF local = under->mapFromGlobal(global);
        QMouseEvent moved(event->type(), local, local, global, event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
        moved.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(under, &moved);
    }

    // A widget that makes its native window anew (new window flags) makes the new one at once;
    // a form that unloads has its window forgotten first. So once the event loop runs again, a
    // watched window whose QWindow is there without a native window lost it from outside.
    void SurfaceGoing(QWindow* handle) {
        for (const Watched& w : watched_) {
            if (w.window && w.window->windowHandle() == handle) {
                QTimer::singleShot(0, this, [this, window = w.window] {
                    const QWindow* now = window ? window->windowHandle() : nullptr;
                    if (now != nullptr && now->handle() == nullptr) {
                        Report(window);
                    }
                });
                return;
            }
        }
    }

    // Tells the watcher once, from the event loop, and forgets the window.
    void Report(QWidget* window) {
        const auto it = std::find_if(watched_.begin(), watched_.end(),
                                     [window](const Watched& w) { return w.window == window; });
        if (it == watched_.end()) {
            return;
        }
        std::function<void()> lost = std::move(it->lost);
        watched_.erase(it);
        QTimer::singleShot(0, this, std::move(lost));
    }

    std::vector<Watched> watched_;
};

Guard* guard = nullptr;

}  // namespace

void InstallInputGuard() {
    auto* application = QCoreApplication::instance();
    if (guard != nullptr || application == nullptr) {
        return;
    }
    guard = new Guard;
    guard->setParent(application);
    QObject::connect(guard, &QObject::destroyed, [] { guard = nullptr; });
    application->installEventFilter(guard);
    application->installNativeEventFilter(guard);
}

bool DisabledByModal(const QWidget* window) {
    return window != nullptr && Disabled(window->window()->windowHandle());
}

void WatchWindow(QWidget* window, std::function<void()> lost) {
    InstallInputGuard();
    if (guard != nullptr) {
        guard->Watch(window, std::move(lost));
    }
}

void ForgetWindow(QWidget* window) {
    if (guard != nullptr) {
        guard->Forget(window);
    }
}

}  // namespace Forms::QtRendering
