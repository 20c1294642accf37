// The program's two forms as the tests reach them (their default instances), and the main
// window on screen with its buttons.
#pragma once

#include <QWidget>

#include "forms/frmMenuItem.h"
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/forms.h"
#include "tests/support/widgets.h"

namespace TestSupport {

inline frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}
inline frmMenuItem& Dialog() {
    return Forms::DefaultInstance<frmMenuItem>();
}

// The main form's window while it is on screen, else nullptr.
inline QWidget* MainWindow() {
    return VisibleWindowTitled("Orvane");
}

// The main window's button with that caption, or nullptr.
inline QPushButton* MainButton(const QString& caption) {
    return ButtonCaptioned(MainWindow(), caption);
}

}  // namespace TestSupport
