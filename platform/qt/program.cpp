// Program start and end: the startup form, the only message loop, the modal waits nested in it,
// and the end when no form is loaded any more.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/renderer_support.h"
#include "platform/qt/runtime_internal.h"

namespace Forms {

namespace {

bool programLoopRunning = false;

// A modal wait that is running (Renderer::WaitUntil), its loop and its condition.
struct Wait {
    explicit Wait(const std::function<bool()>& condition) : done(&condition) {}
    QEventLoop loop;
    const std::function<bool()>* done;
};

// The waits running, the innermost last; never destroyed, as a view may go at exit.
std::vector<Wait*>& Waits() {
    static auto* waits = new std::vector<Wait*>;
    return *waits;
}

class QuitAfterFirstPaint final : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the frame being painted is flushed to the screen first.
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

}  // namespace

namespace Renderer {

void FormUnloaded() {
    if (LoadedFormCount() == 0 && programLoopRunning) {
        // Checked again once the unloading handler has returned: it may load another form.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (LoadedFormCount() == 0 && programLoopRunning) {
                    QCoreApplication::exit(0);
                }
            },
            Qt::QueuedConnection);
    }
}

void WaitUntil(const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    Wait wait(done);
    Waits().push_back(&wait);
    wait.loop.exec(QEventLoop::DialogExec);
    std::erase(Waits(), &wait);
}

void Wake() {
    for (Wait* wait : Waits()) {
        if ((*wait->done)()) {
            wait->loop.quit();
        }
    }
}

}  // namespace Renderer

int RunProgram(int argc, char** argv, const std::function<Form&()>& startupForm) {
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    // The program ends when no form is loaded, not when no window is visible.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->setQuitOnLastWindowClosed(false);
    }

    QuitAfterFirstPaint quitAfterFirstPaint;
    Form* started = Renderer::StartProgram(startupForm);
    if (started && Renderer::QuitAfterFirstFrameRequested(argc, argv)) {
        if (QWidget* window = QtRendering::FormWidget(started->hWnd())) {
            window->installEventFilter(&quitAfterFirstPaint);
        }
    }

    int exitCode = 0;
    if (LoadedFormCount() > 0) {
        programLoopRunning = true;
        exitCode = QCoreApplication::exec();
        programLoopRunning = false;
    }

    // The loop ended some other way (the session quits): the forms still loaded go without
    // their Unload events, and every widget deleted later is deleted now.
    Renderer::EndProgram();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Qt 6.4's Wayland client can deadlock while it disconnects (its event thread waits in
    // wl_display_read_events for a read the closing main thread never makes): under weston
    // about one end in two hundred hung there for good, after the window had gone. Everything
    // is done by now, so on Wayland the program ends here, its output flushed, before the
    // QApplication it made would be destroyed.
    if (ownApplication && QGuiApplication::platformName() == QStringLiteral("wayland")) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}

}  // namespace Forms
