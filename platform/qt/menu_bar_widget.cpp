/*
 * Draws and runs a menu bar whose entries are plain data: their measured widths go through
 * LayOutBar, and painting, hit testing and stepping all read the resulting layout. Positions on
 * screen are slots: slots below layout_.shown are entries, and slot layout_.shown is the overflow
 * entry when there is one. Mouse, keyboard and the application-wide event filter all end in
 * OpenSlot, which shows a popup through the cascade, or in Trigger, which queues a command. The
 * cascade reports back through callbacks set in the constructor. The highlight, the open popup and
 * the pressed entry are kept as separate slot numbers, with -1 for none.
 */
#include "platform/qt/menu_bar_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <climits>

#include "platform/qt/menu_bar_accessible.h"
#include "platform/qt/menu_captions.h"
#include "platform/qt/popup_cascade.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// The overflow entry's caption: the entries the rows have no room for are behind it.
const QString& OverflowCaption() {
    static const QString caption(QChar(0x00BB));
    return caption;
}

// The letter a caption marks with '&' ("&&" is a plain '&'); a null QChar for none.
QChar Mnemonic(const QString& caption) {
    // For "Save && &Exit" the first pair is skipped whole, so its second '&' is not taken for a
    // mark, and the result is 'E'. An '&' at the very end marks nothing, as the loop stops one
    // character short.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&') {
                return caption[i + 1].toUpper();
            }
            ++i;
        }
    }
    return {};
}

}  // namespace

// ---- MenuBarWidget --------------------------------------------------------------------------

MenuBarWidget::MenuBarWidget(HWND hWnd, QWidget* window) : QWidget(window), hWnd_(hWnd) {
    // The static's initializer runs once per process, so the factory is installed with the first
    // bar and not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(&MenuBarAccessible);
        return true;
    }();
    (void)accessible;
    setAttribute(Qt::WA_CustomWhatsThis);
    // Without tracking, Qt sends moves only while a button is held, and the hover highlight needs
    // them all the time.
    setMouseTracking(true);
    // Clicks and Tab leave the focus where it is; the bar takes it only by the explicit setFocus
    // in EnterKeyboardMode.
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Makes the window's layout ask heightForWidth, so that a narrower window gives the bar more
    // rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cascade does not exist yet, so nothing Remeasure calls may use cascade_.
    Remeasure();
    cascade_ = std::make_unique<PopupCascade>(hWnd, this);
    cascade_->stepBar = [this](int delta) { Step(delta); };
    cascade_->escaped = [this] { escaping_ = true; };
    cascade_->closed = [this] { PopupClosed(); };
    cascade_->barMouse = [this](QEvent::Type type, QPoint global) {
        return BarMouseWhileOpen(type, global);
    };
    // The slot number doubles as the index of the accessible child, as it does in SetActive's
    // focus event.
    cascade_->openedFrom = [this]() -> QAccessibleInterface* {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
        return bar && popupSlot_ >= 0 ? bar->child(popupSlot_) : nullptr;
    };
    // Alt and Alt with a marked letter reach other widgets first.
    qApp->installEventFilter(this);
}

MenuBarWidget::~MenuBarWidget() {
    // The popups go first, telling the bar nothing more.
    cascade_->closed = nullptr;
    // With the callback cleared, closing cannot run PopupClosed on a bar that is being destroyed.
    // The cascade is then released while the bar's other members still exist.
    cascade_->Close();
    cascade_.reset();
    // qApp is null once the application object is gone, which a late-destroyed bar can meet.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

int MenuBarWidget::Measure(const std::string& caption) const {
    const QString text = QString::fromStdString(caption);
    const QFontMetrics metrics = fontMetrics();
    // TextShowMnemonic leaves the marking '&' out of the width. paintEvent measures with the same
    // flags, so the two agree when it works out how much of a text to cut.
    const QSize textSize(metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text).width(),
                         metrics.height());
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.text = text;
    return style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, textSize, this).width();
}

// Everything derived from font and style is computed afresh here. The rows share one height, taken
// from the overflow entry's size, so no entry's caption can change it.
void MenuBarWidget::Remeasure() {
    metrics_.panel = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    metrics_.hMargin = style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this);
    metrics_.vMargin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    metrics_.spacing = style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, this);
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = OverflowCaption();
    const QSize overflow(metrics.horizontalAdvance(OverflowCaption()), metrics.height());
    const QSize size = style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, overflow, this);
    metrics_.rowHeight = size.height();
    metrics_.overflowWidth = size.width();
    widths_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        widths_[i] = Measure(entries_[i].caption);
    }
    // No real width equals -1, so a height asked for before Relayout is done is computed from the
    // new metrics and not taken from the old layout.
    layoutWidth_ = -1;
    Relayout();
}

int MenuBarWidget::MaxRows() const {
    const QWidget* form = window();
    const QScreen* screen = form->screen();
    // A row height of zero would be a division by zero below; without a screen there is nothing to
    // limit the rows.
    if (!screen || metrics_.rowHeight <= 0) {
        return INT_MAX;
    }
    // What the window holds besides the bar, and the frame the window manager adds (known once
    // the window has been shown).
    const int rest = form->layout() ? form->layout()->minimumSize().height() : 0;
    const int frame = std::max(0, form->frameGeometry().height() - form->geometry().height());
    // With 1040 pixels available, a frame of 30, content of 200, panel and margin of 1 each and
    // rows of 24, the room is 1040 - 30 - 200 - 4 = 806, which makes 33 rows. Room that is too
    // small or negative still gives one row.
    const int room = screen->availableGeometry().height() - frame - rest -
                     2 * (metrics_.panel + metrics_.vMargin);
    return std::max(1, room / metrics_.rowHeight);
}

void MenuBarWidget::Relayout() {
    const int oldHeight = layout_.height;
    layout_ = LayOutBar(widths_, width(), MaxRows(), metrics_);
    layoutWidth_ = width();
    // Only a changed height concerns the window's layout; an entry that changes within the same
    // rows does not disturb it.
    if (layout_.height != oldHeight) {
        updateGeometry();
    }
}

int MenuBarWidget::heightForWidth(int width) const {
    // The layout asks for trial widths as well. The current width is answered from layout_, and
    // any other is laid out on the side without touching what is on screen.
    if (width == layoutWidth_) {
        return layout_.height;
    }
    return LayOutBar(widths_, width, MaxRows(), metrics_).height;
}

QSize MenuBarWidget::sizeHint() const {
    return {width(), heightForWidth(width())};
}

QSize MenuBarWidget::minimumSizeHint() const {
    // A minimum width of zero lets the window become narrower than its entries, which then wrap or
    // go to the overflow popup.
    return {0, metrics_.rowHeight + 2 * (metrics_.panel + metrics_.vMargin)};
}

void MenuBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rows depend on the width alone here, so a resize in height only keeps them. A new width
    // can break every row elsewhere, hence the full repaint.
    if (width() != layoutWidth_) {
        Relayout();
        update();
    }
}

void MenuBarWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Remeasure();
        update();
    }
}

// ---- Entries --------------------------------------------------------------------------------

void MenuBarWidget::Splice(int first, int removed, std::vector<Entry> inserted) {
    const auto added = static_cast<int>(inserted.size());
    const int oldShown = layout_.shown;
    const bool hadOverflow = layout_.overflow;
    // What is open or highlighted moves with its entry, or goes with it.
    const auto follow = [&](int& index) {
        if (index < first) {
            return;
        }
        // Runs before entries_ changes, so EntryCount() is still the old count. With first 2, one
        // entry removed and three added, index 4 becomes 6, while index 2, the removed one,
        // becomes -1.
        if (index >= first + removed && index < EntryCount()) {
            index += added - removed;
        } else {
            index = -1;
        }
    };
    // A popup at or after the change would sit under the wrong entry, and an overflow popup there
    // would list from a position that has moved. A popup further left stays open.
    if (cascade_->IsOpen() && popupSlot_ >= first) {
        ClosePopup();
    }
    // oldShown is also the index of the first entry hidden in the overflow popup, so this has to
    // come before follow, which would take the overflow slot for that entry.
    if (hadOverflow && active_ == oldShown) {
        active_ = -1;  // the overflow entry: where it goes is laid out anew
    }
    follow(active_);
    follow(pressed_);

    std::vector<int> widths;
    widths.reserve(inserted.size());
    // Measured while inserted still holds the captions; the insert into entries_ moves them out.
    for (const Entry& entry : inserted) {
        widths.push_back(Measure(entry.caption));
    }
    const auto at = static_cast<std::ptrdiff_t>(first);
    entries_.erase(entries_.begin() + at, entries_.begin() + at + removed);
    entries_.insert(entries_.begin() + at, std::make_move_iterator(inserted.begin()),
                    std::make_move_iterator(inserted.end()));
    // widths_ gets the same erase and insert as entries_, since widths_[i] has to belong to
    // entries_[i].
    widths_.erase(widths_.begin() + at, widths_.begin() + at + removed);
    widths_.insert(widths_.begin() + at, widths.begin(), widths.end());
    changes_ += removed + added;
    Relayout();
    // The new layout may have pushed the highlighted entry off the rows, where it has no slot of
    // its own any more.
    if (active_ >= layout_.shown) {
        active_ = -1;
    }
    // Entries that were and stay in the overflow popup are not on screen.
    if (first < std::max(oldShown, layout_.shown) || hadOverflow != layout_.overflow) {
        RepaintFrom(std::min(first, layout_.shown));
    }
}

void MenuBarWidget::Retitle(int index, std::string caption) {
    auto& entry = entries_[static_cast<size_t>(index)];
    entry.caption = std::move(caption);
    const int width = Measure(entry.caption);
    ++changes_;
    // A popup open under this entry stays open and only takes the new title; Splice would close
    // it.
    if (cascade_->IsOpen() && popupSlot_ == index) {
        cascade_->Retitle(EntryText(index));
    }
    if (width != widths_[static_cast<size_t>(index)]) {
        widths_[static_cast<size_t>(index)] = width;
        Relayout();
    }
    if (index < layout_.shown) {
        RepaintFrom(index);
    }
}

QString MenuBarWidget::EntryText(int index) const {
    return QString::fromStdString(entries_[static_cast<size_t>(index)].caption);
}

int MenuBarWidget::RowOf(int index) const {
    const auto& rows = layout_.rowFirst;
    // upper_bound finds the first row that starts after the index, and the one before it holds the
    // index. With rows starting at 0, 5 and 9, index 8 gives row 1 and index 9 gives row 2. The
    // overflow slot falls in the last row, and a negative index gives -1.
    return static_cast<int>(std::upper_bound(rows.begin(), rows.end(), index) - rows.begin()) - 1;
}

QRect MenuBarWidget::SlotRect(int index) const {
    // Slots that are not on screen get an empty rectangle, which contains no point and repaints
    // nothing. Callers can therefore pass -1 or a stale slot without a check of their own.
    if (index < 0 || index > layout_.shown || (index == layout_.shown && !layout_.overflow)) {
        return {};
    }
    const int top = metrics_.panel + metrics_.vMargin + RowOf(index) * metrics_.rowHeight;
    // The same row width as LayOutBar uses, so an entry is cut here exactly where the layout cut
    // it.
    const int rowWidth = std::max(1, width() - 2 * (metrics_.panel + metrics_.hMargin));
    if (index == layout_.shown) {
        const int rowStart = layout_.rowFirst.back();
        // The overflow entry has no x in the layout and follows the last shown entry: one at 40
        // with width 60 and spacing 2 puts it at 102. If the last row gave up all its entries, it
        // starts at the left margin.
        const int x = index > rowStart
                          ? layout_.x[static_cast<size_t>(index - 1)] +
                                std::min(widths_[static_cast<size_t>(index - 1)], rowWidth) +
                                metrics_.spacing
                          : metrics_.panel + metrics_.hMargin;
        return {x, top, metrics_.overflowWidth, metrics_.rowHeight};
    }
    return {layout_.x[static_cast<size_t>(index)], top,
            std::min(widths_[static_cast<size_t>(index)], rowWidth), metrics_.rowHeight};
}

QRect MenuBarWidget::EntryRect(int index) const {
    return index >= 0 && index < layout_.shown ? SlotRect(index) : QRect();
}

QRect MenuBarWidget::OverflowRect() const {
    return layout_.overflow ? SlotRect(layout_.shown) : QRect();
}

int MenuBarWidget::SlotAt(QPoint point) const {
    const int row =
        (point.y() - metrics_.panel - metrics_.vMargin) / std::max(1, metrics_.rowHeight);
    // Division rounds toward zero, so a point just above the first row would count as row 0: with
    // rows starting at 3 and 20 high, y = 1 gives -2 / 20 = 0. The first test rejects it.
    if (point.y() < metrics_.panel + metrics_.vMargin || row >= RowCount()) {
        return -1;
    }
    const int first = layout_.rowFirst[static_cast<size_t>(row)];
    const int end = row + 1 < RowCount() ? layout_.rowFirst[static_cast<size_t>(row) + 1]
                                         : layout_.shown + (layout_.overflow ? 1 : 0);
    for (int i = first; i < end; ++i) {
        if (SlotRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void MenuBarWidget::RepaintFrom(int index) {
    const int row = std::max(0, RowOf(index));
    const int top = metrics_.panel + metrics_.vMargin + row * metrics_.rowHeight;
    // A change in one entry can shift all that follow it, so the repaint covers its whole row and
    // everything below, down to the bar's edge.
    update(QRect(0, top, width(), height() - top));
}

void MenuBarWidget::SetActive(int index) {
    if (index == active_) {
        return;
    }
    const QRect before = SlotRect(active_);
    active_ = index;
    update(before);
    update(SlotRect(active_));
    // Screen readers hear of the highlight as a focus change on the child with the slot's number.
    // Clearing the highlight with -1 announces nothing.
    if (index >= 0 && index < SlotCount() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

// ---- Painting -------------------------------------------------------------------------------

void MenuBarWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QFontMetrics metrics = fontMetrics();
    // Starts as the whole dirty area and loses each entry's rectangle and the border, so the
    // filler drawn last does not paint over them.
    QRegion emptyArea(dirty);
    const int top = metrics_.panel + metrics_.vMargin;
    // Rows above the dirty area are skipped: with rows starting at 3 and 20 high, a dirty top of
    // 45 gives 42 / 20 = row 2. The clamp covers a dirty area that begins in the margin or below
    // the last row.
    const int firstRow =
        std::clamp((dirty.top() - top) / std::max(1, metrics_.rowHeight), 0, RowCount() - 1);
    const int slotCount = layout_.shown + (layout_.overflow ? 1 : 0);
    for (int row = firstRow; row < RowCount(); ++row) {
        if (top + row * metrics_.rowHeight > dirty.bottom()) {
            break;
        }
        const int end =
            row + 1 < RowCount() ? layout_.rowFirst[static_cast<size_t>(row) + 1] : slotCount;
        for (int i = layout_.rowFirst[static_cast<size_t>(row)]; i < end; ++i) {
            const QRect place = SlotRect(i);
            if (!dirty.intersects(place)) {
                continue;
            }
            emptyArea -= place;
            QStyleOptionMenuItem option;
            option.initFrom(this);
            option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
            if (i == active_) {
                option.state |= QStyle::State_Selected;
                // A merely hovered entry is selected but not sunken; an open popup, a held button
                // or keyboard mode presses it in.
                if (i == popupSlot_ || i == pressed_ || keyboardMode_) {
                    option.state |= QStyle::State_Sunken;
                }
            }
            if (hasFocus() || active_ >= 0) {
                option.state |= QStyle::State_HasFocus;
            }
            option.fontMetrics = metrics;
            option.menuRect = rect();
            option.menuItemType = QStyleOptionMenuItem::Normal;
            option.checkType = QStyleOptionMenuItem::NotCheckable;
            option.rect = place;
            if (i == layout_.shown) {
                option.text = OverflowCaption();
            } else {
                option.text = EntryText(i);
                // An entry cut to the row's width ends in an ellipsis.
                if (const int cut = widths_[static_cast<size_t>(i)] - place.width(); cut > 0) {
                    const int textWidth =
                        metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, option.text)
                            .width();
                    // The cut comes off the text and leaves the style's padding whole: an entry
                    // measured at 300 in a row of 200 with 280 of text is elided to 180.
                    option.text =
                        metrics.elidedText(option.text, Qt::ElideRight,
                                           std::max(0, textWidth - cut), Qt::TextShowMnemonic);
                }
            }
            painter.setClipRect(place);
            style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
        }
    }
    if (metrics_.panel > 0) {
        const int fw = metrics_.panel;
        QRegion border;
        border += QRect(0, 0, fw, height());
        border += QRect(width() - fw, 0, fw, height());
        border += QRect(0, 0, width(), fw);
        border += QRect(0, height() - fw, width(), fw);
        painter.setClipRegion(border & QRegion(dirty));
        emptyArea -= border;
        QStyleOptionFrame frame;
        frame.rect = rect();
        frame.palette = palette();
        frame.state = QStyle::State_None;
        frame.lineWidth = fw;
        frame.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_PanelMenuBar, &frame, &painter, this);
    }
    painter.setClipRegion(emptyArea);
    QStyleOptionMenuItem empty;
    empty.palette = palette();
    empty.state = QStyle::State_None;
    empty.menuItemType = QStyleOptionMenuItem::EmptyArea;
    empty.checkType = QStyleOptionMenuItem::NotCheckable;
    empty.rect = rect();
    empty.menuRect = rect();
    style()->drawControl(QStyle::CE_MenuBarEmptyArea, &empty, &painter, this);
}

// ---- Popups ---------------------------------------------------------------------------------

PopupWindow* MenuBarWidget::OpenPopup() const {
    return popupSlot_ >= 0 ? cascade_->WindowOf(0) : nullptr;
}

PopupWindow* MenuBarWidget::OpenSlot(int slot, bool highlightFirst) {
    // Closes first, even before it is known whether the slot has a popup. When this returns
    // nullptr no popup is open, and callers treat the slot as a command.
    ClosePopup();
    HMENU menu{};
    int first = 0;
    QString title;
    if (slot == layout_.shown && layout_.overflow) {
        // The overflow popup is the window's own menu bar shown from position layout_.shown on, so
        // its row 0 is the first entry that found no room.
        menu = GetMenu(hWnd_);
        first = layout_.shown;
        title = OverflowCaption();
    } else if (slot >= 0 && slot < layout_.shown && EntryAt(slot).popup) {
        menu = EntryAt(slot).popup;
        title = EntryText(slot);
    } else {
        return nullptr;
    }
    // Set before the cascade opens, since openedFrom reads it to name the entry the popup belongs
    // to.
    popupSlot_ = slot;
    SetActive(slot);
    const QRect place = SlotRect(slot);
    cascade_->Open(menu, first, title, QRect(mapToGlobal(place.topLeft()), place.size()),
                   highlightFirst);
    update(place);
    return cascade_->WindowOf(0);
}

void MenuBarWidget::OpenEntry(int index, bool highlightFirst) {
    if (index < layout_.shown) {
        OpenSlot(index, highlightFirst);
        return;
    }
    if (!layout_.overflow || !OpenSlot(layout_.shown, false)) {
        return;
    }
    // An entry in the overflow: its row of the overflow popup, and its own popup opened.
    const int row = index - layout_.shown;
    cascade_->Highlight(0, row, false);
    if (EntryAt(index).popup) {
        cascade_->OpenNested(0, highlightFirst);
    }
}

void MenuBarWidget::ClosePopup() {
    if (!cascade_->IsOpen()) {
        popupSlot_ = -1;
        return;
    }
    const int slot = popupSlot_;
    popupSlot_ = -1;
    // A closed callback that arrives during Close returns at once from PopupClosed. The highlight
    // and keyboard mode are thus left to the caller, which may be about to open another slot.
    closingPopup_ = true;
    cascade_->Close();
    closingPopup_ = false;
    update(SlotRect(slot));
}

// The cascade closed on its own: an item chosen, Esc on the bar's popup, a click elsewhere.
void MenuBarWidget::PopupClosed() {
    if (closingPopup_) {
        return;
    }
    const int slot = popupSlot_;
    popupSlot_ = -1;
    update(SlotRect(slot));
    if (escaping_) {
        // Esc steps back to the bar, its entry highlighted; once the popup is gone, so that the
        // bar can take the keyboard.
        escaping_ = false;
        // The slot is captured by value because popupSlot_ is already -1 by the time the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, slot] { EnterKeyboardMode(slot); }, Qt::QueuedConnection);
        return;
    }
    if (keyboardMode_) {
        LeaveKeyboardMode();
    }
    SetActive(-1);
}

PopupWindow* MenuBarWidget::Open(int index) {
    // An entry in the overflow opens the overflow popup itself, not its own; OpenEntry is the one
    // that goes on to the entry's popup.
    if (index >= layout_.shown) {
        return OpenOverflow();
    }
    return OpenSlot(index, false);
}

PopupWindow* MenuBarWidget::OpenOverflow() {
    return layout_.overflow ? OpenSlot(layout_.shown, false) : nullptr;
}

void MenuBarWidget::OpenFirst() {
    if (isVisible() && layout_.shown + (layout_.overflow ? 1 : 0) > 0) {
        // A first entry that is a plain command has nothing to open, so it is only highlighted and
        // waits for a key.
        if (!OpenSlot(0, true)) {
            EnterKeyboardMode(0);
        }
    }
}

void MenuBarWidget::Trigger(int index) {
    if (index >= 0 && index < EntryCount() && !EntryAt(index).popup) {
        // Queued and not called directly, so the handler runs after the bar's own event code has
        // returned and may change the very entries it was chosen from.
        PostMessageQueued(hWnd_, WM_COMMAND, static_cast<WPARAM>(EntryAt(index).id), 0);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------

void MenuBarWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int slot = SlotAt(event->position().toPoint());
    if (slot < 0) {
        return;
    }
    // Pressing the entry whose popup is open closes the popup and leaves the entry highlighted.
    if (cascade_->IsOpen() && popupSlot_ == slot) {
        ClosePopup();
        SetActive(slot);
        return;
    }
    // A command entry is only marked here. Its command goes out in mouseReleaseEvent, and only if
    // the button comes up over the same slot, so dragging off cancels it.
    if (!OpenSlot(slot, false)) {
        pressed_ = slot;
        SetActive(slot);
        update(SlotRect(slot));
    }
}

void MenuBarWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        return;
    }
    const int pressed = pressed_;
    pressed_ = -1;
    update(SlotRect(pressed));
    if (SlotAt(event->position().toPoint()) == pressed) {
        if (keyboardMode_) {
            LeaveKeyboardMode();
        }
        Trigger(pressed);
    }
}

void MenuBarWidget::mouseMoveEvent(QMouseEvent* event) {
    // While a popup is open or the keyboard has the bar, the highlight belongs to them and the
    // pointer must not move it.
    if (!cascade_->IsOpen() && !keyboardMode_) {
        SetActive(SlotAt(event->position().toPoint()));
    }
}

void MenuBarWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!cascade_->IsOpen() && !keyboardMode_ && pressed_ < 0) {
        SetActive(-1);
    }
}

// ---- Keyboard -------------------------------------------------------------------------------

void MenuBarWidget::EnterKeyboardMode(int slot) {
    if (!isVisible()) {
        return;
    }
    // Only the first entry into the mode records who had the focus; a later call just moves the
    // highlight. Focus in another window is not remembered, so leaving the mode cannot pull it
    // from there.
    if (!keyboardMode_) {
        QWidget* focus = QApplication::focusWidget();
        focusBefore_ = focus && focus != this && focus->window() == window() ? focus : nullptr;
        keyboardMode_ = true;
        setFocus(Qt::MenuBarFocusReason);
    }
    SetActive(slot);
    // SetActive returns early when the slot is already highlighted, yet keyboard mode draws it
    // sunken, so it needs this repaint.
    update(SlotRect(slot));
}

void MenuBarWidget::LeaveKeyboardMode() {
    // Cleared before the focus moves: giving it back sends the bar a focusOutEvent, which would
    // otherwise end the mode itself and drop focusBefore_ while it is in use.
    keyboardMode_ = false;
    const QRect active = SlotRect(active_);
    // With a popup open the highlight stays on the entry it hangs from.
    if (!cascade_->IsOpen()) {
        active_ = -1;
    }
    update(active);
    if (hasFocus()) {
        if (focusBefore_) {
            focusBefore_->setFocus(Qt::MenuBarFocusReason);
        } else {
            clearFocus();
        }
    }
    focusBefore_ = nullptr;
}

void MenuBarWidget::Step(int delta) {
    const int slotCount = layout_.shown + (layout_.overflow ? 1 : 0);
    if (slotCount == 0) {
        return;
    }
    const int from = cascade_->IsOpen() ? popupSlot_ : std::max(active_, 0);
    // Wraps at both ends; the added slotCount is for C++'s negative remainders. With 5 slots, one
    // step left from 0 is (-1 + 5) % 5 = 4, and one step right from 4 is 0.
    const int next = ((from + delta) % slotCount + slotCount) % slotCount;
    if (cascade_->IsOpen()) {
        // Stepping onto a command entry closes the popup, and the bar keeps the keyboard so that
        // the next arrow key still works.
        if (!OpenSlot(next, true)) {
            EnterKeyboardMode(next);
        }
    } else {
        SetActive(next);
    }
}

int MenuBarWidget::MnemonicEntry(const QKeyEvent* event) const {
    QChar letter;
    const int key = event->key();
    // Qt's codes for these keys are the characters themselves, in upper case as Mnemonic returns
    // them, so they do not depend on the text a key typed with Alt yields. Other letters are taken
    // from the text.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        letter = QChar(key);
    } else if (!event->text().isEmpty()) {
        letter = event->text().at(0).toUpper();
    }
    if (letter.isNull()) {
        return -1;
    }
    // Those in the overflow popup too.
    for (int i = 0; i < EntryCount(); ++i) {
        // The plain search for '&' spares a QString for captions that mark nothing. If two entries
        // mark the same letter, the first one wins.
        if (entries_[static_cast<size_t>(i)].caption.find('&') != std::string::npos &&
            Mnemonic(EntryText(i)) == letter) {
            return i;
        }
    }
    return -1;
}

// The entry a caption's marked letter names: its popup opens (from the overflow popup for an
// entry there), or its command is sent.
void MenuBarWidget::ChooseByMnemonic(int entry) {
    if (EntryAt(entry).popup) {
        OpenEntry(entry, true);
        return;
    }
    // The popup and keyboard mode end before the command is queued, so its handler finds the focus
    // back where it was.
    ClosePopup();
    if (keyboardMode_) {
        LeaveKeyboardMode();
    }
    Trigger(entry);
}

void MenuBarWidget::keyPressEvent(QKeyEvent* event) {
    if (!keyboardMode_) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
            Step(-1);
            return;
        case Qt::Key_Right:
            Step(1);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (active_ >= 0 && !OpenSlot(active_, true)) {
                // Copied first, because LeaveKeyboardMode sets active_ to -1.
                const int command = active_;
                LeaveKeyboardMode();
                Trigger(command);
            }
            return;
        case Qt::Key_Escape:
            LeaveKeyboardMode();
            return;
        default:
            break;
    }
    if (const int entry = MnemonicEntry(event); entry >= 0) {
        ChooseByMnemonic(entry);
        return;
    }
    // An ignored key passes on to the parent widget.
    event->ignore();
}

void MenuBarWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Focus that goes elsewhere ends the mode, and nothing is given back since another widget
    // already has it. A popup taking the focus does not count, as the bar's own popups belong to
    // the mode.
    if (keyboardMode_ && !cascade_->IsOpen() && event->reason() != Qt::PopupFocusReason) {
        keyboardMode_ = false;
        focusBefore_ = nullptr;
        SetActive(-1);
    }
}

bool MenuBarWidget::event(QEvent* event) {
    // Tab must not take the keyboard off the bar onto a button silently: it leaves the bar.
    if (event->type() == QEvent::KeyPress && keyboardMode_) {
        // Caught here because QWidget::event uses Tab to move the focus before keyPressEvent would
        // see it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            LeaveKeyboardMode();
            return true;
        }
    }
    return QWidget::event(event);
}

// The mouse over the bar while one of its popups is open: the popups have it (they take the
// pointer), and hand it on here when it is over none of them.
bool MenuBarWidget::BarMouseWhileOpen(QEvent::Type type, QPoint global) {
    const QPoint at = mapFromGlobal(global);
    if (!isVisible() || !rect().contains(at)) {
        return false;
    }
    const int slot = SlotAt(at);
    if (type == QEvent::MouseMove) {
        // False leaves the move unhandled: over a gap, or over the entry already open, the bar has
        // nothing to change.
        if (slot < 0 || slot == popupSlot_) {
            return false;
        }
        // Hovering onto another entry moves the open popup there.
        if (!OpenSlot(slot, false)) {
            SetActive(slot);
        }
        return true;
    }
    // Every event type but a move comes here. On the open popup's own entry, or between entries,
    // it closes the popup and clears the highlight.
    if (slot == popupSlot_ || slot < 0) {
        ClosePopup();
        if (keyboardMode_) {
            LeaveKeyboardMode();
        }
        SetActive(-1);
    } else if (!OpenSlot(slot, false)) {
        ClosePopup();
        if (keyboardMode_) {
            LeaveKeyboardMode();
        }
        Trigger(slot);
        SetActive(-1);
    }
    return true;
}

bool MenuBarWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees every event of every object, so the types it has
    // no use for leave first.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::MouseButtonPress && type != QEvent::MouseMove) {
        return false;
    }
    if (cascade_->IsOpen()) {
        return false;  // the popups take the keyboard and the mouse (see PopupCascade)
    }
    if (type == QEvent::MouseMove) {
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // A click while Alt is held makes it part of another gesture, so letting go of Alt must
        // not enter the bar.
        altPressed_ = false;
        return false;
    }
    // Keys as typed go to the focus widget, or the window when none has the focus; a key no
    // widget takes passes on to the parents, which must not count it again.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Only the first delivery, to the focus widget or the bare window, passes. If a line edit
    // ignores a key and its parent gets it next, the parent is not the focus widget and the key is
    // not handled twice.
    if (!widget || !isVisible() || widget->window() != window() ||
        widget != (focus ? focus : widget->window())) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool altOnly = (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt) {
            // Qt reports a modifier key's own modifier as it is after the key, so Alt pressed
            // alone reads as Alt or as none.
            altPressed_ = (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0;
            return false;
        }
        // Any other key while Alt is down cancels the lone Alt, so releasing it after Alt+F4 does
        // not highlight the bar.
        altPressed_ = false;
        if (altOnly) {
            if (const int entry = MnemonicEntry(key); entry >= 0) {
                ChooseByMnemonic(entry);
                return true;
            }
        }
        return false;
    }
    // Alt acts on release, when it is known that nothing came between. It toggles: a second Alt
    // leaves the bar again, and a bar without slots is not entered.
    if (key->key() == Qt::Key_Alt && altPressed_) {
        altPressed_ = false;
        if (keyboardMode_) {
            LeaveKeyboardMode();
        } else if (layout_.shown + (layout_.overflow ? 1 : 0) > 0) {
            EnterKeyboardMode(0);
        }
    }
    return false;
}

}  // namespace Forms::QtRendering
