// A person's mouse click on an entry of a menu or a menu bar: the mouse moves onto the entry,
// presses and releases there.
#pragma once

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointF>
#include <QRect>

#include "platform/qt/menu_bar_widget.h"

namespace TestSupport {

inline void ClickAt(QWidget* widget, const QPointF& at) {
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// The click goes to the middle of the part of the entry that is on the widget: a long caption
// makes an entry wider than the screen, which the menu is cut to.
inline void ClickEntry(QMenu* menu, QAction* action) {
    ClickAt(menu, menu->actionGeometry(action).intersected(menu->rect()).center());
}
inline void ClickEntry(Forms::QtRendering::MenuBarWidget* bar, int entry) {
    ClickAt(bar, bar->EntryRect(entry).intersected(bar->rect()).center());
}

}  // namespace TestSupport
