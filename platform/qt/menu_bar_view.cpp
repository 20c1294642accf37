#include "platform/qt/menu_bar_view.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>
#include <string>
#include <unordered_map>

#include "platform/qt/event_boundary.h"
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
    static ViewRegistry* registry = new ViewRegistry;
    return *registry;
}

void ConnectCommand(QAction* action, HWND hWnd, int id) {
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
        menuOrBar->removeAction(action);
        if (QMenu* sub = QMenu::menuInAction(action)) {
            // A sub-menu's action belongs to the sub-menu and goes with it.
            sub->deleteLater();
        } else if (action->parent() == menuOrBar) {
            action->deleteLater();
        }
    }
}

// ---- ServiceMenu ----------------------------------------------------------------------------

ServiceMenu::ServiceMenu(HWND hWnd, HMENU hMenu, const QString& title, QWidget* parent)
    : QMenu(title, parent), hWnd_(hWnd), hMenu_(hMenu) {
    // Qt names a popup by its window title, which a popup of the menu bar does not have.
    setAccessibleName(WithoutMnemonics(title));
    connect(this, &QMenu::aboutToShow, this, [this] { RunEvent([this] { Populate(); }); });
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

MenuBarView::MenuBarView(HWND hWnd, QMenuBar* bar) : hWnd_(hWnd), bar_(bar) {
    Registry().Add(this);
    // F10 opens the bar's first menu with its first item highlighted, as on GNOME (on Windows
    // it highlights the menu, and Down opens it). Alt alone and Alt with a caption's marked
    // letter are QMenuBar's own.
    if (QWidget* window = bar->window(); window && window != bar) {
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
        QObject::connect(f10, &QShortcut::activated, bar, [bar] {
            if (bar->isVisible()) {
                OpenFirstMenu(bar);
            }
        });
    }
}

MenuBarView::~MenuBarView() {
    Registry().Remove(this);
}

void MenuBarView::Detach() {
    bar_.clear();
}

void MenuBarView::Refresh() {
    if (!bar_) {
        return;
    }
    DropEntries(bar_);
    const HMENU hBar = GetMenu(hWnd_);
    if (hBar) {
        const int count = GetMenuItemCount(hBar);
        for (int position = 0; position < count; ++position) {
            const QString caption = EntryCaption(hBar, position);
            if (const HMENU popup = GetSubMenu(hBar, position)) {
                bar_->addMenu(new ServiceMenu(hWnd_, popup, caption, bar_));
            } else {
                // A plain item on the bar itself is a command of its own.
                ConnectCommand(bar_->addAction(caption), hWnd_, GetMenuItemID(hBar, position));
            }
        }
        bar_->setMinimumHeight(count > 0 ? 0 : OneLineBarHeight());
    }
    bar_->setVisible(static_cast<bool>(hBar));
    // The window grows or shrinks by the bar now, not on the next layout pass, so the client
    // area keeps its size at every moment.
    if (QWidget* window = bar_->parentWidget(); window && window->layout()) {
        window->layout()->activate();
    }
}

}  // namespace Forms::QtRendering
