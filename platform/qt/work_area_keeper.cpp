// A form's window stays inside the screen's work area when its size changes (a menu bar that
// appears, takes more rows or goes): it moves as little as it must, and moves back to where the
// user left it once it fits there again. The rule itself is toolkit-free (work_area.h); this
// follows the window's moves and resizes to apply it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms_runtime/work_area.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// How long after a change of size a move to where the window was before it, or to where the
// keeper put it, is the window system's answer (to the resize, to the keeper's move, reported
// late and out of order on a loaded desktop), not the user's.
constexpr int kSettleMilliseconds = 3000;

class WorkAreaKeeper final : public QObject {
  public:
    explicit WorkAreaKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
                home_ = window_->pos();
                size_ = window_->frameGeometry().size();
                break;
            case QEvent::Move:
                Moved();
                break;
            case QEvent::Resize:
                Resized();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void Moved() {
        const QPoint now = window_->pos();
        if (resizedTimer_.isValid() && resizedTimer_.elapsed() < kSettleMilliseconds &&
            (now == before_ || now == target_)) {
            return;
        }
        home_ = now;  // the user's (or the window manager's first) place
    }

    void Resized() {
        if (!window_->isVisible()) {
            return;
        }
        const QSize size = window_->frameGeometry().size();
        if (size == size_) {
            return;
        }
        size_ = size;
        resizedTimer_.start();
        before_ = window_->pos();
        const QScreen* screen = window_->screen();
        if (!screen) {
            return;
        }
        const QRect area = screen->availableGeometry();
        const ScreenPoint place =
            PlaceInsideWorkArea({home_.x(), home_.y()}, size.width(), size.height(),
                                {area.x(), area.y(), area.width(), area.height()});
        target_ = QPoint(place.x, place.y);
        if (target_ != window_->pos()) {
            window_->move(target_);
        }
    }

    QWidget* window_;  // the parent: this goes with it
    QPoint home_;      // where the user left the window
    QSize size_;
    QElapsedTimer resizedTimer_;  // since the last change of size
    QPoint before_;               // where the window was then
    QPoint target_;               // and where the keeper put it
};

}  // namespace

void KeepInsideWorkArea(QWidget* window) {
    // A Wayland compositor places the windows itself and tells no client where they are.
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        return;
    }
    new WorkAreaKeeper(window);
}

}  // namespace Forms::QtRendering
