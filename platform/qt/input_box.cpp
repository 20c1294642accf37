// The runtime's modal text prompt.
//
// Layout: the prompt text at the top left, "OK" above "Cancel" on the right, and the
// single-line field across the bottom. The field holds the default text, all of it selected,
// and has the focus, so typing replaces the default and Enter accepts it.
//
// Tests and tools find the parts by object name: the window "InputBox", the prompt label
// "InputBoxPrompt", the field "InputBoxText", the buttons "InputBoxOk" and "InputBoxCancel".
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <limits>

#include "platform/forms_runtime/forms.h"
#include "platform/qt/runtime_internal.h"

namespace Forms {

namespace {

// The window the user was working in: the active window, or, while the window system has not
// yet taken the activation from a window just hidden (a form that closed a moment ago: on
// Wayland the compositor moves the activation later), the nearest visible window that one was
// kept above. A hidden window is never the prompt's parent: it may be destroyed while the
// prompt waits, and some window systems close a window's transients along with it.
QWidget* WindowWorkedIn() {
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || active->isVisible()) {
        return active;
    }
    for (QWindow* above = active->windowHandle() ? active->windowHandle()->transientParent()
                                                 : nullptr;
         above != nullptr; above = above->transientParent()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == above && window->isVisible()) {
                return window;
            }
        }
    }
    return nullptr;
}

// Centres the prompt over the window the user was working in (and keeps it above that window),
// or on its screen.
void PlaceOverActiveWindow(QDialog& dialog) {
    dialog.adjustSize();
    QRect area;
    if (QWidget* active = WindowWorkedIn()) {
        area = active->frameGeometry();
        // A transient parent, unlike a parent widget, does not own the prompt; QWindow drops it
        // by itself if that window goes away while the prompt waits.
        dialog.createWinId();
        if (dialog.windowHandle() && active->windowHandle()) {
            dialog.windowHandle()->setTransientParent(active->windowHandle());
        }
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

}  // namespace

std::string InputBox(std::string_view prompt, std::string_view title,
                     std::string_view defaultText) {
    // No parent: the prompt must outlive whatever window happens to be active while it waits.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(
        QtRendering::ToQString(title.empty() ? std::string_view(ProgramName()) : title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);

    auto* label = new QLabel(QtRendering::ToQString(prompt), &dialog);
    label->setObjectName(QStringLiteral("InputBoxPrompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(300);

    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("InputBoxOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("InputBoxCancel"));

    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("InputBoxText"));
    // A screen reader names the field by the prompt that asks for it.
    field->setAccessibleName(QtRendering::ToQString(prompt));
    // The answer comes back exactly as typed: no length cap cuts a long default short.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setText(QtRendering::ToQString(defaultText));
    field->selectAll();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(label, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(field, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    // Enter clicks the default button (OK); Esc and the close box reject.
    field->setFocus(Qt::OtherFocusReason);
    PlaceOverActiveWindow(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return field->text().toStdString();
}

}  // namespace Forms
