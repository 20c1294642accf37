#include "platform/qt/menu_bar_view.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/event_boundary.h"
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

void ConnectCommand(QAction* action, HWND hWnd, int id) {
    action->setData(id);  // what the bar recognises the entry by on the next refresh
    QObject::connect(action, &QAction::triggered, action, [hWnd, id] {
        PostMessageQueued(hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    });
}

// The height of a menu bar with one entry, for a bar that has none: an empty menu bar keeps
// its strip.
int OneLineBarHeight() {
    QMenuBar probe;
    probe.setNativeMenuBar(false);
    probe.addAction(QStringLiteral("X"));
    return probe.sizeHint().height();
}

// The caption as a reader speaks it: '&' marks the next letter as the mnemonic and is not read,
// "&&" is one '&'.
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

QAction* FirstChoosable(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            return action;
        }
    }
    return nullptr;
}

// Opens the first menu of the bar (its popup fills itself as it opens) and highlights its first
// item; a plain command on the bar is only highlighted.
void OpenFirstMenu(QMenuBar* bar) {
    QAction* first = FirstChoosable(bar->actions());
    if (!first) {
        return;
    }
    bar->setActiveAction(first);
    if (QMenu* popup = first->menu(); popup && popup->isVisible()) {
        if (QAction* item = FirstChoosable(popup->actions())) {
            popup->setActiveAction(item);
        }
    }
}

// One entry of the window's menu bar as the screen shows it: the popup that hangs from it, or
// for a plain item its command identifier, and its caption.
struct BarEntry {
    HMENU popup;
    int id;
    QString caption;
};

std::vector<BarEntry> ReadBar(HMENU hBar) {
    std::vector<BarEntry> entries;
    const int count = GetMenuItemCount(hBar);
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int position = 0; position < count; ++position) {
        const HMENU popup = GetSubMenu(hBar, position);
        entries.push_back(
            {popup, popup ? -1 : GetMenuItemID(hBar, position), EntryCaption(hBar, position)});
    }
    return entries;
}

// The action stands for the same popup, or the same command, as the entry.
bool SameEntry(const QAction* action, const BarEntry& entry) {
    if (const auto* menu = qobject_cast<const ServiceMenu*>(action->menu())) {
        return entry.popup && menu->Handle() == entry.popup;
    }
    return !action->menu() && !entry.popup && action->data() == QVariant(entry.id);
}

bool Shows(const QAction* action, const BarEntry& entry) {
    return SameEntry(action, entry) && action->text() == entry.caption;
}

// Takes one entry off a menu or menu bar; its widgets are deleted later (see DropEntries).
void DropEntry(QWidget* menuOrBar, QAction* action) {
    menuOrBar->removeAction(action);
    if (QMenu* sub = QMenu::menuInAction(action)) {
        // A sub-menu's action belongs to the sub-menu and goes with it.
        sub->deleteLater();
    } else if (action->parent() == menuOrBar) {
        action->deleteLater();
    }
}

// Puts the entry on the bar before `before` (at the end for nullptr).
void InsertEntry(QMenuBar* bar, QAction* before, const BarEntry& entry, HWND hWnd) {
    if (entry.popup) {
        bar->insertMenu(before, new ServiceMenu(hWnd, entry.popup, entry.caption, bar));
    } else {
        // A plain item on the bar itself is a command of its own.
        auto* action = new QAction(entry.caption, bar);
        ConnectCommand(action, hWnd, entry.id);
        bar->insertAction(before, action);
    }
}

void Retitle(QAction* action, const QString& caption) {
    if (auto* menu = qobject_cast<ServiceMenu*>(action->menu())) {
        menu->SetCaption(caption);
    } else {
        action->setText(caption);
    }
}

}  // namespace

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

void DropEntries(QWidget* menuOrBar) {
    const QList<QAction*> actions = menuOrBar->actions();
    for (QAction* action : actions) {
        DropEntry(menuOrBar, action);
    }
}

// ---- ServiceMenu ----------------------------------------------------------------------------

ServiceMenu::ServiceMenu(HWND hWnd, HMENU hMenu, const QString& title, QWidget* parent)
    : QMenu(title, parent), hWnd_(hWnd), hMenu_(hMenu) {
    // Qt names a popup by its window title, which a popup of the menu bar does not have.
    setAccessibleName(WithoutMnemonics(title));
    connect(this, &QMenu::aboutToShow, this, [this] { RunEvent([this] { Populate(); }); });
}

void ServiceMenu::SetCaption(const QString& caption) {
    setTitle(caption);
    setAccessibleName(WithoutMnemonics(caption));
}

void ServiceMenu::Populate() {
    DropEntries(this);
    const int count = GetMenuItemCount(hMenu_);
    for (int position = 0; position < count; ++position) {
        const QString caption = EntryCaption(hMenu_, position);
        if (const HMENU popup = GetSubMenu(hMenu_, position)) {
            addMenu(new ServiceMenu(hWnd_, popup, caption, this));
        } else {
            ConnectCommand(addAction(caption), hWnd_, GetMenuItemID(hMenu_, position));
        }
    }
}

// ---- MenuBarView ----------------------------------------------------------------------------

MenuBarView::MenuBarView(HWND hWnd, QWidget* window) : hWnd_(hWnd), window_(window) {
    Registry().Add(this);
}

MenuBarView::~MenuBarView() {
    Registry().Remove(this);
}

QMenuBar* MenuBarView::Bar() const {
    return bar_.data();
}

void MenuBarView::Detach() {
    detached_ = true;
}

// Made on first use: QMenuBar's constructor loads the style's icon for its overflow button, and
// with it Qt's image plugins, which a window without a menu bar does not need at start-up.
QMenuBar* MenuBarView::MakeBar() {
    auto* bar = new QMenuBar(window_);
    bar->setNativeMenuBar(false);  // the bar is part of the window on every desktop
    bar->hide();
    // First among the window's children, as it is first on screen: screen readers list the
    // children in this order.
    bar->lower();
    if (QLayout* layout = window_->layout()) {
        layout->setMenuBar(bar);
    }
    // F10 opens the bar's first menu with its first item highlighted, as on GNOME (on Windows
    // it highlights the menu, and Down opens it). Alt alone and Alt with a caption's marked
    // letter are QMenuBar's own.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window_);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (bar->isVisible()) {
            OpenFirstMenu(bar);
        }
    });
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
    QMenuBar* bar = bar_ ? bar_.data() : MakeBar();
    const std::vector<BarEntry> entries = hBar ? ReadBar(hBar) : std::vector<BarEntry>{};
    const QList<QAction*> shown = bar->actions();

    // The entries that still show what they did at both ends stay as they are; what lies between
    // is made over. Appending, inserting, removing or retitling one entry touches one action.
    const auto wanted = static_cast<qsizetype>(entries.size());
    qsizetype head = 0;
    while (head < shown.size() && head < wanted && Shows(shown[head], entries[head])) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < shown.size() - head && tail < wanted - head &&
           Shows(shown[shown.size() - 1 - tail], entries[wanted - 1 - tail])) {
        ++tail;
    }
    const qsizetype oldMiddle = shown.size() - head - tail;
    const qsizetype newMiddle = wanted - head - tail;
    const bool retitleOnly = oldMiddle == newMiddle &&
                             std::all_of(entries.begin() + head, entries.begin() + head + newMiddle,
                                         [&, i = head](const BarEntry& entry) mutable {
                                             return SameEntry(shown[i++], entry);
                                         });
    const qsizetype changes = retitleOnly ? newMiddle : oldMiddle + newMiddle;

    // A shown QMenuBar lays out all its entries again on every one added, removed or retitled
    // (QMenuBar::actionEvent): changing many one by one grows with the square of the bar. With
    // more than one to change it is hidden meanwhile and shown again before this event ends, so
    // nothing is painted in between; not while it is in use (an entry highlighted or open, or
    // the keyboard on it), as hiding it would end that.
    const bool suspend =
        changes > 1 && bar->isVisible() && !bar->activeAction() && !bar->hasFocus();
    if (suspend) {
        bar->hide();
    }
    if (retitleOnly) {
        for (qsizetype i = head; i < head + newMiddle; ++i) {
            if (shown[i]->text() != entries[static_cast<size_t>(i)].caption) {
                Retitle(shown[i], entries[static_cast<size_t>(i)].caption);
            }
        }
    } else {
        for (qsizetype i = head; i < head + oldMiddle; ++i) {
            DropEntry(bar, shown[i]);
        }
        QAction* before = tail > 0 ? shown[shown.size() - tail] : nullptr;
        for (qsizetype i = head; i < head + newMiddle; ++i) {
            InsertEntry(bar, before, entries[static_cast<size_t>(i)], hWnd_);
        }
    }
    if (hBar) {
        bar->setMinimumHeight(wanted > 0 ? 0 : OneLineBarHeight());
    }
    bar->setVisible(static_cast<bool>(hBar));
    // The window grows or shrinks by the bar now, not on the next layout pass, so the client
    // area keeps its size at every moment.
    if (QLayout* layout = window_->layout()) {
        layout->activate();
    }
}

}  // namespace Forms::QtRendering
