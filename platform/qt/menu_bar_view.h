// The screen's menu bar of a form window: a projection of the window's menu bar in the window
// and menu service. Nothing here is a second copy of the menus.
//
// - SetMenu and DrawMenuBar rebuild the top level only (the bar's entries).
// - A popup reads its entries from the service each time it opens, so the screen always shows
//   the live tree and a popup costs nothing until it is opened.
// - A click on an item becomes WM_COMMAND (identifier in wParam, lParam 0), delivered through
//   the window's current procedure after the menu has closed: never from inside the Qt signal,
//   since the command may rebuild the very menus that emitted it.
#pragma once

#include <QMenu>
#include <QPointer>

#include "platform/window_service.h"

class QMenuBar;

namespace Forms::QtRendering {

// One popup of the service on screen. Its entries are made when it is about to show and
// dropped when it opens again; a nested popup is another ServiceMenu, filled in when it opens.
class ServiceMenu final : public QMenu {
    Q_OBJECT

  public:
    ServiceMenu(HWND hWnd, HMENU hMenu, const QString& title, QWidget* parent);

    // The service menu this popup shows.
    HMENU Handle() const { return hMenu_; }

    // Reads the popup's entries from the service (what aboutToShow does).
    void Populate();

  private:
    HWND hWnd_;
    HMENU hMenu_;
};

// Keeps a QMenuBar in step with one window's menu bar. The view does not own the QMenuBar (the
// form window does); it registers with the service's observers while it lives.
class MenuBarView {
  public:
    MenuBarView(HWND hWnd, QMenuBar* bar);
    ~MenuBarView();
    MenuBarView(const MenuBarView&) = delete;
    MenuBarView& operator=(const MenuBarView&) = delete;

    // Rebuilds the bar's entries from the window's menu bar; hides the bar when the window has
    // none. An empty menu bar keeps its strip, as a desktop window does.
    void Refresh();

    // The window is going away: the view stops reading from it.
    void Detach();

    HWND Window() const { return hWnd_; }

  private:
    HWND hWnd_;
    QPointer<QMenuBar> bar_;
};

// Removes every entry of a menu or menu bar. Sub-menus and actions are deleted later, not now:
// this may run while one of their signals is on the stack, and clear() would not delete the
// sub-menus at all.
void DropEntries(QWidget* menuOrBar);

// The caption of the entry at a position, read in full.
QString EntryCaption(HMENU hMenu, int position);

}  // namespace Forms::QtRendering
