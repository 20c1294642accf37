// Resident memory over many showings of the action dialog and the text prompt: the program's
// memory should stay flat however often a person opens them.
//
//   dialog_memory [showings]     (default 600; each showing is one dialog and one prompt)
//
// Prints VmRSS from /proc/self/status before the first showing and after every tenth of them.
// Run it on the platform to be measured (QT_QPA_PLATFORM=xcb under X11 or Xvfb, or offscreen).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "forms/frmMenuItem.h"
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/forms.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Closes whatever modal window is up once the event loop runs, as a person pressing its close
// box would.
void CloseTheNextModal() {
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        } else {
            CloseTheNextModal();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int showings = argc > 1 ? std::atoi(argv[1]) : 600;
    auto& main = Forms::DefaultInstance<frmOrvane>();
    main.Load();
    auto& dialog = Forms::DefaultInstance<frmMenuItem>();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    std::printf("showings  VmRSS (KiB)\n%8d  %ld\n", 0, ResidentKiB());
    for (int i = 1; i <= showings; ++i) {
        CloseTheNextModal();
        dialog.ProcessMenuClick("Item_" + std::to_string(i));
        CloseTheNextModal();
        Forms::InputBox("Please enter the new menu caption:", "Add menu", "Item_01");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i % (showings >= 10 ? showings / 10 : 1) == 0) {
            std::printf("%8d  %ld\n", i, ResidentKiB());
        }
    }
    main.Unload();
    return 0;
}
