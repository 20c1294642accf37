// Input from outside the program, taken as a desktop takes it: a click that lands on a popup
// after it has closed goes to what is under the mouse, a window that a modal window disables
// takes no input, and a form's window that another program destroys is noticed.
#pragma once

#include <functional>

class QWidget;

namespace Forms::QtRendering {

// Starts the guard (once; later calls do nothing). Needs the QApplication.
void InstallInputGuard();

// True while a modal window (a form shown modally, a text prompt, an error box) is up and the
// window is neither that modal window nor one of its own windows: input to it is discarded.
bool DisabledByModal(const QWidget* window);

// Calls lost once, from the event loop, if the top-level window's native window is destroyed
// while it is watched and the program did not destroy it (on X11, another client destroying
// it). ForgetWindow stops the watch; a deleted window is forgotten by itself.
void WatchWindow(QWidget* window, std::function<void()> lost);
void ForgetWindow(QWidget* window);

}  // namespace Forms::QtRendering
