// Input handed to Qt the way the window system hands it over, for tests that need it to take
// Qt's whole path (popups, modal windows, double clicks): mouse clicks in bursts and a screen
// reader's "Press". Include with Qt6::Test linked.
#pragma once

#include <QAccessible>
#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWindow>

namespace TestSupport {

// Clicks at a point of a window, all handed to Qt before any of them is handled (as when the
// program is busy for a moment while a person double-clicks); then the program handles them.
// Clicks in one burst are as quick as a double click; bursts are not.
inline void Burst(QWindow* window, QPoint at, int clicks) {
    static int timestamp = 1000000;
    timestamp += 10000;
    const QPointF global = window->mapToGlobal(QPointF(at));
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, {},
                        timestamp);
    for (int i = 0; i < clicks; ++i) {
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, ++timestamp);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, {}, ++timestamp);
    }
    QCoreApplication::processEvents();
}

// A screen reader's "Press" on an object's accessible element, or on its child with that index.
// False when there is no such element or it has no Press. A button lets go of a Press a moment
// later (about 100 ms), as if pressed with the mouse.
inline bool AccessiblePress(QObject* object, int child = -1) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (iface != nullptr && child >= 0) {
        iface = iface->child(child);
    }
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (actions == nullptr ||
        !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

}  // namespace TestSupport
