// Program start and end: the startup form, the only message loop, and the end when no form is
// loaded any more.
#include <QApplication>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/forms.h"
#include "platform/qt/event_boundary.h"
#include "platform/qt/runtime_internal.h"

namespace Forms {

namespace {

std::vector<Form*>& Loaded() {
    static auto* forms = new std::vector<Form*>;  // never destroyed: forms may outlive statics
    return *forms;
}

bool programLoopRunning = false;

}  // namespace

namespace QtRendering {

void FormLoaded(Form& form) {
    Loaded().push_back(&form);
}

void FormUnloaded(Form& form) {
    std::erase(Loaded(), &form);
    if (Loaded().empty() && programLoopRunning) {
        // Checked again once the unloading handler has returned: it may load another form.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (Loaded().empty() && programLoopRunning) {
                    QCoreApplication::exit(0);
                }
            },
            Qt::QueuedConnection);
    }
}

std::vector<Form*> LoadedForms() {
    return Loaded();
}

}  // namespace QtRendering

int LoadedFormCount() {
    return static_cast<int>(Loaded().size());
}

int RunProgram(int argc, char** argv, const std::function<Form&()>& startupForm) {
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    // The program ends when no form is loaded, not when no window is visible.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->setQuitOnLastWindowClosed(false);
    }

    // Loaded (its Load event runs) and then shown, unless its Load event unloaded it.
    QtRendering::RunEvent([&] {
        Form& form = startupForm();
        form.Load();
        if (form.IsLoaded()) {
            form.Show();
        }
    });

    int exitCode = 0;
    if (LoadedFormCount() > 0) {
        programLoopRunning = true;
        exitCode = QCoreApplication::exec();
        programLoopRunning = false;
    }

    // The loop ended some other way (the session quits): the forms still loaded go without
    // their Unload events, and every widget deleted later is deleted now.
    for (Form* form : QtRendering::LoadedForms()) {
        QtRendering::DiscardForm(*form);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}

}  // namespace Forms
