// Small helpers for tests that look at the real widgets.
#pragma once

#include <QtCore/qtestsupport_core.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace TestSupport {

// Lets queued messages and deferred deletions run: a few rounds of event processing.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Waits until the window is the active one, the one the keyboard goes to; false if it is not
// within the timeout. It asks for the activation first, which is all X11 and the offscreen
// platform need. On Wayland a client cannot activate its own window: the compositor activates
// a window on its own a moment after it is mapped, and gives the activation back to the window
// below when one over it closes, so this waits for that. Under an X11 window manager the
// activation also arrives some time after the request.
//
// The toolkit's active window is what counts (the keyboard follows it; the window system's flag,
// which isActiveWindow() asks too, can be set a moment before). On a real display it must also
// hold for a moment: when a modal window closes Qt makes the window below active itself, and
// the window system's word that the modal one lost the keyboard can take that back before the
// activation comes again (seen on Wayland).
inline bool WaitUntilActive(QWidget* window, int timeoutMs = 5000) {
    if (window == nullptr) {
        return false;
    }
    const auto active = [window] { return QApplication::activeWindow() == window->window(); };
    const bool mayBeTakenBack = QGuiApplication::platformName() != QStringLiteral("offscreen");
    QDeadlineTimer deadline(timeoutMs);
    window->activateWindow();
    while (QTest::qWaitFor(active, static_cast<int>(deadline.remainingTime()))) {
        if (!mayBeTakenBack || !QTest::qWaitFor([&] { return !active(); }, 50)) {
            return true;
        }
    }
    return false;
}

// Why a menu opened by a test's keys cannot be walked on this platform, or empty when it can.
// On Wayland a menu grabs the keyboard and pointer only with the serial of a real input event
// from the compositor, and the keys a test sends carry none: the toolkit then maps the menu as
// an ordinary window, the compositor activates that in place of the window whose menu bar
// opened it, and the bar closes the menu again. Keys a person types do carry a serial.
inline QString WhyTestKeysCannotWalkMenus() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        return QStringLiteral(
            "on Wayland a menu opened by synthetic keys cannot take the input grab (no input "
            "serial), so it opens as an ordinary window that the compositor activates");
    }
    return {};
}

// Why a window's place on the screen cannot be checked on this platform, or empty when it can.
// A Wayland client cannot place its window nor learn where it is: placing is the compositor's.
inline QString WhyWindowsCannotBePlaced() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        return QStringLiteral("on Wayland the compositor places windows, not the program");
    }
    return {};
}

// The visible top-level window with that title, or nullptr.
inline QWidget* VisibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

// The push button with that caption inside the widget, or nullptr (also when there is no widget).
inline QPushButton* ButtonCaptioned(QWidget* within, const QString& caption) {
    for (QPushButton* button :
         within ? within->findChildren<QPushButton*>() : QList<QPushButton*>{}) {
        if (button->text() == caption) {
            return button;
        }
    }
    return nullptr;
}

// The visible action with that caption among actions, or nullptr.
inline QAction* ActionNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions) {
        if (action->isVisible() && action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The texts of the actions, in order.
inline std::vector<std::string> Texts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (QAction* action : actions) {
        texts.push_back(action->text().toStdString());
    }
    return texts;
}

}  // namespace TestSupport
