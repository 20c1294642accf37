#include "platform/qt/service_menu.h"

#include <QAction>
#include <vector>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/menu_captions.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// Takes one entry off a menu; its widgets are deleted later (see DropEntries).
void DropEntry(QMenu* menu, QAction* action) {
    menu->removeAction(action);
    if (QMenu* sub = QMenu::menuInAction(action)) {
        sub->deleteLater();
    }
    if (action->parent() == menu) {
        action->deleteLater();
    }
}

// Removes every entry of a menu. Sub-menus and actions are deleted later, not now: this may run
// while one of their signals is on the stack, and clear() would not delete the sub-menus at all.
void DropEntries(QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        DropEntry(menu, action);
    }
}

// The entry of a menu (`holder`) that opens the service's popup: an action of the holder's whose
// menu is a ServiceMenu, a child of `owner`.
QAction* MakePopupEntry(HWND hWnd, HMENU hMenu, const QString& caption, QWidget* owner,
                        QWidget* holder) {
    auto* entry = new QAction(caption, holder);
    entry->setMenu(new ServiceMenu(hWnd, hMenu, caption, owner));
    return entry;
}

}  // namespace

ServiceMenu::ServiceMenu(HWND hWnd, HMENU hMenu, const QString& title, QWidget* owner)
    : QMenu(title, owner), hWnd_(hWnd), hMenu_(hMenu) {
    // Qt names a popup by its window title, which a popup of the menu bar does not have.
    setAccessibleName(WithoutMnemonics(title));
    connect(this, &QMenu::aboutToShow, this, [this] { RunEvent([this] { Populate(); }); });
}

void ServiceMenu::hideEvent(QHideEvent* event) {
    QMenu::hideEvent(event);
    // Not from inside the closing: a click hides the popups before its item is triggered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible()) {
                Release();
            }
        },
        Qt::QueuedConnection);
}

ServiceMenu::~ServiceMenu() {
    // The nested popups are the owner's children, not this popup's.
    for (QAction* action : actions()) {
        if (auto* sub = qobject_cast<ServiceMenu*>(action->menu())) {
            sub->deleteLater();
        }
    }
}

void ServiceMenu::SetCaption(const QString& caption) {
    setTitle(caption);
    setAccessibleName(WithoutMnemonics(caption));
}

void ServiceMenu::Release() {
    // Qt takes an entry off by searching the popup's whole list of entries, so letting a long
    // popup's entries go one by one grows with the square of their number; deleting the popup
    // lets them all go at once. A nested popup's entry is an action of the menu holding it: a
    // new, empty popup takes its place there. A long popup of the bar keeps its entries and its
    // window, for the bar to delete whole or to open again: unchanged, it is shown as it is (a
    // new window would make Qt measure every entry again).
    constexpr qsizetype kLongerThan = 256;
    if (actions().size() > kLongerThan) {
        if (QAction* entry = menuAction(); entry->parent() != this) {
            entry->setMenu(new ServiceMenu(hWnd_, hMenu_, title(), parentWidget()));
            deleteLater();
        }
        return;
    }
    DropEntries(this);
    // The window and its pixels too: a popup shown once would otherwise keep them for good, and
    // Qt visits every window that exists on each popup hidden (the offscreen platform) and every
    // widget on each window activated. Showing the popup again makes a new one.
    if (testAttribute(Qt::WA_WState_Created)) {
        destroy();
    }
}

// The popup already shows the service's entries from first_ on, as they are now (a long popup
// of the bar keeps its entries while closed).
bool ServiceMenu::ShowsTheService() const {
    const QList<QAction*> shown = actions();
    const int count = GetMenuItemCount(hMenu_);
    if (shown.isEmpty() || shown.size() != count - first_) {
        return false;
    }
    for (int position = first_; position < count; ++position) {
        const QAction* action = shown[position - first_];
        const HMENU popup = GetSubMenu(hMenu_, position);
        const auto* sub = qobject_cast<const ServiceMenu*>(action->menu());
        const bool same =
            popup ? sub && sub->Handle() == popup
                  : !action->menu() && action->data().toInt() == GetMenuItemID(hMenu_, position);
        if (!same || action->text() != EntryCaption(hMenu_, position)) {
            return false;
        }
    }
    return true;
}

void ServiceMenu::Populate() {
    if (ShowsTheService()) {
        return;
    }
    DropEntries(this);
    if (!commandsConnected_) {
        // One connection for all the popup's items, made when it first opens. A click reports
        // the item to every popup of the chain it was chosen from: only the popup that holds it
        // sends the command.
        commandsConnected_ = true;
        connect(this, &QMenu::triggered, this, [this](QAction* action) {
            if (action->parent() == this && !action->menu()) {
                PostMessageQueued(hWnd_, WM_COMMAND, static_cast<WPARAM>(action->data().toInt()),
                                  0);
            }
        });
    }
    const int count = GetMenuItemCount(hMenu_);
    if (count <= first_) {
        return;
    }
    QWidget* owner = parentWidget();
    std::vector<QAction*> entries(static_cast<size_t>(count - first_));
    for (int position = first_; position < count; ++position) {
        const QString caption = EntryCaption(hMenu_, position);
        QAction*& entry = entries[static_cast<size_t>(position - first_)];
        if (const HMENU popup = GetSubMenu(hMenu_, position)) {
            entry = MakePopupEntry(hWnd_, popup, caption, owner, this);
        } else {
            entry = new QAction(caption, this);
            entry->setData(GetMenuItemID(hMenu_, position));
        }
    }
    // QWidget::insertAction searches the whole list for the point to insert before: put in from
    // the last entry back, each before the one put in just before it, that point is the first.
    QAction* before = nullptr;
    // NOLINTNEXTLINE(modernize-loop-convert): clang 14 cannot compile libstdc++'s views::reverse
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        insertAction(before, *it);
        before = *it;
    }
}

}  // namespace Forms::QtRendering
