// Small helpers for tests that look at the real widgets.
#pragma once

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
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

// The texts of the actions, in order.
inline std::vector<std::string> Texts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (QAction* action : actions) {
        texts.push_back(action->text().toStdString());
    }
    return texts;
}

}  // namespace TestSupport
