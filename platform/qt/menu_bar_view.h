// The screen's menu bar of a form window: a projection of the window's menu bar in the window
// and menu service. Nothing here is a second copy of the menus.
//
// - SetMenu and DrawMenuBar bring the top level only (the bar's entries) in step: entries that
//   show the same popup (or command) with the same caption stay as they are, and only what
//   differs is inserted, removed or retitled (see MenuBarWidget).
// - The popups (platform/qt/popup_cascade.h) read their entries from the service while they are
//   open and hold none once they have closed, so the screen always shows the live tree.
// - A click on an item becomes WM_COMMAND (identifier in wParam, lParam 0), delivered through
//   the window's current procedure after the menu has closed: never from inside the click,
//   since the command may rebuild the very menus it was chosen from.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

class MenuBarWidget;

// Keeps a window's screen menu bar in step with the window's menu bar in the service. The bar is
// made when the window first gets a menu bar (a window that never has one never pays for it) and is
// owned by the window; the view registers with the service's observers while it lives.
class MenuBarView {
  public:
    // The window's layout takes the bar as its menu bar, above the client area.
    MenuBarView(HWND hWnd, QWidget* window);
    ~MenuBarView();
    MenuBarView(const MenuBarView&) = delete;
    MenuBarView& operator=(const MenuBarView&) = delete;

    // Brings the bar's entries in step with the window's menu bar; hides the bar when the window
    // has none. An empty menu bar keeps its strip, as a desktop window does.
    void Refresh();

    // The window is going away: the view stops reading from it.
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

// The caption of the entry at a position, read in full.
QString EntryCaption(HMENU hMenu, int position);

// The caption as a reader speaks it: '&' marks the next letter as the mnemonic and is not read,
// "&&" is one '&'.
QString WithoutMnemonics(const QString& caption);

}  // namespace Forms::QtRendering
