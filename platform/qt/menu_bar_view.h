// The screen's menu bar of a form window: a projection of the window's menu bar in the window
// and menu service. Nothing here is a second copy of the menus.
//
// - SetMenu and DrawMenuBar bring the top level only (the bar's entries) in step: entries that
//   show the same popup (or command) with the same caption stay as they are, and only what
//   differs is inserted, removed or retitled (see MenuBarWidget).
// - A popup reads its entries from the service each time it opens and lets them go once it has
//   closed, so the screen always shows the live tree and a popup costs only while it is open.
// - A click on an item becomes WM_COMMAND (identifier in wParam, lParam 0), delivered through
//   the window's current procedure after the menu has closed: never from inside the Qt signal,
//   since the command may rebuild the very menus that emitted it.
#pragma once

#include <QMenu>
#include <QPointer>

#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

class MenuBarWidget;

// One popup of the service on screen. Its entries are made when it is about to show and
// dropped once it has closed; a nested popup is another ServiceMenu, empty until it opens.
//
// Every popup of a bar is a child of the same widget as the bar's own popups (`owner`), never
// of the popup it opens from: Qt walks a widget's ancestors on every show, paint and click, so a
// popup nested as deep as the tree goes would cost in proportion to its depth. A popup deletes
// the nested popups it made.
class ServiceMenu final : public QMenu {
    Q_OBJECT

  public:
    ServiceMenu(HWND hWnd, HMENU hMenu, const QString& title, QWidget* owner);
    ~ServiceMenu() override;
    ServiceMenu(const ServiceMenu&) = delete;
    ServiceMenu& operator=(const ServiceMenu&) = delete;

    // The service menu this popup shows.
    HMENU Handle() const { return hMenu_; }

    // Reads the popup's entries from the service (what aboutToShow does).
    void Populate();

    // Shows the menu's entries from this position on (the bar's overflow popup).
    void ShowFrom(int position) { first_ = position; }

    // Lets the entries go, with the nested popups they open (what closing does, once the
    // event that closed it is over).
    void Release();

    // The popup's entry on the bar reads differently now.
    void SetCaption(const QString& caption);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    bool ShowsTheService() const;

    HWND hWnd_;
    HMENU hMenu_;
    bool commandsConnected_ = false;
    int first_ = 0;
};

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

// The entry of a menu or bar (`holder`) that opens the service's popup: an action of the holder's
// whose menu is a ServiceMenu, a child of `owner`.
QAction* MakePopupEntry(HWND hWnd, HMENU hMenu, const QString& caption, QWidget* owner,
                        QWidget* holder);

// Removes every entry of a menu or menu bar. Sub-menus and actions are deleted later, not now:
// this may run while one of their signals is on the stack, and clear() would not delete the
// sub-menus at all.
void DropEntries(QWidget* menuOrBar);

// The caption of the entry at a position, read in full.
QString EntryCaption(HMENU hMenu, int position);

// The caption as a reader speaks it: '&' marks the next letter as the mnemonic and is not read,
// "&&" is one '&'.
QString WithoutMnemonics(const QString& caption);

}  // namespace Forms::QtRendering
