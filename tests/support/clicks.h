// A person's mouse click on an entry of a menu or a menu bar: the mouse moves onto the entry,
// presses and releases there.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QRect>

#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/popup_cascade.h"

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

// The popup's row scrolled into view as the scroll arrows do, then clicked in its middle.
inline void ClickEntry(Forms::QtRendering::PopupWindow* popup, int row) {
    Forms::QtRendering::PopupCascade* cascade = popup->Cascade();
    const int level = popup->Level();
    if (popup->RowRect(row).isEmpty()) {
        cascade->Scroll(level, row - cascade->LevelAt(level).top);
    }
    ClickAt(popup, popup->RowRect(row).center());
}
inline void ClickEntry(Forms::QtRendering::MenuBarWidget* bar, int entry) {
    ClickAt(bar, bar->EntryRect(entry).intersected(bar->rect()).center());
}

}  // namespace TestSupport
