#include "platform/qt/menu_bar_sync.h"

#include <QLayout>
#include <QShortcut>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/menu_captions.h"

namespace Forms::QtRendering {

namespace {

// One observer for all bars: the service calls it, it finds the sync of the window.
class SyncRegistry final : public WindowServiceObserver {
  public:
    void Add(MenuBarSync* sync) {
        if (syncs_.empty()) {
            AddWindowServiceObserver(this);
        }
        syncs_[sync->Window().value] = sync;
    }
    void Remove(MenuBarSync* sync) {
        auto it = syncs_.find(sync->Window().value);
        if (it != syncs_.end() && it->second == sync) {
            syncs_.erase(it);
        }
        if (syncs_.empty()) {
            RemoveWindowServiceObserver(this);
        }
    }

  private:
    MenuBarSync* Find(HWND hWnd) const {
        auto it = syncs_.find(hWnd.value);
        return it == syncs_.end() ? nullptr : it->second;
    }
    void MenuBarSet(HWND hWnd) override {
        if (MenuBarSync* sync = Find(hWnd)) {
            sync->Refresh();
        }
    }
    void MenuBarDrawn(HWND hWnd) override {
        if (MenuBarSync* sync = Find(hWnd)) {
            sync->Refresh();
        }
    }
    void WindowDestroyed(HWND hWnd) override {
        if (MenuBarSync* sync = Find(hWnd)) {
            sync->Detach();
        }
    }

    std::unordered_map<uint32_t, MenuBarSync*> syncs_;
};

SyncRegistry& Registry() {
    // Never destroyed: the service may outlive any static of ours at exit.
    static auto* registry = new SyncRegistry;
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

}  // namespace

MenuBarSync::MenuBarSync(HWND hWnd, QWidget* window) : hWnd_(hWnd), window_(window) {
    Registry().Add(this);
}

MenuBarSync::~MenuBarSync() {
    Registry().Remove(this);
}

MenuBarWidget* MenuBarSync::Bar() const {
    return bar_.data();
}

void MenuBarSync::Detach() {
    detached_ = true;
}

// Made on first use: a window without a menu bar never pays for one.
MenuBarWidget* MenuBarSync::MakeBar() {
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

void MenuBarSync::Refresh() {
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
