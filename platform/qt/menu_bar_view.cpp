#include "platform/qt/menu_bar_view.h"

#include <QAction>
#include <QLayout>
#include <QShortcut>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// One observer for all views: the service calls it, it finds the view of the window.
class ViewRegistry final : public WindowServiceObserver {
  public:
    void Add(MenuBarView* view) {
        if (views_.empty()) {
            AddWindowServiceObserver(this);
        }
        views_[view->Window().value] = view;
    }
    void Remove(MenuBarView* view) {
        auto it = views_.find(view->Window().value);
        if (it != views_.end() && it->second == view) {
            views_.erase(it);
        }
        if (views_.empty()) {
            RemoveWindowServiceObserver(this);
        }
    }

  private:
    MenuBarView* Find(HWND hWnd) const {
        auto it = views_.find(hWnd.value);
        return it == views_.end() ? nullptr : it->second;
    }
    void MenuBarSet(HWND hWnd) override {
        if (MenuBarView* view = Find(hWnd)) {
            view->Refresh();
        }
    }
    void MenuBarDrawn(HWND hWnd) override {
        if (MenuBarView* view = Find(hWnd)) {
            view->Refresh();
        }
    }
    void WindowDestroyed(HWND hWnd) override {
        if (MenuBarView* view = Find(hWnd)) {
            view->Detach();
        }
    }

    std::unordered_map<uint32_t, MenuBarView*> views_;
};

ViewRegistry& Registry() {
    // Never destroyed: the service may outlive any static of ours at exit.
    static auto* registry = new ViewRegistry;
    return *registry;
}

// One entry of the window's menu bar as the service holds it, read without building a QString.
struct ServiceEntry {
    HMENU popup{};
    int id = -1;
    std::string_view caption;  // valid until the next Read
    char buffer[256] = {};
    std::string longCaption;

    void Read(HMENU hBar, int position) {
        popup = GetSubMenu(hBar, position);
        id = popup ? -1 : GetMenuItemID(hBar, position);
        const auto at = static_cast<UINT>(position);
        const int length = GetMenuStringA(hBar, at, nullptr, 0, MF_BYPOSITION);
        if (length <= 0) {
            caption = {};
        } else if (length < static_cast<int>(sizeof buffer)) {
            const int n = GetMenuStringA(hBar, at, buffer, sizeof buffer, MF_BYPOSITION);
            caption = std::string_view(buffer, static_cast<size_t>(std::max(n, 0)));
        } else {
            longCaption = EntryCaption(hBar, position).toStdString();
            caption = longCaption;
        }
    }
    bool SameEntry(const MenuBarWidget::Entry& shown) const {
        return shown.popup == popup && (popup || shown.id == id);
    }
    bool Shows(const MenuBarWidget::Entry& shown) const {
        return SameEntry(shown) && shown.caption == caption;
    }
    MenuBarWidget::Entry ToEntry() const { return {popup, id, std::string(caption)}; }
};

// Takes one entry off a menu or menu bar; its widgets are deleted later (see DropEntries).
void DropEntry(QWidget* menuOrBar, QAction* action) {
    menuOrBar->removeAction(action);
    if (QMenu* sub = QMenu::menuInAction(action)) {
        sub->deleteLater();
    }
    if (action->parent() == menuOrBar) {
        action->deleteLater();
    }
}

}  // namespace

QString WithoutMnemonics(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

QString EntryCaption(HMENU hMenu, int position) {
    const auto uPosition = static_cast<UINT>(position);
    const int length = GetMenuStringA(hMenu, uPosition, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) {
        return {};
    }
    std::string caption(static_cast<size_t>(length) + 1, '\0');
    const int written = GetMenuStringA(hMenu, uPosition, caption.data(), length + 1, MF_BYPOSITION);
    caption.resize(static_cast<size_t>(written > 0 ? written : 0));
    return QString::fromStdString(caption);
}

QAction* MakePopupEntry(HWND hWnd, HMENU hMenu, const QString& caption, QWidget* owner,
                        QWidget* holder) {
    auto* entry = new QAction(caption, holder);
    entry->setMenu(new ServiceMenu(hWnd, hMenu, caption, owner));
    return entry;
}

void DropEntries(QWidget* menuOrBar) {
    const QList<QAction*> actions = menuOrBar->actions();
    for (QAction* action : actions) {
        DropEntry(menuOrBar, action);
    }
}

// ---- ServiceMenu ----------------------------------------------------------------------------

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

// ---- MenuBarView ----------------------------------------------------------------------------

MenuBarView::MenuBarView(HWND hWnd, QWidget* window) : hWnd_(hWnd), window_(window) {
    Registry().Add(this);
}

MenuBarView::~MenuBarView() {
    Registry().Remove(this);
}

MenuBarWidget* MenuBarView::Bar() const {
    return bar_.data();
}

void MenuBarView::Detach() {
    detached_ = true;
}

// Made on first use: a window without a menu bar never pays for one.
MenuBarWidget* MenuBarView::MakeBar() {
    auto* bar = new MenuBarWidget(hWnd_, window_);
    bar->hide();
    // First among the window's children, as it is first on screen: screen readers list the
    // children in this order.
    bar->lower();
    if (QLayout* layout = window_->layout()) {
        layout->setMenuBar(bar);
    }
    // F10 opens the bar's first menu with its first item highlighted, as on GNOME (on Windows
    // it highlights the menu, and Down opens it). Alt and Alt with a caption's marked letter are
    // the bar's own.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window_);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] { bar->OpenFirst(); });
    bar_ = bar;
    return bar;
}

void MenuBarView::Refresh() {
    if (detached_ || !window_) {
        return;
    }
    const HMENU hBar = GetMenu(hWnd_);
    if (!hBar && !bar_) {
        return;
    }
    MenuBarWidget* bar = bar_ ? bar_.data() : MakeBar();
    const int wanted = hBar ? std::max(GetMenuItemCount(hBar), 0) : 0;
    const int shown = bar->EntryCount();

    // The entries that still show what they did at both ends stay as they are; what lies between
    // is made over. Appending, inserting, removing or retitling one entry touches one entry. The
    // service's entries are compared as they are, without a QString each.
    ServiceEntry entry;
    int head = 0;
    for (; head < shown && head < wanted; ++head) {
        entry.Read(hBar, head);
        if (!entry.Shows(bar->EntryAt(head))) {
            break;
        }
    }
    int tail = 0;
    for (; tail < shown - head && tail < wanted - head; ++tail) {
        entry.Read(hBar, wanted - 1 - tail);
        if (!entry.Shows(bar->EntryAt(shown - 1 - tail))) {
            break;
        }
    }
    const int oldMiddle = shown - head - tail;
    const int newMiddle = wanted - head - tail;
    std::vector<MenuBarWidget::Entry> middle;
    middle.reserve(static_cast<size_t>(newMiddle));
    bool retitleOnly = oldMiddle == newMiddle;
    for (int i = head; i < head + newMiddle; ++i) {
        entry.Read(hBar, i);
        retitleOnly = retitleOnly && entry.SameEntry(bar->EntryAt(i));
        middle.push_back(entry.ToEntry());
    }
    if (retitleOnly) {
        for (int i = head; i < head + newMiddle; ++i) {
            auto& caption = middle[static_cast<size_t>(i - head)].caption;
            if (caption != bar->EntryAt(i).caption) {
                bar->Retitle(i, std::move(caption));
            }
        }
    } else if (oldMiddle > 0 || newMiddle > 0) {
        bar->Splice(head, oldMiddle, std::move(middle));
    }
    bar->setVisible(static_cast<bool>(hBar));
    // The window grows or shrinks by the bar now, not on the next layout pass, so the client
    // area keeps its size at every moment.
    if (QLayout* layout = window_->layout()) {
        layout->activate();
    }
}

}  // namespace Forms::QtRendering
