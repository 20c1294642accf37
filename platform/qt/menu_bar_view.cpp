#include "platform/qt/menu_bar_view.h"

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
