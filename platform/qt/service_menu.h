// The popups of the screen's menu bar (menu_bar_widget.h): each shows one popup menu of the
// service, opened from the bar or from another popup. Nothing here is a second copy of the menus:
//
// - A popup reads its entries from the service each time it opens and lets them go once it has
//   closed, so the screen always shows the live tree and a popup costs only while it is open.
// - A click on an item becomes WM_COMMAND (identifier in wParam, lParam 0), delivered through
//   the window's current procedure after the menu has closed: never from inside the Qt signal,
//   since the command may rebuild the very menus that emitted it.
//
// What the bar needs of a popup is this class's public part and QMenu's own: popup(),
// aboutToHide, title(), activeAction().
#pragma once

#include <QMenu>
#include <QString>

#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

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

    // The popup's entry on the bar reads differently now.
    void SetCaption(const QString& caption);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    // Lets the entries go, with the nested popups they open (what closing does, once the
    // event that closed it is over).
    void Release();
    bool ShowsTheService() const;

    HWND hWnd_;
    HMENU hMenu_;
    bool commandsConnected_ = false;
    int first_ = 0;
};

}  // namespace Forms::QtRendering
