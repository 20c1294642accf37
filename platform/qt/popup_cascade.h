// The popups of a menu bar drawn by the program itself, read straight from the window and menu
// service: no QMenu, no QAction per entry. A cascade is the chain of popups open at one time, the
// one opened from the bar and those nested in it.
//
// - Each level of the chain is a little plain data (its menu, the highlighted row, the first row
//   shown); only the innermost levels are windows (kShownLevels of them, the ones a person can
//   see over one another), so opening, closing or walking a chain thousands of levels deep costs
//   what a short one does.
// - A level's window measures and paints only the rows it shows. A popup taller than the screen
//   shows as many rows as fit, between scroll arrows, and scrolls with the arrows, the wheel and
//   the keyboard, as the window system's own menus do.
// - The keyboard as in the desktop's menus: Up and Down (wrapping as the style says), Home, End,
//   PageUp, PageDown, Enter or Space to choose, Right into a nested popup, Left and Esc back one
//   level, a caption's marked letter to choose its entry (scrolled-away rows included).
// - A chosen item becomes WM_COMMAND (identifier in wParam, lParam 0), delivered through the
//   window's current procedure once the cascade has closed.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_service/window_service.h"

class QAccessibleInterface;

namespace Forms::QtRendering {

class PopupCascade;

// What every level of a cascade measures once (the style's menu metrics).
struct PopupMetrics {
    int frame = 0;    // PM_MenuPanelWidth
    int hMargin = 0;  // PM_MenuHMargin
    int vMargin = 0;  // PM_MenuVMargin
    int rowHeight = 0;
    int scroller = 0;      // the height of one scroll arrow
    bool wrap = true;      // SH_Menu_SelectionWrap
    int submenuDelay = 0;  // ms before hovering a popup's entry opens it
};

// One level of a cascade: the part of a service menu it shows (from `first` on, for the bar's
// overflow popup) and where the person is in it. Rows are numbered from 0 (entry first + row).
struct PopupLevel {
    HMENU menu{};
    int first = 0;
    int current = -1;  // the highlighted row, -1 for none
    int top = 0;       // the first row shown
    int rows = 0;      // the rows the window has room for (all of them unless it scrolls)
    QRect geometry;    // on the screen
    QRect anchor;      // what it opens from (the bar's entry or the row of the level above)
    int from = -1;     // the row of the level above it opens from (-1 for the bar's popup)
    int width = 0;     // the widest row measured so far, the frame included
    QString title;     // the outermost level's (a nested level's is its entry's caption)
};

// The window of one level. It paints the level it is given and hands its input to the cascade.
class PopupWindow final : public QWidget {
    Q_OBJECT

  public:
    PopupWindow(PopupCascade* cascade, QWidget* owner);

    // The level shown: an index into the cascade's levels, -1 for none.
    int Level() const { return level_; }
    void Show(int level);
    PopupCascade* Cascade() const { return cascade_; }
    // Lets the native window and its pixels go (the widget stays, to be shown again).
    void Release();

    // ---- What it shows (the level's, read from the service; nothing when it shows none) ----
    // The caption of the entry it opens from ("»" for the bar's overflow popup).
    QString Title() const;
    HMENU Menu() const;
    int RowCount() const;
    QString RowCaption(int row) const;
    HMENU RowPopup(int row) const;
    // The highlighted row; -1 for none.
    int Current() const;
    // The first row with that caption; -1 for none.
    int RowNamed(const QString& caption) const;
    // Opens the popup of the row as the keyboard does (highlighted, then opened); returns the
    // window of the nested popup, nullptr when the row opens none.
    PopupWindow* OpenRow(int row);

    // The rectangle of a row in the window's coordinates (empty when it is scrolled away).
    QRect RowRect(int row) const;
    // The row under a point of the window; -1 for none.
    int RowAt(QPoint at) const;
    // The scroll arrows' rectangles (empty when the level does not scroll).
    QRect UpArrow() const;
    QRect DownArrow() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    friend class PopupCascade;
    const PopupLevel* Data() const;

    PopupCascade* cascade_;
    int level_ = -1;
};

class PopupCascade final : public QObject {
    Q_OBJECT

  public:
    // How many of the innermost levels are windows at most.
    static constexpr int kShownLevels = 8;

    // The popups of the window's menus; `owner` is the parent of every level's window.
    PopupCascade(HWND hWnd, QWidget* owner);
    ~PopupCascade() override;
    PopupCascade(const PopupCascade&) = delete;
    PopupCascade& operator=(const PopupCascade&) = delete;

    // Opens the menu's entries from `first` on below `anchor` (global coordinates: the bar's
    // entry), closing whatever was open; the first row highlighted as from the keyboard.
    void Open(HMENU menu, int first, const QString& title, QRect anchor, bool highlightFirst);
    // Closes every level.
    void Close();
    bool IsOpen() const { return !levels_.empty(); }
    // The outermost popup's entry reads differently now.
    void Retitle(const QString& title);

    // ---- The levels ----
    int Depth() const { return static_cast<int>(levels_.size()); }
    const PopupLevel& LevelAt(int level) const { return levels_[static_cast<size_t>(level)]; }
    int RowCount(int level) const;
    // The entry's caption as the service holds it, and whether it opens a nested popup.
    QString RowCaption(int level, int row) const;
    HMENU RowPopup(int level, int row) const;
    // The window showing the level; nullptr for a level that is plain data only.
    PopupWindow* WindowOf(int level) const;
    // The innermost level's window (the one the keyboard goes to).
    PopupWindow* Innermost() const { return WindowOf(Depth() - 1); }
    const PopupMetrics& Metrics() const { return metrics_; }
    // How many windows the cascade has made so far (for tests).
    int WindowsMade() const { return windowsMade_; }

    // ---- What a person does ----
    // Highlights the row of the level, scrolling it into view; deeper levels close. The popup
    // that a highlighted entry opens opens after the style's delay when `hover` (at once
    // otherwise, when `open`).
    void Highlight(int level, int row, bool hover);
    // Opens the nested popup of the highlighted row of the level (it becomes the innermost).
    void OpenNested(int level, bool highlightFirst);
    // Closes the innermost level (Esc, Left).
    void CloseInnermost();
    // Chooses the row: a plain item closes the cascade and sends its command; a popup's entry
    // opens its popup with its first row highlighted.
    void Choose(int level, int row);
    // Scrolls the level by rows (negative: up), as far as it goes.
    void Scroll(int level, int rows);
    // A key typed to the innermost level; false when the cascade does not take it.
    bool Key(int key, const QString& text);
    // The mouse, in global coordinates, as the innermost window got it.
    void MouseMove(QPoint global);
    void MousePress(QPoint global);
    void MouseRelease(QPoint global);
    void Wheel(QPoint global, int rows);

    // The level whose window is under the point; -1 for none.
    int LevelAtPoint(QPoint global) const;

    // ---- Whom it tells ----
    // Left or Right that the cascade does not take (Left on the bar's popup, Right on a plain
    // item): the bar moves to its neighbour. Esc on the bar's popup closes it and tells `escaped`.
    std::function<void(int delta)> stepBar;
    std::function<void()> escaped;
    std::function<void()> closed;
    // The mouse over the bar while the cascade is open: the bar takes it when this returns true.
    std::function<bool(QEvent::Type type, QPoint global)> barMouse;
    // What a screen reader takes the outermost popup to open from (the bar's entry).
    std::function<QAccessibleInterface*()> openedFrom;

  private:
    friend class PopupWindow;

    void Measure();
    int MeasureRow(const PopupLevel& level, int row) const;
    void Place(PopupLevel& level, bool nested);
    void EnsureVisible(PopupLevel& level, int row);
    void ShowLevel(int level);
    void CloseFrom(int level);
    void Repaint(int level) const;
    void Refill();
    PopupWindow* FreeWindow();
    void SendCommand(int id);
    void WindowLost(PopupWindow* window);
    void MeasureShown(PopupLevel& level);
    void Resize(int level);
    void ReportFocus(int level) const;
    int MnemonicRow(int level, QChar letter, int& matches) const;

    HWND hWnd_;
    QPointer<QWidget> owner_;
    PopupMetrics metrics_;
    std::vector<PopupLevel> levels_;
    // The windows, each showing one level or none; never more than kShownLevels.
    std::vector<PopupWindow*> windows_;
    int windowsMade_ = 0;
    QTimer hoverTimer_;
    int hoverLevel_ = -1;
    QTimer scrollTimer_;
    int scrollLevel_ = -1;
    int scrollStep_ = 0;
    // Where the mouse was when the cascade opened: until it has moved from there, it neither
    // highlights nor chooses (the release of the click that opened a popup over the mouse).
    QPoint openedAt_;
    bool mouseMoved_ = false;
};

// The caption as drawn: the shortcut after a tab is drawn at the right, so it is cut apart.
QString CaptionText(const QString& caption);
QString CaptionShortcut(const QString& caption);

// The letter a caption marks with '&' ("&&" is a plain '&'), upper-cased; a null QChar for none.
QChar MarkedLetter(const QString& caption);

}  // namespace Forms::QtRendering
