// What a screen reader is told about the program's own popups: a popup menu named by the entry
// it opens from, whose children are its entries (every one, those scrolled out of view too,
// which are offscreen), each a menu item named by its caption without the mnemonic's '&'. An
// entry that opens a nested popup says so (has-popup), and while that popup is open it is the
// entry's child. The entries are no widgets: each gets an interface of its own, made when a
// reader first asks for it, that reads the row at its position when asked.
#include "platform/qt/popup_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <unordered_map>

#include "platform/qt/input_guard.h"
#include "platform/qt/menu_captions.h"
#include "platform/qt/popup_cascade.h"

namespace Forms::QtRendering {

namespace {

class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    RowAccessible(PopupWindow* window, int row) : window_(window), row_(row) {}
    PopupWindow* Window() const { return window_; }
    int Row() const { return row_; }

    bool isValid() const override { return window_ && row_ < window_->RowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    // The nested popup it opens, while that is open (and a window).
    PopupWindow* Nested() const {
        if (!isValid()) {
            return nullptr;
        }
        PopupCascade* cascade = window_->Cascade();
        const int level = window_->Level();
        if (level + 1 >= cascade->Depth() || cascade->LevelAt(level + 1).from != row_) {
            return nullptr;
        }
        return cascade->WindowOf(level + 1);
    }
    QAccessibleInterface* child(int index) const override {
        PopupWindow* nested = index == 0 ? Nested() : nullptr;
        return nested ? QAccessible::queryAccessibleInterface(nested) : nullptr;
    }
    int childCount() const override { return Nested() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == this->child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        if (t == QAccessible::Name) {
            return WithoutMnemonics(CaptionText(window_->RowCaption(row_)));
        }
        if (t == QAccessible::Accelerator) {
            return CaptionShortcut(window_->RowCaption(row_));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect place = window_->RowRect(row_);
        return place.isEmpty() ? QRect()
                               : QRect(window_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        const bool highlighted = window_->Current() == row_;
        state.selected = highlighted;
        state.focused = highlighted && window_->Cascade()->Innermost() == window_;
        state.hasPopup = static_cast<bool>(window_->RowPopup(row_));
        state.expanded = Nested() != nullptr;
        // Qt's AT-SPI bridge (6.4) does not pass has-popup on; expandable it does.
        state.expandable = state.hasPopup;
        state.offscreen = window_->RowRect(row_).isEmpty();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // A window that a modal window disables takes no input, a reader's included.
        if (!isValid() || name != pressAction() || DisabledByModal(window_->parentWidget())) {
            return;
        }
        window_->Cascade()->Choose(window_->Level(), row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<PopupWindow> window_;
    int row_;
};

class PopupAccessible final : public QAccessibleWidget {
  public:
    explicit PopupAccessible(PopupWindow* window)
        : QAccessibleWidget(window, QAccessible::PopupMenu) {}
    ~PopupAccessible() override {
        for (const auto& [row, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    PopupAccessible(const PopupAccessible&) = delete;
    PopupAccessible& operator=(const PopupAccessible&) = delete;

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return WithoutMnemonics(CaptionText(Window()->Title()));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = Window()->isVisible() && Window()->Cascade()->Innermost() == Window();
        return state;
    }

    // The entry it opens from: the bar's entry (the owner tells which) or the row of the level
    // above, when that level is a window.
    QAccessibleInterface* parent() const override {
        PopupCascade* cascade = Window()->Cascade();
        const int level = Window()->Level();
        if (level > 0) {
            if (PopupWindow* above = cascade->WindowOf(level - 1)) {
                QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(above);
                return popup ? popup->child(cascade->LevelAt(level).from) : nullptr;
            }
        } else if (level == 0 && cascade->openedFrom) {
            if (QAccessibleInterface* entry = cascade->openedFrom()) {
                return entry;
            }
        }
        return QAccessibleWidget::parent();
    }

    int childCount() const override { return Window()->RowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto it = rows_.find(index);
        if (it == rows_.end()) {
            it = rows_
                     .emplace(index, QAccessible::registerAccessibleInterface(
                                         new RowAccessible(Window(), index)))
                     .first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->Window() == Window() && row->Row() < childCount() ? row->Row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int row = Window()->RowAt(Window()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int current = Window()->Current();
        return current >= 0 ? child(current) : nullptr;
    }

  private:
    PopupWindow* Window() const { return static_cast<PopupWindow*>(widget()); }

    // One interface per row asked for, made on first use.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

}  // namespace

QAccessibleInterface* PopupWindowAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(PopupWindow::staticMetaObject.className())) {
        if (auto* window = qobject_cast<PopupWindow*>(object)) {
            return new PopupAccessible(window);
        }
    }
    return nullptr;
}

}  // namespace Forms::QtRendering
