// Messages posted from Qt signals, delivered once control is back in the event loop (see
// runtime_internal.h).
#include <QCoreApplication>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/input_guard.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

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

}  // namespace Forms::QtRendering
