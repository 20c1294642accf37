// What a screen reader is told about the screen's menu bar: a menu bar whose children are the
// entries on its rows and, when some have no room there, the overflow entry ("»") whose popup
// holds them; each a menu item named by its caption without the mnemonic's '&', saying whether
// it opens a popup, and with that popup as its child while it is open. The entries are no
// widgets, so each gets an interface of its own, made when a reader first asks for it.
#include "platform/qt/menu_bar_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "platform/qt/input_guard.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/menu_captions.h"
#include "platform/qt/popup_cascade.h"

namespace Forms::QtRendering {

namespace {

class EntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    EntryAccessible(MenuBarWidget* bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->SlotCount(); }
    bool IsOverflow() const { return bar_ && index_ == bar_->ShownCount(); }
    // The popup it opens, while that is open.
    PopupWindow* Popup() const {
        return isValid() && bar_->PopupSlot() == index_ ? bar_->OpenPopup() : nullptr;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        PopupWindow* popup = index == 0 ? Popup() : nullptr;
        return popup ? QAccessible::queryAccessibleInterface(popup) : nullptr;
    }
    int childCount() const override { return Popup() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == this->child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) {
            return {};
        }
        return IsOverflow() ? QString(QChar(0x00BB)) : WithoutMnemonics(bar_->EntryText(index_));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect place = IsOverflow() ? bar_->OverflowRect() : bar_->EntryRect(index_);
        return QRect(bar_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = bar_->ActiveEntry() == index_;
        state.hasPopup = IsOverflow() || static_cast<bool>(bar_->EntryAt(index_).popup);
        state.expanded = Popup() != nullptr;
        // Qt's AT-SPI bridge (6.4) does not pass has-popup on; expandable it does.
        state.expandable = state.hasPopup;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // A window that a modal window disables takes no input, a reader's included.
        if (!isValid() || name != pressAction() || DisabledByModal(bar_)) {
            return;
        }
        if (IsOverflow()) {
            bar_->OpenOverflow();
        } else if (bar_->EntryAt(index_).popup) {
            bar_->Open(index_);
        } else {
            bar_->Trigger(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Becomes null when the widget is deleted, which isValid() relies on.
    QPointer<MenuBarWidget> bar_;
    int index_;
};

class BarAccessible final : public QAccessibleWidget {
  public:
    explicit BarAccessible(MenuBarWidget* bar) : QAccessibleWidget(bar, QAccessible::MenuBar) {}
    // Qt's cache owns the registered interfaces, but no QObject stands behind an entry whose
    // destruction would remove it, so they are deleted here by id.
    ~BarAccessible() override {
        for (QAccessible::Id id : entries_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    BarAccessible(const BarAccessible&) = delete;
    BarAccessible& operator=(const BarAccessible&) = delete;

    int childCount() const override { return Bar()->SlotCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        while (static_cast<int>(entries_.size()) <= index) {
            entries_.push_back(QAccessible::registerAccessibleInterface(
                new EntryAccessible(Bar(), static_cast<int>(entries_.size()))));
        }
        return QAccessible::accessibleInterface(entries_[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (QAccessible::accessibleInterface(entries_[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = Bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < Bar()->ShownCount(); ++i) {
            if (Bar()->EntryRect(i).contains(at)) {
                return child(i);
            }
        }
        return Bar()->OverflowRect().contains(at) ? child(Bar()->ShownCount()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int active = Bar()->ActiveEntry();
        return active >= 0 && active < Bar()->SlotCount() ? child(active) : nullptr;
    }

  private:
    // The cast holds because the constructor accepts nothing but a MenuBarWidget.
    MenuBarWidget* Bar() const { return static_cast<MenuBarWidget*>(widget()); }

    // One interface per position, made on first use; an entry's interface reads the entry at its
    // position when asked.
    mutable std::vector<QAccessible::Id> entries_;
};

}  // namespace

QAccessibleInterface* MenuBarAccessible(const QString& key, QObject* object) {
    // Qt may also ask with the name of a base class; null leaves such requests to other factories.
    if (key == QLatin1String(MenuBarWidget::staticMetaObject.className())) {
        if (auto* bar = qobject_cast<MenuBarWidget*>(object)) {
            return new BarAccessible(bar);
        }
    }
    return nullptr;
}

}  // namespace Forms::QtRendering
