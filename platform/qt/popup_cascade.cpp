/*
 * Runs nested popup menus as a stack of levels, each with its menu, anchor, scroll position and
 * highlighted row, and draws them through a small pool of reusable Qt windows. Open pushes level 0
 * and OpenNested pushes the next one; a new level is placed first and then bound to a window. A
 * window forwards input in global coordinates, and the cascade works out which level and row it
 * concerns. Captions, item counts and nested menus are read from the menu handles on demand. A
 * window's level_ is its binding, negative when it has none, and the cascade clears it before
 * hiding the window so that its own hiding is not taken for an outside loss.
 */
#include "platform/qt/popup_cascade.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionMenuItem>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <string>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/qt/popup_accessible.h"
#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

namespace {

// The caption of the service's entry at a position, read in full.
QString ReadCaption(HMENU menu, int position) {
    const auto at = static_cast<UINT>(position);
    char buffer[256];
    // With a null buffer the call returns just the text's length, which decides between the stack
    // buffer and the heap. Zero or less, for an entry without text or a failed call, gives a null
    // string.
    const int length = GetMenuStringA(menu, at, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) {
        return {};
    }
    // The length excludes the terminator, so up to 255 characters fit the 256-byte buffer together
    // with it.
    if (length < static_cast<int>(sizeof buffer)) {
        const int n = GetMenuStringA(menu, at, buffer, sizeof buffer, MF_BYPOSITION);
        return QString::fromUtf8(buffer, std::max(n, 0));
    }
    // One extra byte takes the terminator; the resize below drops it again and trims to what was
    // really copied.
    std::string caption(static_cast<size_t>(length) + 1, '\0');
    const int n = GetMenuStringA(menu, at, caption.data(), length + 1, MF_BYPOSITION);
    caption.resize(static_cast<size_t>(std::max(n, 0)));
    return QString::fromStdString(caption);
}

// A point off every screen falls back to the primary screen, and with no screen at all to a fixed
// rectangle, so placement has an area to work with.
QRect AvailableAround(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// A caption is split at its first tab: "Open\tCtrl+O" gives the text "Open" here and the shortcut
// "Ctrl+O" in CaptionShortcut. Without a tab the whole caption is text.
QString CaptionText(const QString& caption) {
    const qsizetype tab = caption.indexOf(u'\t');
    return tab < 0 ? caption : caption.left(tab);
}

QString CaptionShortcut(const QString& caption) {
    const qsizetype tab = caption.indexOf(u'\t');
    return tab < 0 ? QString() : caption.mid(tab + 1);
}

// Finds the letter after the first single '&', in upper case so that it compares with the letter
// Key builds. A doubled '&' is a literal ampersand and is skipped as a pair: "Cut && &Paste" gives
// 'P'. A trailing '&' marks nothing, and no mark gives a null QChar.
QChar MarkedLetter(const QString& caption) {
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

// ---- PopupWindow ----------------------------------------------------------------------------

PopupWindow::PopupWindow(PopupCascade* cascade, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), cascade_(cascade) {
    // The first attribute tells X11 window managers that this is a popup menu. Mouse tracking is
    // needed for move events while no button is held, which hovering depends on.
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    setAttribute(Qt::WA_CustomWhatsThis);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Null while the window is bound to no level, or to one that is gone, so the queries below answer
// with empty values then. The pointer leads into the cascade's level list and must not be kept
// across a call that opens or closes levels.
const PopupLevel* PopupWindow::Data() const {
    return level_ >= 0 && level_ < cascade_->Depth() ? &cascade_->LevelAt(level_) : nullptr;
}

// The level is bound before the window is moved or shown, so that painting and input find its data
// from the first event on. The level must already be placed, as its geometry is used as it stands.
void PopupWindow::Show(int level) {
    level_ = level;
    setGeometry(cascade_->LevelAt(level).geometry);
    if (isVisible()) {
        update();
    } else {
        show();
    }
}

// Frees the native window of a popup that is unbound and hidden; the widget itself stays in the
// pool, and Qt creates a new native window at the next show().
void PopupWindow::Release() {
    if (level_ < 0 && !isVisible() && testAttribute(Qt::WA_WState_Created)) {
        destroy();
    }
}

QString PopupWindow::Title() const {
    const PopupLevel* shown = Data();
    if (!shown) {
        return {};
    }
    // A nested level's title is its entry's caption, read when asked: a level holds nothing on
    // the heap, so a deep chain closes at once.
    return level_ > 0 ? cascade_->RowCaption(level_ - 1, shown->from) : shown->title;
}

HMENU PopupWindow::Menu() const {
    const PopupLevel* shown = Data();
    return shown ? shown->menu : HMENU{};
}

// Counts the level's whole list, including rows scrolled out of sight; the rows in view are the
// level's `top` and `rows`.
int PopupWindow::RowCount() const {
    return Data() ? cascade_->RowCount(level_) : 0;
}

QString PopupWindow::RowCaption(int row) const {
    return Data() && row >= 0 && row < RowCount() ? cascade_->RowCaption(level_, row) : QString();
}

HMENU PopupWindow::RowPopup(int row) const {
    return Data() && row >= 0 && row < RowCount() ? cascade_->RowPopup(level_, row) : HMENU{};
}

int PopupWindow::Current() const {
    const PopupLevel* shown = Data();
    return shown ? shown->current : -1;
}

// Compares the raw caption, with its '&' marks and tabbed shortcut, and returns the first of
// several equal ones.
int PopupWindow::RowNamed(const QString& caption) const {
    for (int row = 0; row < RowCount(); ++row) {
        if (RowCaption(row) == caption) {
            return row;
        }
    }
    return -1;
}

// Opens the row's popup without highlighting anything in it and returns its window, or nullptr for
// a row that opens none. The level is noted first, since the calls below can close levels and
// rebind windows.
PopupWindow* PopupWindow::OpenRow(int row) {
    const int level = level_;
    if (!RowPopup(row)) {
        return nullptr;
    }
    cascade_->Highlight(level, row, false);
    cascade_->OpenNested(level, false);
    return cascade_->WindowOf(level + 1);
}

// Empty when the whole list fits. Otherwise both arrow strips keep their space even at the ends of
// the list, where paintEvent draws one arrow only, so rows do not shift as the list reaches an
// end.
QRect PopupWindow::UpArrow() const {
    const PopupLevel* shown = Data();
    if (!shown || shown->rows >= cascade_->RowCount(level_)) {
        return {};
    }
    const PopupMetrics& m = cascade_->Metrics();
    const int inset = m.frame + m.hMargin;
    return {inset, m.frame + m.vMargin, width() - 2 * inset, m.scroller};
}

QRect PopupWindow::DownArrow() const {
    const QRect up = UpArrow();
    if (up.isEmpty()) {
        return {};
    }
    const PopupMetrics& m = cascade_->Metrics();
    return {up.x(), height() - m.frame - m.vMargin - m.scroller, up.width(), m.scroller};
}

// Window coordinates of a row in view, empty for a row scrolled out. With frame 1, vertical margin
// 2, arrows 10 high, rows 20 high and top 4, row 6 starts at 1 + 2 + 10 + 2 * 20 = 53.
QRect PopupWindow::RowRect(int row) const {
    const PopupLevel* shown = Data();
    if (!shown || row < shown->top || row >= shown->top + shown->rows) {
        return {};
    }
    const PopupMetrics& m = cascade_->Metrics();
    const int inset = m.frame + m.hMargin;
    const int y0 = m.frame + m.vMargin + (UpArrow().isEmpty() ? 0 : m.scroller);
    return {inset, y0 + (row - shown->top) * m.rowHeight, width() - 2 * inset, m.rowHeight};
}

// The inverse of RowRect, or -1 where no row is: with the same numbers, y 60 gives 4 + (60 - 13) /
// 20 = 6. Only the height counts, so a point in the side margins still hits the row beside it.
int PopupWindow::RowAt(QPoint at) const {
    const PopupLevel* shown = Data();
    if (!shown || !rect().contains(at) || UpArrow().contains(at) || DownArrow().contains(at)) {
        return -1;
    }
    const PopupMetrics& m = cascade_->Metrics();
    const int y0 = m.frame + m.vMargin + (UpArrow().isEmpty() ? 0 : m.scroller);
    // Points above the first row must be caught before the division, which rounds towards zero and
    // would turn a small negative offset into the top row.
    if (at.y() < y0 || m.rowHeight <= 0) {
        return -1;
    }
    const int row = shown->top + (at.y() - y0) / m.rowHeight;
    return row < shown->top + shown->rows && row < cascade_->RowCount(level_) ? row : -1;
}

void PopupWindow::paintEvent(QPaintEvent* event) {
    const PopupLevel* shown = Data();
    QPainter painter(this);
    // Starts as the whole window and loses each part drawn below; what is left gets the style's
    // empty-area drawing at the end.
    QRegion emptyArea(rect());
    QStyle* style = this->style();

    QStyleOptionMenuItem panel;
    panel.initFrom(this);
    panel.state = QStyle::State_None;
    panel.checkType = QStyleOptionMenuItem::NotCheckable;
    panel.maxIconWidth = 0;
    panel.reservedShortcutWidth = 0;
    style->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);

    if (shown) {
        const int count = cascade_->RowCount(level_);
        const int end = std::min(count, shown->top + shown->rows);
        const QFontMetrics metrics = fontMetrics();
        // The widest shortcut is taken over all rows in view, even when just some are repainted,
        // so that the shortcut column stays where the other rows have it.
        int shortcutWidth = 0;
        for (int row = shown->top; row < end; ++row) {
            const QString shortcut = CaptionShortcut(cascade_->RowCaption(level_, row));
            if (!shortcut.isEmpty()) {
                shortcutWidth = std::max(shortcutWidth, metrics.horizontalAdvance(shortcut));
            }
        }
        for (int row = shown->top; row < end; ++row) {
            const QRect r = RowRect(row);
            // A skipped row stays in emptyArea, but the drawing there has no effect, as Qt clips
            // painting to the region being updated.
            if (!event->rect().intersects(r)) {
                continue;
            }
            const QString caption = cascade_->RowCaption(level_, row);
            QStyleOptionMenuItem option;
            option.initFrom(this);
            option.palette = palette();
            option.state = QStyle::State_Enabled;
            if (isActiveWindow()) {
                option.state |= QStyle::State_Active;
            }
            if (row == shown->current) {
                option.state |= QStyle::State_Selected;
            }
            option.checkType = QStyleOptionMenuItem::NotCheckable;
            option.menuItemType = cascade_->RowPopup(level_, row) ? QStyleOptionMenuItem::SubMenu
                                                                  : QStyleOptionMenuItem::Normal;
            // A caption wider than the popup (which the screen's width bounds) is cut with an
            // ellipsis, by as much as the row is too wide.
            QString text = CaptionText(caption);
            // For example, a row that needs 300 pixels but gets 260 has a cut of 40, so a text 200
            // wide is shortened to 160. The shortcut is added afterwards and is not shortened.
            if (const int cut = cascade_->MeasureRow(*shown, row) - r.width(); cut > 0) {
                const int textWidth =
                    metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text).width();
                text = metrics.elidedText(text, Qt::ElideRight, std::max(0, textWidth - cut),
                                          Qt::TextShowMnemonic);
            }
            // Styles split a menu item's text at the tab and draw the second part in the shortcut
            // column, so the two parts are joined again after the cut.
            if (const QString shortcut = CaptionShortcut(caption); !shortcut.isEmpty()) {
                text += u'\t' + shortcut;
            }
            option.text = text;
            option.menuRect = rect();
            option.rect = r;
            option.maxIconWidth = 0;
            option.reservedShortcutWidth = shortcutWidth;
            emptyArea -= r;
            painter.setClipRect(r);
            style->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
        }
        // The scroll arrows, each where there is more to see that way.
        if (const QRect up = UpArrow(); !up.isEmpty()) {
            QStyleOptionMenuItem scroller;
            scroller.initFrom(this);
            scroller.checkType = QStyleOptionMenuItem::NotCheckable;
            scroller.maxIconWidth = 0;
            scroller.reservedShortcutWidth = 0;
            scroller.menuItemType = QStyleOptionMenuItem::Scroller;
            scroller.state |= QStyle::State_Enabled;
            // The up arrow is drawn first because the same option is then given State_DownArrow,
            // which is not taken off again.
            if (shown->top > 0) {
                scroller.rect = up;
                painter.setClipRect(up);
                style->drawControl(QStyle::CE_MenuScroller, &scroller, &painter, this);
            }
            if (shown->top + shown->rows < count) {
                scroller.state |= QStyle::State_DownArrow;
                scroller.rect = DownArrow();
                painter.setClipRect(scroller.rect);
                style->drawControl(QStyle::CE_MenuScroller, &scroller, &painter, this);
            }
            emptyArea -= up;
            emptyArea -= DownArrow();
        }
    }

    const int fw = cascade_->Metrics().frame;
    if (fw > 0) {
        QRegion border;
        border += QRect(0, 0, fw, height());
        border += QRect(width() - fw, 0, fw, height());
        border += QRect(0, 0, width(), fw);
        border += QRect(0, height() - fw, width(), fw);
        // The clip holds the frame drawing to the four edge strips, so that a style that fills the
        // whole rectangle does not paint over the rows.
        painter.setClipRegion(border);
        emptyArea -= border;
        QStyleOptionFrame frame;
        frame.rect = rect();
        frame.palette = palette();
        frame.state = QStyle::State_None;
        frame.lineWidth = fw;
        frame.midLineWidth = 0;
        style->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
    }
    painter.setClipRegion(emptyArea);
    panel.state = QStyle::State_None;
    panel.menuItemType = QStyleOptionMenuItem::EmptyArea;
    panel.rect = rect();
    panel.menuRect = rect();
    style->drawControl(QStyle::CE_MenuEmptyArea, &panel, &painter, this);
}

// Positions go on in global coordinates because Qt can deliver a mouse event to one popup while
// the pointer is over another or outside them all; LevelAtPoint finds the level meant.
void PopupWindow::mousePressEvent(QMouseEvent* event) {
    RunEvent([&] { cascade_->MousePress(event->globalPosition().toPoint()); });
}

// Only the left button's release can choose an entry, while a press of any button is passed on.
void PopupWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    RunEvent([&] { cascade_->MouseRelease(event->globalPosition().toPoint()); });
}

void PopupWindow::mouseMoveEvent(QMouseEvent* event) {
    RunEvent([&] { cascade_->MouseMove(event->globalPosition().toPoint()); });
}

void PopupWindow::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 40;  // three rows a notch
    if (steps != 0) {
        // A positive angle means the wheel was turned away from the user, which moves towards the
        // start of the list, hence the minus sign.
        RunEvent([&] { cascade_->Wheel(event->globalPosition().toPoint(), -steps); });
    }
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    bool taken = false;
    RunEvent([&] { taken = cascade_->Key(event->key(), event->text()); });
    // Key events arrive accepted; one the cascade has no use for is ignored, so that Qt offers it
    // to the parent widget.
    if (!taken) {
        event->ignore();
    }
}

void PopupWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden by someone else (the window system took the popups away): the cascade closes.
    if (level_ >= 0) {
        // Where the cascade hides a window itself it has already set level_ to -1, so this branch
        // runs just for a hide that came from elsewhere. Clearing it here keeps WindowLost from
        // hiding this window a second time.
        level_ = -1;
        cascade_->WindowLost(this);
    }
}

// ---- PopupCascade ---------------------------------------------------------------------------

PopupCascade::PopupCascade(HWND hWnd, QWidget* owner) : hWnd_(hWnd), owner_(owner) {
    // A function-local static, so the factory is installed once however many cascades are made.
    static const bool accessible = [] {
        QAccessible::installFactory(&PopupWindowAccessible);
        return true;
    }();
    (void)accessible;
    hoverTimer_.setSingleShot(true);
    // Runs when the pointer has rested on a row for the style's delay. It goes by the row
    // highlighted now: a deeper level that hangs from another row is closed, and then the row's
    // own popup, if it has one, is opened. The second test looks at Depth() again because the
    // close may have changed it.
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        RunEvent([this] {
            const int level = hoverLevel_;
            if (level < 0 || level >= Depth()) {
                return;
            }
            const PopupLevel& data = levels_[static_cast<size_t>(level)];
            if (level + 1 < Depth() && LevelAt(level + 1).from != data.current) {
                CloseFrom(level + 1);
            }
            if (level + 1 == Depth() && data.current >= 0 && RowPopup(level, data.current)) {
                OpenNested(level, false);
            }
        });
    });
    scrollTimer_.setInterval(50);
    // Scrolls one step per tick while the pointer rests on an arrow. It stops itself once the
    // level is gone, and Scroll stops it at the end of the list.
    connect(&scrollTimer_, &QTimer::timeout, this, [this] {
        if (scrollLevel_ >= 0 && scrollLevel_ < Depth()) {
            Scroll(scrollLevel_, scrollStep_);
        } else {
            scrollTimer_.stop();
        }
    });
}

PopupCascade::~PopupCascade() {
    for (PopupWindow* window : windows_) {
        // Unbound first, so that a hide during the deletion does not call back into a cascade that
        // is being destroyed.
        window->level_ = -1;
        delete window;
    }
}

// Open calls this each time, so a new style or font takes effect at the next opening and stays
// fixed while the popups are open.
void PopupCascade::Measure() {
    QWidget* w = owner_;
    QStyle* style = w->style();
    metrics_.frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, w);
    metrics_.hMargin = style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, w);
    metrics_.vMargin = style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, w);
    metrics_.scroller = std::max(style->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, w), 8);
    metrics_.wrap = style->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, w) != 0;
    metrics_.submenuDelay = style->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, w);
    // One sample item with a submenu arrow sets the height of all rows. Equal heights let RowRect
    // and RowAt compute positions without walking the list, and the minimum of 1 keeps the height
    // usable as a divisor.
    QStyleOptionMenuItem option;
    option.initFrom(w);
    option.menuItemType = QStyleOptionMenuItem::SubMenu;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.text = QStringLiteral("X");
    const QSize size = style->sizeFromContents(QStyle::CT_MenuItem, &option,
                                               QSize(0, w->fontMetrics().height()), w);
    metrics_.rowHeight = std::max(size.height(), 1);
}

// Rows count from the level's `first` entry: a menu of 12 entries with first 4 has 8 rows, and row
// 2 is position 6. The maximum with 0 covers a failed count, which is -1.
int PopupCascade::RowCount(int level) const {
    const PopupLevel& data = LevelAt(level);
    return std::max(GetMenuItemCount(data.menu) - data.first, 0);
}

QString PopupCascade::RowCaption(int level, int row) const {
    const PopupLevel& data = LevelAt(level);
    return ReadCaption(data.menu, data.first + row);
}

HMENU PopupCascade::RowPopup(int level, int row) const {
    const PopupLevel& data = LevelAt(level);
    return GetSubMenu(data.menu, data.first + row);
}

// Returns nullptr for a level that is open but has no window, which happens in chains deeper than
// the pool. Negative levels are refused up front because they would match unbound windows.
PopupWindow* PopupCascade::WindowOf(int level) const {
    if (level < 0) {
        return nullptr;
    }
    for (PopupWindow* window : windows_) {
        if (window->level_ == level) {
            return window;
        }
    }
    return nullptr;
}

// The width the style wants for the row, uncut. Place and Resize size the popup from it and
// paintEvent cuts by it, so all of them must use this one measure.
int PopupCascade::MeasureRow(const PopupLevel& level, int row) const {
    QWidget* w = owner_;
    const QString caption = ReadCaption(level.menu, level.first + row);
    const QFontMetrics metrics = w->fontMetrics();
    const QString text = CaptionText(caption);
    const QString shortcut = CaptionShortcut(caption);
    // Half of INT_MAX serves as no limit for the text while leaving room for rectangle arithmetic
    // without overflow.
    int width = metrics
                    .boundingRect(QRect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                  Qt::TextSingleLine | Qt::TextShowMnemonic, text)
                    .width();
    if (!shortcut.isEmpty()) {
        width += metrics.horizontalAdvance(shortcut);
    }
    QStyleOptionMenuItem option;
    option.initFrom(w);
    option.menuItemType = GetSubMenu(level.menu, level.first + row) ? QStyleOptionMenuItem::SubMenu
                                                                    : QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    // The caption goes in with its tab, by which a style can tell that the item has a shortcut
    // column and add the gap before it.
    option.text = caption;
    return w->style()
        ->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(width, metrics.height()), w)
        .width();
}

// Measures just the rows in view, so a very long menu opens without every caption being read.
// Needs `top` and `rows` to be set. The width can grow but not shrink, which keeps the popup from
// getting narrower while it scrolls.
void PopupCascade::MeasureShown(PopupLevel& level) {
    const int count = std::max(GetMenuItemCount(level.menu) - level.first, 0);
    const int end = std::min(count, level.top + level.rows);
    int widest = 0;
    for (int row = level.top; row < end; ++row) {
        widest = std::max(widest, MeasureRow(level, row));
    }
    level.width = std::max(level.width, widest + 2 * (metrics_.frame + metrics_.hMargin));
}

// Where the level goes: below the bar's entry, or right of the row it opens from; flipped left
// or up where the screen ends there, and never beyond the screen.
void PopupCascade::Place(PopupLevel& level, bool nested) {
    // The screen is picked by the middle of the anchor, and the popup stays within that one
    // screen.
    const QRect avail = AvailableAround(level.anchor.center());
    const int count = std::max(GetMenuItemCount(level.menu) - level.first, 0);
    const int chrome = 2 * (metrics_.frame + metrics_.vMargin);
    int height = count * metrics_.rowHeight + chrome;
    // A list too tall for the screen gets as many whole rows as fit beside both arrows. With 768
    // pixels, rows of 20, chrome 6 and arrows of 10, that is (768 - 6 - 20) / 20 = 37 rows, and a
    // height of 740 + 6 + 20 = 766.
    if (height > avail.height()) {
        level.rows = std::max(
            1, (avail.height() - chrome - 2 * metrics_.scroller) / std::max(metrics_.rowHeight, 1));
        height = level.rows * metrics_.rowHeight + chrome + 2 * metrics_.scroller;
    } else {
        level.rows = count;
    }
    // Keeps the last page full: 100 entries with 37 in view allow a top of at most 63. This must
    // come before MeasureShown, which reads the rows in view.
    level.top = std::clamp(level.top, 0, std::max(0, count - level.rows));
    MeasureShown(level);
    const int width =
        std::min(std::max(level.width, 2 * (metrics_.frame + metrics_.hMargin) + 1), avail.width());
    int x = 0;
    int y = 0;
    if (nested) {
        x = level.anchor.right() + 1;
        // Raised by the frame and margin so that the nested popup's first row lines up with the
        // row it opens from.
        y = level.anchor.top() - metrics_.frame - metrics_.vMargin;
        // QRect::right() is the last pixel inside, so right() + 1 is the first one beyond. On a
        // screen 1920 wide, an anchor from 1700 to 1899 and a popup 200 wide would end at 2100, so
        // it goes left to 1700 - 200 = 1500.
        if (x + width > avail.right() + 1) {
            x = level.anchor.left() - width;
        }
        if (y + height > avail.bottom() + 1) {
            y = avail.bottom() + 1 - height;
        }
    } else {
        x = level.anchor.left();
        y = level.anchor.bottom() + 1;
        if (x + width > avail.right() + 1) {
            x = avail.right() + 1 - width;
        }
        // A bar's popup that does not fit below goes above the entry if there is room for all of
        // it, else it is pushed up against the bottom edge and may cover the entry.
        if (y + height > avail.bottom() + 1) {
            y = level.anchor.top() - height >= avail.top() ? level.anchor.top() - height
                                                           : avail.bottom() + 1 - height;
        }
    }
    // The upper bound is raised to the lower one because std::clamp needs them in order; a popup
    // as large as the screen then starts at its left or top edge.
    x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() + 1 - width));
    y = std::clamp(y, avail.top(), std::max(avail.top(), avail.bottom() + 1 - height));
    level.geometry = QRect(x, y, width, height);
}

// The level's window takes the width its rows now need (scrolled into view), within the screen.
void PopupCascade::Resize(int level) {
    PopupLevel& data = levels_[static_cast<size_t>(level)];
    const int before = data.width;
    MeasureShown(data);
    if (data.width == before) {
        return;
    }
    const QRect avail = AvailableAround(data.geometry.center());
    QRect geometry = data.geometry;
    // data.width keeps the width the rows want, while the geometry gets at most the screen's. A
    // popup that would pass the right edge moves left; its top and height stay.
    geometry.setWidth(std::min(data.width, avail.width()));
    if (geometry.right() > avail.right()) {
        geometry.moveRight(avail.right());
    }
    data.geometry = geometry;
    if (PopupWindow* window = WindowOf(level)) {
        window->setGeometry(geometry);
    }
}

// Scrolls by the least that brings the row into view: with top 0 and 10 rows in view, row 12 gives
// top 3 and becomes the last one shown. It changes `top` alone; resizing and repainting are up to
// the caller.
void PopupCascade::EnsureVisible(PopupLevel& level, int row) {
    if (row < 0) {
        return;
    }
    if (row < level.top) {
        level.top = row;
    } else if (row >= level.top + level.rows) {
        level.top = row - level.rows + 1;
    }
}

// Takes an unbound window, else makes one up to kShownLevels, else takes one from an open level.
// The level that loses it stays open without a window until Refill gives it one.
PopupWindow* PopupCascade::FreeWindow() {
    for (PopupWindow* window : windows_) {
        if (window->level_ < 0) {
            return window;
        }
    }
    if (static_cast<int>(windows_.size()) < kShownLevels) {
        windows_.push_back(new PopupWindow(this, owner_));
        ++windowsMade_;
        return windows_.back();
    }
    // The outermost level shown gives its window up: it is under the others.
    PopupWindow* outermost = windows_.front();
    for (PopupWindow* window : windows_) {
        if (window->level_ < outermost->level_) {
            outermost = window;
        }
    }
    outermost->level_ = -1;
    outermost->hide();
    return outermost;
}

void PopupCascade::ShowLevel(int level) {
    PopupWindow* window = FreeWindow();
    window->Show(level);
    // Sent after Show, so that a reader asking about the popup finds it bound to its level.
    if (QAccessible::isActive()) {
        QAccessibleEvent start(window, QAccessible::PopupMenuStart);
        QAccessible::updateAccessibility(&start);
        ReportFocus(level);
    }
}

// A reader is told where the keyboard is: on the highlighted row of the innermost level, else
// on its popup.
void PopupCascade::ReportFocus(int level) const {
    PopupWindow* window = WindowOf(level);
    if (!window || level != Depth() - 1 || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent focus(window, QAccessible::Focus);
    // The child is the row's index in the whole list, so it does not depend on how far the level
    // is scrolled.
    if (LevelAt(level).current >= 0) {
        focus.setChild(LevelAt(level).current);
    }
    QAccessible::updateAccessibility(&focus);
}

void PopupCascade::Open(HMENU menu, int first, const QString& title, QRect anchor,
                        bool highlightFirst) {
    // A cascade already open is closed first, which also runs its `closed` callback before the new
    // level exists.
    Close();
    if (!owner_) {
        return;
    }
    Measure();
    // The pointer's place at opening is the reference for MouseMove, which ignores the mouse until
    // it has moved away from here.
    openedAt_ = QCursor::pos();
    mouseMoved_ = false;
    PopupLevel level;
    level.menu = menu;
    level.first = first;
    level.title = title;
    level.anchor = anchor;
    levels_.push_back(level);
    // Set directly instead of through Highlight, as the level has no geometry or window yet to
    // scroll or repaint.
    if (highlightFirst && RowCount(0) > 0) {
        levels_.back().current = 0;
    }
    Place(levels_.back(), false);
    ShowLevel(0);
}

void PopupCascade::Retitle(const QString& title) {
    if (!levels_.empty()) {
        levels_.front().title = title;
    }
}

void PopupCascade::Close() {
    // A second call finds nothing open and returns, so `closed` runs once per opening even where
    // closing is asked for twice.
    if (levels_.empty()) {
        return;
    }
    hoverTimer_.stop();
    scrollTimer_.stop();
    CloseFrom(0);
    levels_.shrink_to_fit();  // a deep chain's levels go with it
    // The windows' pixels go once the event that closed them is over (a click hides the
    // popups before its command is sent): a closed cascade holds no entries and no pixels.
    QTimer::singleShot(0, this, [this] {
        if (levels_.empty()) {
            for (PopupWindow* window : windows_) {
                window->Release();
            }
        }
    });
    // Comes last, when the levels are gone, so the callback finds the cascade closed.
    if (closed) {
        closed();
    }
}

// Keeps the levels outside `level` and drops it and all deeper ones. Closing through here does not
// run `closed`; Close does that.
void PopupCascade::CloseFrom(int level) {
    level = std::max(level, 0);
    if (level >= Depth()) {
        return;
    }
    // From the innermost out, so that each window hidden is the popup on top.
    std::vector<PopupWindow*> shown;
    for (PopupWindow* window : windows_) {
        if (window->level_ >= level) {
            shown.push_back(window);
        }
    }
    std::sort(shown.begin(), shown.end(),
              [](const PopupWindow* a, const PopupWindow* b) { return a->level_ > b->level_; });
    for (PopupWindow* window : shown) {
        // Sent while the window is still bound and its level still in the list, so that a reader
        // can still ask for the popup's title and rows.
        if (QAccessible::isActive()) {
            QAccessibleEvent end(window, QAccessible::PopupMenuEnd);
            QAccessible::updateAccessibility(&end);
        }
        window->level_ = -1;
        window->hide();
    }
    levels_.resize(static_cast<size_t>(level));
    // If kShownLevels were 3, a chain of five levels would have windows on levels 2 to 4. Closing
    // down to three levels leaves level 2 its window and needs no refill; closing down to two
    // leaves none, so levels 0 and 1 are shown again.
    if (!levels_.empty() && !WindowOf(Depth() - 1)) {
        Refill();
    } else if (!levels_.empty()) {
        ReportFocus(Depth() - 1);
    }
}

// The levels above the innermost lost their windows to deeper ones: the innermost levels get
// windows again, from the outermost of them in, so that the innermost is the popup on top.
void PopupCascade::Refill() {
    for (int level = std::max(0, Depth() - kShownLevels); level < Depth(); ++level) {
        if (!WindowOf(level)) {
            ShowLevel(level);
        }
    }
}

void PopupCascade::Repaint(int level) const {
    if (PopupWindow* window = WindowOf(level)) {
        window->update();
    }
}

void PopupCascade::WindowLost(PopupWindow* window) {
    (void)window;
    // Every level goes: a cascade with a level missing cannot be walked.
    for (PopupWindow* other : windows_) {
        if (other->level_ >= 0) {
            other->level_ = -1;
            other->hide();
        }
    }
    // With all windows unbound, Close finds none left to hide and just drops the levels, stops the
    // timers and tells the owner.
    Close();
}

// With `hover` false, for keys and clicks, a deeper level hanging from another row closes at once;
// with `hover` true that waits for the timer. A row beyond the list means no highlight.
void PopupCascade::Highlight(int level, int row, bool hover) {
    if (level < 0 || level >= Depth()) {
        return;
    }
    PopupLevel& data = levels_[static_cast<size_t>(level)];
    row = row >= RowCount(level) ? -1 : row;
    if (data.current != row) {
        data.current = row;
        const int top = data.top;
        EnsureVisible(data, row);
        // Scrolling can bring wider captions into view, so the popup's width is checked again
        // whenever the top row changed.
        if (data.top != top) {
            Resize(level);
        }
        Repaint(level);
        ReportFocus(level);
    }
    if (!hover) {
        hoverTimer_.stop();
        if (level + 1 < Depth() && LevelAt(level + 1).from != row) {
            CloseFrom(level + 1);
        }
        return;
    }
    hoverLevel_ = level;
    // The pointer is back on the row whose popup is already open, so a pending close or open is
    // cancelled.
    if (level + 1 < Depth() && LevelAt(level + 1).from == row) {
        hoverTimer_.stop();
        return;
    }
    // Starting a running timer restarts the delay, so rows merely passed over on the way do not
    // open their popups.
    hoverTimer_.start(std::max(metrics_.submenuDelay, 0));
}

void PopupCascade::OpenNested(int level, bool highlightFirst) {
    if (level < 0 || level >= Depth()) {
        return;
    }
    const PopupLevel& data = LevelAt(level);
    const HMENU popup = data.current >= 0 ? RowPopup(level, data.current) : HMENU{};
    if (!popup) {
        return;
    }
    // The row's popup may already be open: then just the levels beyond it close, and a keyboard
    // opening highlights its first row if none is. A deeper level from another row is closed
    // before the new one is pushed.
    if (level + 1 < Depth()) {
        if (LevelAt(level + 1).from == data.current) {
            CloseFrom(level + 2);
            if (highlightFirst && levels_.back().current < 0 && RowCount(level + 1) > 0) {
                Highlight(level + 1, 0, false);
            }
            return;
        }
        CloseFrom(level + 1);
    }
    hoverTimer_.stop();
    PopupLevel nested;
    nested.menu = popup;
    nested.from = data.current;
    const QRect row = WindowOf(level) ? WindowOf(level)->RowRect(data.current) : QRect();
    nested.anchor = QRect(data.geometry.topLeft() + row.topLeft(), row.size());
    // A row that is out of view, or whose level has no window, has no rectangle; the top of the
    // popup stands in for it.
    if (row.isEmpty()) {
        nested.anchor = QRect(data.geometry.topRight(), QSize(1, metrics_.rowHeight));
    }
    // The anchor spans the whole popup and not just the row inside its frame, so the nested popup
    // opens beside the border instead of over it.
    nested.anchor.setLeft(data.geometry.left());
    nested.anchor.setRight(data.geometry.right());
    // `data` refers into levels_, and this push may move the list, so it must not be used from
    // here on.
    levels_.push_back(nested);
    if (highlightFirst && RowCount(Depth() - 1) > 0) {
        levels_.back().current = 0;
    }
    Place(levels_.back(), true);
    ShowLevel(Depth() - 1);
}

void PopupCascade::CloseInnermost() {
    // The last level goes through Close, so that the timers stop and the owner is told.
    if (Depth() <= 1) {
        Close();
        return;
    }
    CloseFrom(Depth() - 1);
}

// The command is queued and not run here, so its handler starts after the current input event has
// finished with the popups.
void PopupCascade::SendCommand(int id) {
    PostMessageQueued(hWnd_, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void PopupCascade::Choose(int level, int row) {
    if (level < 0 || level >= Depth() || row < 0 || row >= RowCount(level)) {
        return;
    }
    if (RowPopup(level, row)) {
        Highlight(level, row, false);
        OpenNested(level, true);
        return;
    }
    const PopupLevel& data = LevelAt(level);
    // Read before Close, which drops the level that `data` refers to.
    const int id = GetMenuItemID(data.menu, data.first + row);
    Close();
    SendCommand(id);
}

void PopupCascade::Scroll(int level, int rows) {
    if (level < 0 || level >= Depth()) {
        return;
    }
    PopupLevel& data = levels_[static_cast<size_t>(level)];
    // With 100 rows and 37 in view, top stays between 0 and 63. The highlight does not move along,
    // so the highlighted row can scroll out of view.
    const int top = std::clamp(data.top + rows, 0, std::max(0, RowCount(level) - data.rows));
    if (top == data.top) {
        scrollTimer_.stop();
        return;
    }
    data.top = top;
    Resize(level);
    Repaint(level);
}

// The row whose caption marks the letter: the next one after the highlighted row, round to the
// start; `matches` says how many rows mark it. -1 for none.
int PopupCascade::MnemonicRow(int level, QChar letter, int& matches) const {
    matches = 0;
    const int count = RowCount(level);
    const int current = LevelAt(level).current;
    int found = -1;
    for (int i = 1; i <= count; ++i) {
        // Adding count keeps the sum positive when nothing is highlighted: with current -1 and 5
        // rows the search starts at (-1 + 1 + 5) % 5 = 0. With current 3 it goes 4, 0, 1, 2 and
        // tries row 3 itself last.
        const int row = (current + i + count) % count;
        const QString caption = RowCaption(level, row);
        if (caption.contains(u'&') && MarkedLetter(caption) == letter) {
            if (found < 0) {
                found = row;
            }
            // The caller needs to know only whether the letter is unique, so the count stops at 2.
            if (++matches > 1) {
                break;
            }
        }
    }
    return found;
}

// Keys act on the innermost level. The result says whether the key was used up, which also holds
// for a key that changes nothing, such as Down in an empty popup.
bool PopupCascade::Key(int key, const QString& text) {
    if (levels_.empty()) {
        return false;
    }
    const int level = Depth() - 1;
    PopupLevel& data = levels_.back();
    const int count = RowCount(level);
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (count == 0) {
                return true;
            }
            int next = 0;
            if (data.current < 0) {
                next = key == Qt::Key_Down ? 0 : count - 1;
            } else {
                next = data.current + (key == Qt::Key_Down ? 1 : -1);
                // Where the style wraps, Up from row 0 of 5 gives (-1 + 5) % 5 = 4 and Down from
                // row 4 gives 10 % 5 = 0; otherwise the highlight stays at the end.
                if (next < 0 || next >= count) {
                    next = metrics_.wrap ? (next + count) % count : data.current;
                }
            }
            Highlight(level, next, false);
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            if (count > 0) {
                Highlight(level, key == Qt::Key_Home ? 0 : count - 1, false);
            }
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (count > 0) {
                // A page is one row less than is in view, so that a row of the old page stays
                // visible; without a highlight, paging counts from row 0.
                const int page = std::max(data.rows - 1, 1);
                const int from = std::max(data.current, 0);
                Highlight(level,
                          std::clamp(from + (key == Qt::Key_PageDown ? page : -page), 0, count - 1),
                          false);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (data.current >= 0) {
                Choose(level, data.current);
            }
            return true;
        case Qt::Key_Right:
            // Right opens the highlighted row's popup; on any other row it moves the bar to its
            // next entry, even from a nested level. Left goes back one level and moves the bar
            // only from level 0.
            if (data.current >= 0 && RowPopup(level, data.current)) {
                OpenNested(level, true);
            } else if (stepBar) {
                stepBar(1);
            }
            return true;
        case Qt::Key_Left:
            if (level > 0) {
                CloseInnermost();
            } else if (stepBar) {
                stepBar(-1);
            }
            return true;
        case Qt::Key_Escape:
            if (level > 0) {
                CloseInnermost();
            } else {
                // Called before Close, so the callback runs while the popup is still open and
                // ahead of `closed`.
                if (escaped) {
                    escaped();
                }
                Close();
            }
            return true;
        default:
            break;
    }
    QChar letter;
    // Qt's codes for these keys equal their upper-case ASCII characters, so they work even when a
    // modifier leaves the event's text empty or unprintable. Other keys go by the first character
    // typed.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        letter = QChar(key);
    } else if (!text.isEmpty() && text.at(0).isPrint()) {
        letter = text.at(0).toUpper();
    }
    if (letter.isNull() || count == 0) {
        return false;
    }
    int matches = 0;
    const int row = MnemonicRow(level, letter, matches);
    // A letter no row marks still counts as taken, so that it does not go on to the parent widget.
    if (row < 0) {
        return true;
    }
    // A letter marked once chooses its row at once. One marked several times just moves the
    // highlight to the next such row, and repeating it walks through them.
    if (matches == 1) {
        Choose(level, row);
    } else {
        Highlight(level, row, false);
    }
    return true;
}

// Popups can overlap, and the deepest level lies on top, so it wins. Unbound windows are passed
// over because `found` starts at -1.
int PopupCascade::LevelAtPoint(QPoint global) const {
    int found = -1;
    for (const PopupWindow* window : windows_) {
        if (window->level_ > found && window->isVisible() && window->geometry().contains(global)) {
            found = window->level_;
        }
    }
    return found;
}

void PopupCascade::MouseMove(QPoint global) {
    if (!mouseMoved_) {
        // Until the pointer has moved this far from where it was at opening, moves are ignored, so
        // a popup that appears under a resting pointer does not take the highlight from the
        // keyboard.
        if ((global - openedAt_).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        mouseMoved_ = true;
    }
    const int level = LevelAtPoint(global);
    if (level < 0) {
        scrollTimer_.stop();
        if (barMouse) {
            barMouse(QEvent::MouseMove, global);
        }
        return;
    }
    // On a nested popup, the rows it opens from stay highlighted above it.
    for (int above = level; above > 0; --above) {
        PopupLevel& parent = levels_[static_cast<size_t>(above - 1)];
        if (parent.current != LevelAt(above).from) {
            // Set directly, as Highlight would start the hover timer or close levels. Say row 2
            // opened the nested popup and the pointer crosses row 3 on its way there: row 3 is
            // highlighted for a moment, and this puts row 2 back.
            parent.current = LevelAt(above).from;
            Repaint(above - 1);
        }
    }
    // Cancels the delay started by a row crossed in an outer level, which would otherwise still be
    // pending once the pointer is on the nested popup.
    if (hoverLevel_ < level) {
        hoverTimer_.stop();
    }
    PopupWindow* window = WindowOf(level);
    const QPoint at = window->mapFromGlobal(global);
    if (window->UpArrow().contains(at) || window->DownArrow().contains(at)) {
        scrollLevel_ = level;
        scrollStep_ = window->UpArrow().contains(at) ? -1 : 1;
        // A running timer is left alone, because starting it again on each small move would keep
        // putting off the next step.
        if (!scrollTimer_.isActive()) {
            scrollTimer_.start();
        }
        return;
    }
    scrollTimer_.stop();
    const int row = window->RowAt(at);
    // Moves within the highlighted row do not restart the delay, and a point on no row leaves the
    // highlight as it is.
    if (row >= 0 && row != LevelAt(level).current) {
        Highlight(level, row, true);
    }
}

void PopupCascade::MousePress(QPoint global) {
    const int level = LevelAtPoint(global);
    if (level < 0) {
        // The bar is asked first: if it takes the press, closing or switching is left to it. A
        // press it does not take closes the cascade.
        if (barMouse && barMouse(QEvent::MouseButtonPress, global)) {
            return;
        }
        Close();
        return;
    }
    // A press on a popup is a deliberate use of the mouse, so the release that follows may choose
    // a row even without any movement.
    mouseMoved_ = true;
    PopupWindow* window = WindowOf(level);
    const QPoint at = window->mapFromGlobal(global);
    if (window->UpArrow().contains(at) || window->DownArrow().contains(at)) {
        Scroll(level, window->UpArrow().contains(at) ? -1 : 1);
        return;
    }
    const int row = window->RowAt(at);
    // An entry that opens a popup opens it on the press; a plain entry waits for the release, so
    // the user can still slide off it.
    if (row >= 0 && RowPopup(level, row)) {
        Highlight(level, row, false);
        OpenNested(level, false);
    }
}

void PopupCascade::MouseRelease(QPoint global) {
    const int level = LevelAtPoint(global);
    // The release of the click that opened the popup may land on a row; without movement or a
    // press on a popup since then, it chooses nothing.
    if (level < 0 || !mouseMoved_) {
        return;
    }
    PopupWindow* window = WindowOf(level);
    const int row = window->RowAt(window->mapFromGlobal(global));
    if (row < 0) {
        return;
    }
    // Opened without highlighting its first row, unlike the keyboard's way through Choose.
    if (RowPopup(level, row)) {
        Highlight(level, row, false);
        OpenNested(level, false);
        return;
    }
    Choose(level, row);
}

void PopupCascade::Wheel(QPoint global, int rows) {
    const int level = LevelAtPoint(global);
    // With the pointer outside the popups the innermost level scrolls; with none open that is
    // level -1, which Scroll refuses.
    Scroll(level >= 0 ? level : Depth() - 1, rows);
}

}  // namespace Forms::QtRendering
