// Small helpers for tests that look at the real widgets.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace TestSupport {

// Lets queued messages and deferred deletions run: a few rounds of event processing.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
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

}  // namespace TestSupport
