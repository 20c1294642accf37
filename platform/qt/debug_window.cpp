// The Debug window (debug_window.h): a read-only plain-text view of the debug output, in a
// fixed-pitch font, with a button that clears it.
//
// Lines come in as the debug output writes them and wait in one string until the event loop
// runs again; then they are appended to the view in one go. A dump of 65,336 rows is so one
// insertion into the document, not 65,336, and the view lays out only what it shows.
#include "platform/qt/debug_window.h"

#if defined(ORVANE_HAVE_WAYLAND)
#include <qpa/qwindowsysteminterface.h>
#endif

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/debug_window_place.h"
#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/forms_internal.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// The text's columns the window is made wide enough for (a trace row with a short caption is
// about 70), and its lines high.
constexpr int kWantedColumns = 80;
constexpr int kWantedRows = 30;
constexpr int kMinimumColumns = 20;
constexpr int kMinimumRows = 5;
// More lines than this to let go of at once, and the window's text is made anew.
constexpr qsizetype kRebuildFrom = 1000;

class DebugWindowWidget final : public QWidget {
  public:
    DebugWindowWidget() : QWidget(nullptr, Qt::Window) {
        setObjectName(QStringLiteral("DebugWindow"));
        setWindowTitle(QStringLiteral("Debug"));
        // Shown as lines come, never taking the keyboard from the window the user works in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);

        text_ = new QPlainTextEdit(this);
        text_->setObjectName(QStringLiteral("DebugText"));
        text_->setAccessibleName(QStringLiteral("Debug output"));
        text_->setReadOnly(true);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text_->setUndoRedoEnabled(false);
        text_->setLineWrapMode(QPlainTextEdit::NoWrap);
        text_->setMaximumBlockCount(kDebugWindowLines);
        text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

        auto* clear = new QPushButton(QStringLiteral("&Clear"), this);
        clear->setObjectName(QStringLiteral("DebugClear"));
        clear->setAutoDefault(false);
        connect(clear, &QPushButton::clicked, text_, &QPlainTextEdit::clear);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(clear);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text_);
        layout->addLayout(buttons);
    }

    QPlainTextEdit* Text() const { return text_; }

    void Add(std::string_view lines) {
        pending_.append(lines);
        pendingLines_ += std::count(lines.begin(), lines.end(), '\n');
        // Only the last lines are kept, waiting ones included.
        if (pendingLines_ > qsizetype{2} * kDebugWindowLines) {
            DropOldestPending(pendingLines_ - kDebugWindowLines);
        }
        if (!flushQueued_) {
            flushQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Flush(); }, Qt::QueuedConnection);
        }
    }

    void Flush() {
        flushQueued_ = false;
        if (pending_.empty()) {
            return;
        }
        if (pendingLines_ > kDebugWindowLines) {
            DropOldestPending(pendingLines_ - kDebugWindowLines);
        }
        // The lines end with a line break; the view's last line does not.
        std::string_view lines = pending_;
        lines.remove_suffix(1);
        const qsizetype existing = text_->document()->isEmpty() ? 0 : text_->blockCount();
        const qsizetype dropped = existing + pendingLines_ - kDebugWindowLines;
        if (dropped > kRebuildFrom) {
            // The document drops its first blocks one by one, which for a dump's worth of them
            // costs several times the dump: the lines kept are put in anew instead.
            QString kept;
            if (dropped < existing) {
                const QString old = text_->toPlainText();
                qsizetype cut = 0;
                for (qsizetype i = 0; i < dropped; ++i) {
                    cut = old.indexOf(QLatin1Char('\n'), cut) + 1;
                }
                kept = old.mid(cut) + QLatin1Char('\n');
            }
            text_->clear();
            text_->appendPlainText(kept + ToQString(lines));
        } else {
            text_->appendPlainText(ToQString(lines));
        }
        std::string().swap(pending_);
        pendingLines_ = 0;
        if (!isVisible()) {
            Appear();
        }
        // At the end, and at the lines' start: appending leaves the cursor at the end of the last
        // line, which in a window narrower than the rows would scroll the captions out of view.
        text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
        text_->horizontalScrollBar()->setValue(text_->horizontalScrollBar()->minimum());
    }

  protected:
    bool event(QEvent* event) override {
        // A modal window disables every other window of the program; this one stays usable, so
        // that the output can be read and copied while a dialog is up.
        if (event->type() == QEvent::WindowBlocked) {
            FollowModal();
        }
        if (event->type() == QEvent::WindowActivate && keyboardOwner_ != nullptr) {
            GiveKeyboardBack();
        }
        return QWidget::event(event);
    }

    // A Wayland compositor may activate every window it maps (weston does), and the program
    // cannot activate a window of its own again (weston offers no activation protocol). Until
    // the user clicks this window, the window that had the keyboard keeps it within the
    // program: it is the active window, and the keys the compositor sends here go to it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (keyboardOwner_ == nullptr || watched != windowHandle()) {
            return false;
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                keyboardOwner_ = nullptr;
#if defined(ORVANE_HAVE_WAYLAND)
                QWindowSystemInterface::handleWindowActivated(windowHandle(), Qt::MouseFocusReason);
#endif
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                QCoreApplication::sendEvent(keyboardOwner_, event);
                return true;
            default:
                return false;
        }
    }

  private:
    void DropOldestPending(qsizetype lines) {
        size_t cut = 0;
        for (qsizetype i = 0; i < lines; ++i) {
            cut = pending_.find('\n', cut) + 1;
        }
        pending_.erase(0, cut);
        pendingLines_ -= lines;
    }

    // Qt blocks every window but the modal one and the windows that descend from it. This one
    // is made a transient of the modal window while it is up: within Qt only, as a shown
    // window's transient parent is not sent to the window system again.
    // It must be let go of before the modal window goes: Qt's Wayland plugin closes every
    // window whose transient parent's surface it destroys. A modal window being hidden is
    // still Qt's modal window for a moment (the window is blocked by it once more as it is let
    // go of), so only a visible one is followed.
    void FollowModal() {
        QWindow* own = windowHandle();
        QWindow* modal = QGuiApplication::modalWindow();
        if (own == nullptr || modal == nullptr || modal == own || !modal->isVisible() ||
            own->transientParent() == modal) {
            return;
        }
        own->setTransientParent(modal);
        disconnect(modalWatch_);
        modalWatch_ = connect(modal, &QWindow::visibleChanged, this, [this, modal](bool visible) {
            if (visible) {
                return;
            }
            disconnect(modalWatch_);
            if (QWindow* now = windowHandle(); now && now->transientParent() == modal) {
                now->setTransientParent(nullptr);
                FollowModal();  // a modal window below the one that went
            }
        });
    }

    // The first visible form's window is the program's main window.
    static QWidget* MainWindow() {
        for (Form* form : Form::Impl::LoadedForms()) {
            if (QWidget* window = FormWidget(Form::Impl::Of(*form)->hWnd);
                window && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    void Appear() {
        if (QWindow* own = windowHandle()) {
            own->setTransientParent(nullptr);  // never told to the window system
        }
        const QFontMetrics metrics(text_->font());
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize chrome = sizeHint() - text_->sizeHint() + QSize(scrollBar, scrollBar) +
                             QSize(2 * text_->frameWidth(), 2 * text_->frameWidth());
        const auto textSize = [&](int columns, int rows) {
            return QSize(metrics.horizontalAdvance(QLatin1Char('M')) * columns,
                         metrics.lineSpacing() * rows) +
                   chrome;
        };
        QWidget* main = MainWindow();
        QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
        if (main != nullptr && screen != nullptr) {
            // The frame this window will get, taken to be the main window's.
            const QRect mainFrame = main->frameGeometry();
            const QSize frame = mainFrame.size() - main->geometry().size();
            QSize wanted = textSize(kWantedColumns, kWantedRows);
            wanted.setHeight(std::max(wanted.height(), mainFrame.height() - frame.height()));
            const QRect work = screen->availableGeometry();
            const QSize minimum = textSize(kMinimumColumns, kMinimumRows) + frame;
            const Debug::ScreenRect placed = Debug::PlaceBeside(
                {mainFrame.x(), mainFrame.y(), mainFrame.width(), mainFrame.height()},
                {work.x(), work.y(), work.width(), work.height()}, wanted.width() + frame.width(),
                wanted.height() + frame.height(), minimum.width(), minimum.height());
            move(placed.left, placed.top);
            resize(QSize(placed.width, placed.height) - frame);
        } else {
            resize(textSize(kWantedColumns, kWantedRows));
        }
        QWindow* focused = QGuiApplication::focusWindow();
        show();
        // Qt's offscreen platform (tests, benchmarks) activates every window it shows, whatever
        // the window asks; the window that had the keyboard gets it back.
        if (focused != nullptr && focused != windowHandle() &&
            QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            focused->requestActivate();
        }
        keyboardOwner_ = nullptr;
        if (focused != nullptr && focused != windowHandle() &&
            QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
            keyboardOwner_ = focused;
            windowHandle()->removeEventFilter(this);
            windowHandle()->installEventFilter(this);
        }
        FollowModal();
    }

    void GiveKeyboardBack() {
#if defined(ORVANE_HAVE_WAYLAND)
        if (keyboardOwner_->isVisible()) {
            QWindowSystemInterface::handleWindowActivated(keyboardOwner_,
                                                          Qt::ActiveWindowFocusReason);
            return;
        }
#endif
        keyboardOwner_ = nullptr;
    }

    QPlainTextEdit* text_ = nullptr;
    QPointer<QWindow> keyboardOwner_;  // see eventFilter
    std::string pending_;
    qsizetype pendingLines_ = 0;
    bool flushQueued_ = false;
    QMetaObject::Connection modalWatch_;
};

QPointer<DebugWindowWidget> debugWindow;

// A screen reader speaks it as a window named by its title; Qt would report a plain widget's
// client role.
QAccessibleInterface* DebugWindowAccessible(const QString& key, QObject* object) {
    (void)key;
    if (auto* window = dynamic_cast<DebugWindowWidget*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

void WriteToDebugWindow(std::string_view lines) {
    ShowDebugLines(lines);
}

}  // namespace

void InstallDebugWindow() {
    if constexpr (Debug::Enabled) {
        static const bool installed = [] {
            Debug::SetWindow(&WriteToDebugWindow);
            return true;
        }();
        (void)installed;
    }
}

void ShowDebugLines(std::string_view lines) {
    // Without a widget application, or with no form loaded (the program is ending), there is
    // nothing to show the lines beside.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        LoadedFormCount() == 0) {
        return;
    }
    if (debugWindow == nullptr) {
        static const bool accessible = [] {
            QAccessible::installFactory(&DebugWindowAccessible);
            return true;
        }();
        (void)accessible;
        debugWindow = new DebugWindowWidget;
    }
    debugWindow->Add(lines);
}

void CloseDebugWindow() {
    delete debugWindow.data();
}

QWidget* DebugWindow() {
    return debugWindow.data();
}

QPlainTextEdit* DebugWindowText() {
    return debugWindow ? debugWindow->Text() : nullptr;
}

void FlushDebugWindow() {
    if (debugWindow) {
        debugWindow->Flush();
    }
}

}  // namespace Forms::QtRendering
