// The screen's menu bar of a form window kept in step with the window's menu bar in the window
// and menu service: SetMenu and DrawMenuBar bring the top level only (the bar's entries) in
// step. Entries that show the same popup (or command) with the same caption stay as they are,
// and only what differs is inserted, removed or retitled (see MenuBarWidget). Nothing here is a
// second copy of the menus; the popups read theirs while they are open (popup_cascade.h).
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

class MenuBarWidget;

// Keeps a window's screen menu bar in step with the window's menu bar in the service. The bar is
// made when the window first gets a menu bar (a window that never has one never pays for it) and is
// owned by the window; the sync registers with the service's observers while it lives.
class MenuBarSync {
  public:
    // The window's layout takes the bar as its menu bar, above the client area.
    MenuBarSync(HWND hWnd, QWidget* window);
    ~MenuBarSync();
    MenuBarSync(const MenuBarSync&) = delete;
    MenuBarSync& operator=(const MenuBarSync&) = delete;

    // Brings the bar's entries in step with the window's menu bar; hides the bar when the window
    // has none. An empty menu bar keeps its strip, as a desktop window does.
    void Refresh();

    // The window is going away: the sync stops reading from it.
    void Detach();

    HWND Window() const { return hWnd_; }

    // The screen's bar; nullptr until the window first had a menu bar.
    MenuBarWidget* Bar() const;

  private:
    MenuBarWidget* MakeBar();

    HWND hWnd_;
    QPointer<QWidget> window_;
    QPointer<MenuBarWidget> bar_;
    bool detached_ = false;
};

}  // namespace Forms::QtRendering
