// The screen's menu bar of a form window: every entry of the window's menu bar shown, left to
// right, broken onto as many rows as the window's width needs, as the desktop's own menu bars
// do. Drawn with the style's menu-bar primitives, so it looks like the desktop's other bars.
//
// - An entry is a little plain data (its popup or command, its caption, its measured width);
//   the popup it opens is made when it opens and let go when it closes.
// - A change touches only the entries that changed: the rows from the first changed entry on are
//   laid out again (integer sums of the widths measured once) and only they are repainted.
// - The bar never makes the window taller than the screen's available area: the entries that do
//   not fit on the rows it may have go into a popup of their own, opened from an overflow entry
//   at the end of the last row.
// - The keyboard as on the desktop: Alt (a tap) or F10 to the bar, the arrows through the
//   entries in order across rows, Down, Enter or Space to open, Esc back out, Alt with a
//   caption's marked letter to open that entry.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/menu_bar_layout.h"
#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

class PopupCascade;
class PopupWindow;

class MenuBarWidget final : public QWidget {
    Q_OBJECT

  public:
    // One entry as the service holds it: the popup that hangs from it (else its command).
    struct Entry {
        HMENU popup;
        int id;
        std::string caption;
    };

    MenuBarWidget(HWND hWnd, QWidget* window);
    ~MenuBarWidget() override;
    MenuBarWidget(const MenuBarWidget&) = delete;
    MenuBarWidget& operator=(const MenuBarWidget&) = delete;

    // ---- What the bar's sync uses ----
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    const Entry& EntryAt(int index) const { return entries_[static_cast<size_t>(index)]; }
    // Replaces `removed` entries from `first` on by `inserted`; the rows from there on are laid
    // out again and repainted. An open popup whose entry goes is closed.
    void Splice(int first, int removed, std::vector<Entry> inserted);
    // The entry shows another caption (same popup or command).
    void Retitle(int index, std::string caption);
    // F10: opens the first entry's popup with its first item highlighted.
    void OpenFirst();
    // How many entries were inserted, removed or retitled so far (for tests).
    int Changes() const { return changes_; }

    // ---- What the screen shows ----
    QString EntryText(int index) const;
    // The entry's place on the bar; empty for an entry in the overflow popup.
    QRect EntryRect(int index) const;
    // Entries [0, ShownCount()) are on the bar's rows, the rest in the overflow popup.
    int ShownCount() const { return layout_.shown; }
    int RowCount() const { return static_cast<int>(layout_.rowFirst.size()); }
    // The places on the bar's rows: the entries shown, and the overflow entry after them.
    int SlotCount() const { return layout_.shown + (layout_.overflow ? 1 : 0); }
    QRect OverflowRect() const;
    // The highlighted (or open) entry; -1 for none, ShownCount() for the overflow entry.
    int ActiveEntry() const { return active_; }
    // The window of the bar's open popup (the outermost of the chain); nullptr when none is
    // open (or when the chain is so deep that its outermost level is no window).
    PopupWindow* OpenPopup() const;
    // The chain of open popups (see PopupCascade).
    PopupCascade* Popups() const { return cascade_.get(); }
    // The slot whose popup is open (ShownCount() for the overflow entry); -1 for none.
    int PopupSlot() const { return popupSlot_; }
    // Opens the entry's popup below it, as a click does, and returns its window; for a plain
    // command nothing opens (nullptr). An entry in the overflow opens in the overflow popup.
    PopupWindow* Open(int index);
    // Opens the overflow popup; nullptr when the bar has none.
    PopupWindow* OpenOverflow();
    // Sends the plain command of the entry, as a click on it does.
    void Trigger(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Remeasure();
    int Measure(const std::string& caption) const;
    int MaxRows() const;
    void Relayout();
    int SlotAt(QPoint point) const;  // -1 for none, ShownCount() for the overflow entry
    int RowOf(int index) const;
    QRect SlotRect(int index) const;  // an entry's or (index == shown) the overflow entry's
    void RepaintFrom(int index);
    void SetActive(int index);
    // Opens the popup of the slot (an entry on the bar or the overflow entry); `highlightFirst`
    // as from the keyboard. Returns the popup, nullptr for a plain command.
    PopupWindow* OpenSlot(int slot, bool highlightFirst);
    // Opens the entry's popup, or the overflow popup at its row for an entry in the overflow.
    void OpenEntry(int index, bool highlightFirst);
    void ClosePopup();
    void PopupClosed();
    void Step(int delta);  // the keyboard to the next (or previous) slot
    void EnterKeyboardMode(int slot);
    void LeaveKeyboardMode();
    int MnemonicEntry(const QKeyEvent* event) const;
    void ChooseByMnemonic(int entry);
    // The mouse over the bar while a popup is open; true when the bar took it.
    bool BarMouseWhileOpen(QEvent::Type type, QPoint global);

    HWND hWnd_;
    std::vector<Entry> entries_;
    std::vector<int> widths_;  // each entry's, measured when it comes onto the bar
    BarMetrics metrics_;
    BarLayout layout_;
    int layoutWidth_ = -1;
    int active_ = -1;
    int pressed_ = -1;  // a plain command pressed with the mouse, clicked on release here
    bool keyboardMode_ = false;
    bool altPressed_ = false;
    bool escaping_ = false;  // Esc is closing the bar's popup: the keyboard comes back to the bar
    int changes_ = 0;
    std::unique_ptr<PopupCascade> cascade_;
    int popupSlot_ = -1;
    bool closingPopup_ = false;  // the bar itself is closing its popup
    QPointer<QWidget> focusBefore_;
};

}  // namespace Forms::QtRendering
