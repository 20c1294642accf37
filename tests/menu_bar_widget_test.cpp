// The screen's menu bar breaks its entries onto rows: every entry in the window and clear of the
// others, the client area as designed, the keyboard through the entries in order across rows,
// a screen reader's view of every entry; and an overflow entry once the rows would pass the
// screen's available height.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <string>
#include <vector>

#include "forms/frmOrvane.h"
#include "platform/forms_runtime/forms.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service.h"
#include "tests/support/clicks.h"
#include "tests/support/menu_bar.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/widgets.h"

using namespace TestSupport;
using Forms::QtRendering::BarLayout;
using Forms::QtRendering::BarMetrics;
using Forms::QtRendering::LayOutBar;

namespace {

// A window of the main window's size, fixed, with a button to hold the keyboard.
Forms::FormDesign Design() {
    Forms::FormDesign design;
    design.Caption = "Wrapping bar";
    design.ClientWidth = 3840;
    design.ClientHeight = 1545;
    design.Border = Forms::BorderStyle::FixedSingle;
    design.Position = Forms::StartUpPosition::CenterScreen;
    return design;
}

class BarForm : public Forms::Form {
  public:
    BarForm() : Form(Design()) {}
    Forms::CommandButton cmdGo{*this, "Go", {803, 240, 2235, 375}, 0, [] {}};
};

// Captions of mixed widths, one of them wider than the window, and how a reader speaks them.
struct Caption {
    const char* shown;
    const char* spoken;
};
const Caption kCaptions[] = {
    {"&File", "File"},
    {"A caption of some length", "A caption of some length"},
    {"Submenu_32767", "Submenu_32767"},
    {"x", "x"},
    {"A caption far too long to fit on one row of a window this narrow",
     "A caption far too long to fit on one row of a window this narrow"},
    {"&Edit", "Edit"},
    {"日本語", "日本語"},
    {"&&Help", "&Help"},
    {"Tools", "Tools"},
    {"42", "42"},
};
std::string Numbered(const char* text, int i) {
    return std::string(text) + (i >= 10 ? " " + std::to_string(i) : "");
}
std::string CaptionOf(int i) {
    return Numbered(kCaptions[i % 10].shown, i);
}
std::string SpokenOf(int i) {
    return Numbered(kCaptions[i % 10].spoken, i);
}

class MenuBarWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form_.Show();
        Settle();
        window_ = Forms::QtRendering::FormWidget(form_.hWnd());
        client_ = Forms::QtRendering::FormClientArea(form_.hWnd());
        clientSize_ = client_->size();
        ASSERT_TRUE(WaitUntilActive(window_));
    }
    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        form_.Unload();
        Settle();
    }

    // A menu bar of `popups` popups of one item each, set on the window.
    HMENU SetBar(int popups) {
        const HMENU bar = CreateMenu();
        for (int i = 0; i < popups; ++i) {
            const HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, 100 + static_cast<UINT_PTR>(i), "Item");
            AppendMenuA(bar, MF_POPUP, PopupItemId(popup), CaptionOf(i).c_str());
        }
        SetMenu(form_.hWnd(), bar);
        Settle();
        return bar;
    }
    MenuBarWidget* Bar() { return ScreenMenuBarOf(form_.hWnd()); }

    static void Type(int key) {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) {
            target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                 : QApplication::activeWindow();
        }
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        Settle();
    }

    BarForm form_;
    QWidget* window_ = nullptr;
    QWidget* client_ = nullptr;
    QSize clientSize_;
};

TEST_F(MenuBarWidgetTest, EveryEntryIsOnTheBarInOrderAcrossRowsAndTheClientAreaKeepsItsSize) {
    struct Case {
        int popups;
        int minRows;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {5, 3}, {40, 12}};
    const QRect available = window_->screen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popups);
        const HMENU hBar = SetBar(c.popups);
        MenuBarWidget* bar = Bar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->EntryCount(), c.popups);
        ASSERT_EQ(bar->ShownCount(), c.popups) << "every entry on the bar";
        EXPECT_GE(bar->RowCount(), c.minRows);
        EXPECT_EQ(client_->size(), clientSize_);
        EXPECT_EQ(window_->height(), clientSize_.height() + bar->height());
        EXPECT_EQ(client_->y(), bar->height());
        EXPECT_LE(window_->frameGeometry().height(), available.height());

        QRect previous;
        for (int i = 0; i < c.popups; ++i) {
            SCOPED_TRACE(CaptionOf(i));
            const QRect place = bar->EntryRect(i);
            EXPECT_FALSE(place.isEmpty());
            EXPECT_TRUE(bar->rect().contains(place));
            EXPECT_TRUE(window_->rect().contains(
                QRect(bar->mapTo(window_, place.topLeft()), place.size())));
            // Left to right, then the next row: each entry after the one before, clear of it.
            if (i > 0) {
                EXPECT_TRUE(place.top() > previous.top() ||
                            (place.top() == previous.top() && place.left() > previous.right()));
                for (int j = 0; j < i; ++j) {
                    EXPECT_FALSE(place.intersects(bar->EntryRect(j))) << "overlaps " << j;
                }
            }
            // An entry wider than the window has a row of its own.
            if (CaptionOf(i).size() > 40) {
                EXPECT_EQ(place.left(), bar->EntryRect(0).left());
                if (i > 0) {
                    EXPECT_GT(place.top(), previous.top());
                }
                if (i + 1 < c.popups) {
                    EXPECT_GT(bar->EntryRect(i + 1).top(), place.top());
                }
            }
            previous = place;
        }

        // A reader sees a menu bar with every entry, named without the mnemonic's '&'.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::MenuBar);
        ASSERT_EQ(reader->childCount(), c.popups);
        for (int i = 0; i < c.popups; ++i) {
            QAccessibleInterface* entry = reader->child(i);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->role(), QAccessible::MenuItem);
            EXPECT_EQ(entry->text(QAccessible::Name).toStdString(), SpokenOf(i));
            EXPECT_EQ(entry->parent(), reader);
            EXPECT_FALSE(entry->state().invisible);
        }

        SetMenu(form_.hWnd(), HMENU{});
        DestroyMenu(hBar);
        Settle();
        EXPECT_EQ(window_->size(), clientSize_) << "the rows go with the bar";
    }
}

// Alt puts the keyboard on the first entry; Right and Left step through the entries in their
// order, so Left from the first entry of a row goes to the last of the row above; Right from the
// last goes round to the first. With a popup open they move the popup along.
TEST_F(MenuBarWidgetTest, TheArrowsStepThroughTheEntriesInOrderAcrossRows) {
    if (const QString why = WhyTestKeysCannotWalkMenus(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    SetBar(5);
    MenuBarWidget* bar = Bar();
    ASSERT_GE(bar->RowCount(), 3);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    Settle();
    ASSERT_TRUE(bar->hasFocus());
    std::vector<int> visited{bar->ActiveEntry()};
    for (int i = 0; i < 5; ++i) {
        Type(Qt::Key_Right);
        visited.push_back(bar->ActiveEntry());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    for (int i = 0; i < 5; ++i) {
        Type(Qt::Key_Left);
        visited.push_back(bar->ActiveEntry());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 0, 4, 3, 2, 1, 0}));

    // From the first entry of a row, with its popup open, Left opens the last entry of the row
    // above.
    int firstOfRow = 1;
    while (bar->EntryRect(firstOfRow).top() == bar->EntryRect(0).top()) {
        ++firstOfRow;
    }
    Type(Qt::Key_Down);
    for (int i = 0; i < firstOfRow; ++i) {
        Type(Qt::Key_Right);
    }
    ASSERT_NE(bar->OpenPopup(), nullptr);
    ASSERT_EQ(bar->ActiveEntry(), firstOfRow);
    Type(Qt::Key_Left);
    EXPECT_EQ(bar->ActiveEntry(), firstOfRow - 1);
    EXPECT_LT(bar->EntryRect(firstOfRow - 1).top(), bar->EntryRect(firstOfRow).top());
    ASSERT_NE(bar->OpenPopup(), nullptr);
    EXPECT_EQ(bar->OpenPopup()->Title().toStdString(), CaptionOf(firstOfRow - 1));
    Type(Qt::Key_Escape);
    Type(Qt::Key_Escape);
    EXPECT_EQ(bar->ActiveEntry(), -1);
    EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), std::string("QPushButton"));
}

// Opening a popup from the keyboard highlights its first entry and, where that entry opens a
// popup of its own, leaves that one closed until Right asks for it.
TEST_F(MenuBarWidgetTest, APopupOpenedFromTheKeyboardHighlightsItsFirstEntryWithoutOpeningIt) {
    const HMENU bar = CreateMenu();
    const HMENU outer = CreatePopupMenu();
    const HMENU inner = CreatePopupMenu();
    AppendMenuA(inner, MF_STRING, 101, "Deep");
    AppendMenuA(outer, MF_POPUP, PopupItemId(inner), "Inner");
    AppendMenuA(outer, MF_STRING, 102, "Plain");
    AppendMenuA(bar, MF_POPUP, PopupItemId(outer), "&Outer");
    SetMenu(form_.hWnd(), bar);
    Settle();
    Type(Qt::Key_F10);
    PopupWindow* open = Bar()->OpenPopup();
    ASSERT_NE(open, nullptr);
    ASSERT_GE(open->Current(), 0);
    EXPECT_EQ(CurrentText(open), "Inner");
    EXPECT_EQ(QApplication::activePopupWidget(), open);
    Type(Qt::Key_Right);
    ASSERT_NE(QApplication::activePopupWidget(), open);
    EXPECT_EQ(KeyboardPopup()->Title().toStdString(), "Inner");
}

// The mouse over another entry while a popup is open moves the popup there.
TEST_F(MenuBarWidgetTest, TheMouseOverAnotherEntryMovesTheOpenPopupThere) {
    SetBar(5);
    MenuBarWidget* bar = Bar();
    ASSERT_NE(bar->Open(0), nullptr);
    Settle();
    const int last = 1;
    ASSERT_EQ(bar->EntryRect(last).top(), bar->EntryRect(0).top());
    const QPoint onLast = bar->EntryRect(last).center();
    QMouseEvent move(QEvent::MouseMove, onLast, bar->mapToGlobal(onLast), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::activePopupWidget(), &move);
    Settle();
    ASSERT_NE(bar->OpenPopup(), nullptr);
    EXPECT_EQ(bar->ActiveEntry(), last);
    EXPECT_EQ(bar->OpenPopup()->Title().toStdString(), CaptionOf(last));
}

// Rows that would make the window taller than the screen's available area are not made: the
// last row ends with the overflow entry, whose popup holds every entry there was no room for.
TEST_F(MenuBarWidgetTest, EntriesBeyondTheScreensHeightAreBehindTheOverflowEntry) {
    const int popups = 300;
    SetBar(popups);
    MenuBarWidget* bar = Bar();
    const QRect available = window_->screen()->availableGeometry();
    ASSERT_LT(bar->ShownCount(), popups);
    EXPECT_LE(window_->frameGeometry().height(), available.height());
    EXPECT_EQ(client_->size(), clientSize_);
    const QRect overflow = bar->OverflowRect();
    ASSERT_FALSE(overflow.isEmpty());
    EXPECT_TRUE(bar->rect().contains(overflow));
    // The overflow entry ends the last row: after the last entry shown, or alone on that row
    // when the row had room for only one entry (a wide caption) and not for both. Which case
    // comes depends on how many rows the screen's height leaves.
    const QRect last = bar->EntryRect(bar->ShownCount() - 1);
    if (overflow.top() == last.top()) {
        EXPECT_GT(overflow.left(), last.right()) << "after the last entry of its row";
    } else {
        EXPECT_EQ(overflow.top(), last.bottom() + 1) << "on the row below the last entry's";
        EXPECT_EQ(overflow.left(), bar->EntryRect(0).left()) << "alone at the row's start";
    }
    EXPECT_LT(bar->rect().bottom() - overflow.bottom(), overflow.height()) << "on the last row";
    EXPECT_GT(overflow.top(), bar->EntryRect(0).top());

    PopupWindow* more = bar->OpenOverflow();
    ASSERT_NE(more, nullptr);
    const std::vector<std::string> all = BarTexts(bar);
    EXPECT_EQ(RowTexts(more), std::vector<std::string>(all.begin() + bar->ShownCount(), all.end()));
    // Its entries open their popups like the bar's own.
    PopupWindow* nested = more->OpenRow(more->RowCount() - 1);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(RowTexts(nested), std::vector<std::string>{"Item"});
    // A reader still finds every entry: those on the rows, and the rest in the overflow entry's
    // popup, the overflow entry's child while it is open.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
    ASSERT_EQ(reader->childCount(), bar->ShownCount() + 1);
    QAccessibleInterface* overflowEntry = reader->child(bar->ShownCount());
    ASSERT_EQ(overflowEntry->childCount(), 1);
    EXPECT_EQ(overflowEntry->child(0)->childCount(), popups - bar->ShownCount());
}

// The commands the bar's window receives, through a procedure installed before the form's.
std::vector<int> barCommands;
LONG_PTR formProc = 0;
LRESULT RecordCommand(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND) {
        barCommands.push_back(static_cast<int>(wParam));
    }
    return CallWindowProcA(reinterpret_cast<WNDPROC>(formProc), hWnd, uMsg, wParam, lParam);
}

// 400 popups on the bar: the overflow popup is taller than the screen and scrolls inside it.
// Every entry in it is reached by the mouse (the overflow entry clicked, the row scrolled into
// view by the arrows, its popup and item clicked) and by the keyboard (F10, Left to the overflow
// entry, End or Down to the row, Right, Enter), and no popup is ever outside the screen.
TEST_F(MenuBarWidgetTest, EveryEntryOfATallOverflowPopupIsReachedByMouseAndKeyboard) {
    const int popups = 400;
    SetBar(popups);
    MenuBarWidget* bar = Bar();
    const int shown = bar->ShownCount();
    ASSERT_LT(shown, popups);
    const QRect screen = window_->screen()->availableGeometry();
    formProc =
        SetWindowLongA(form_.hWnd(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCommand));
    barCommands.clear();
    const auto onScreen = [&] {
        PopupCascade* cascade = bar->Popups();
        for (int level = 0; level < cascade->Depth(); ++level) {
            if (PopupWindow* window = cascade->WindowOf(level);
                window && !screen.contains(window->geometry())) {
                return false;
            }
        }
        return true;
    };
    for (int entry = shown; entry < popups; ++entry) {
        SCOPED_TRACE(entry);
        const int row = entry - shown;
        // By the mouse.
        ClickAt(bar, bar->OverflowRect().center());
        PopupWindow* more = KeyboardPopup();
        ASSERT_NE(more, nullptr);
        ASSERT_EQ(more->RowCount(), popups - shown);
        if (more->RowRect(row).isEmpty()) {
            // A spin of the wheel over it, as far as the row (three rows a notch); then the
            // arrow the last rows.
            const int top = bar->Popups()->LevelAt(0).top;
            const int notches = std::max(0, (row - top) / 3 - 1);
            const QPointF at(more->rect().center());
            QWheelEvent wheel(at, more->mapToGlobal(at), {}, QPoint(0, -120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(more, &wheel);
        }
        while (more->RowRect(row).isEmpty()) {
            const QRect arrow = more->DownArrow();
            ASSERT_FALSE(arrow.isEmpty()) << "a row out of view, and no arrow to scroll to it";
            ClickAt(more, arrow.center());
        }
        ASSERT_TRUE(onScreen());
        ClickAt(more, more->RowRect(row).center());
        PopupWindow* nested = KeyboardPopup();
        ASSERT_NE(nested, more);
        ASSERT_TRUE(onScreen());
        ClickAt(nested, nested->RowRect(0).center());
        Settle();
        const size_t perEntry = WhyTestKeysCannotWalkMenus().isEmpty() ? 2 : 1;
        ASSERT_EQ(barCommands.size(), perEntry * static_cast<size_t>(row) + 1);
        ASSERT_EQ(barCommands.back(), 100 + entry);
        // By the keyboard (not on Wayland: see WhyTestKeysCannotWalkMenus).
        if (!WhyTestKeysCannotWalkMenus().isEmpty()) {
            continue;
        }
        ASSERT_TRUE(WaitUntilActive(window_));
        Type(Qt::Key_F10);
        Type(Qt::Key_Left);
        ASSERT_EQ(bar->ActiveEntry(), shown);
        // Home, PageDown while a page fits before the row, then Down.
        Type(Qt::Key_Home);
        const int page = bar->Popups()->LevelAt(0).rows - 1;
        for (int steps = 0; KeyboardPopup()->Current() + page <= row && steps < popups; ++steps) {
            QTest::keyClick(KeyboardPopup(), Qt::Key_PageDown);
        }
        for (int steps = 0; KeyboardPopup()->Current() < row && steps < popups; ++steps) {
            QTest::keyClick(KeyboardPopup(), Qt::Key_Down);
        }
        Settle();
        ASSERT_EQ(KeyboardPopup()->Current(), row);
        ASSERT_FALSE(KeyboardPopup()->RowRect(row).isEmpty()) << "the highlighted row is in view";
        Type(Qt::Key_Right);
        ASSERT_TRUE(onScreen());
        Type(Qt::Key_Return);
        ASSERT_EQ(barCommands.size(), static_cast<size_t>(2 * row + 2));
        ASSERT_EQ(barCommands.back(), 100 + entry);
        ASSERT_TRUE(WaitUntilActive(window_));
    }
    SetWindowLongA(form_.hWnd(), GWL_WNDPROC, formProc);
}

// A caption's marked letter reaches the entries in the overflow popup too: Alt with it opens that
// entry's popup in the overflow popup, and in the overflow popup the letter alone does.
TEST_F(MenuBarWidgetTest, AltAndALetterOpensAnEntryInTheOverflowPopup) {
    if (const QString why = WhyTestKeysCannotWalkMenus(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const HMENU hBar = SetBar(300);
    const HMENU qux = CreatePopupMenu();
    AppendMenuA(qux, MF_STRING, 900, "Inside");
    AppendMenuA(hBar, MF_POPUP, PopupItemId(qux), "&Qux");
    DrawMenuBar(form_.hWnd());
    Settle();
    MenuBarWidget* bar = Bar();
    ASSERT_LT(bar->ShownCount(), bar->EntryCount() - 1) << "Qux is in the overflow";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    Settle();
    ASSERT_NE(KeyboardPopup(), nullptr);
    EXPECT_EQ(KeyboardPopup()->Title().toStdString(), "&Qux");
    EXPECT_EQ(CurrentText(KeyboardPopup()), "Inside");
    EXPECT_EQ(bar->ActiveEntry(), bar->ShownCount()) << "the overflow entry is highlighted";
    Type(Qt::Key_Escape);
    ASSERT_NE(KeyboardPopup(), nullptr);
    EXPECT_EQ(KeyboardPopup()->Title().toStdString(), "\u00bb");
    EXPECT_EQ(CurrentText(KeyboardPopup()), "&Qux");
    Type(Qt::Key_Home);
    Type(Qt::Key_Q);
    ASSERT_NE(KeyboardPopup(), nullptr);
    EXPECT_EQ(KeyboardPopup()->Title().toStdString(), "&Qux");
}

// The program's own window after "Add Item to Menu Bar" eleven times: three rows of popups
// above the two buttons, which keep their places. With ORVANE_SCREENSHOT_DIR set the window is
// saved there as menu-bar-rows.png.
TEST(MenuBarWidgetProgram, AddItemToMenuBarFillsRowAfterRowAboveTheButtons) {
    auto& main = Forms::DefaultInstance<frmOrvane>();
    main.Load();
    Settle();
    QWidget* window = Forms::QtRendering::FormWidget(main.hWnd());
    QWidget* client = Forms::QtRendering::FormClientArea(main.hWnd());
    const QSize clientSize = client->size();
    const char* const popups[] = {"&File",  "&Edit",   "&View", "&Insert",    "F&ormat",   "&Tools",
                                  "T&able", "&Window", "&Help", "Submenu_10", "Submenu_11"};
    for (const char* popup : popups) {
        AnswerNextModal(PromptOk(popup));
        AnswerNextModal(PromptOk("Item"));
        main.cmdAddMenu.Click();
        ASSERT_TRUE(AllAnswered());
        Settle();
    }
    MenuBarWidget* bar = ScreenMenuBarOf(main.hWnd());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->RowCount(), 3);
    EXPECT_EQ(bar->ShownCount(), 11);
    EXPECT_EQ(client->size(), clientSize);
    EXPECT_EQ(window->height(), bar->height() + clientSize.height());
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(window->grab().toImage().save(QDir(dir).filePath("menu-bar-rows.png")));
    }
    main.Unload();
    Settle();
}

// The row breaking on its own, with the style's metrics replaced by round numbers.
TEST(LayOutBar, BreaksRowsGivesAWideEntryARowOfItsOwnAndOverflowsPastTheLastRow) {
    BarMetrics m;
    m.panel = 0;
    m.hMargin = 2;
    m.vMargin = 1;
    m.spacing = 0;
    m.rowHeight = 20;
    m.overflowWidth = 16;
    struct Case {
        const char* what;
        std::vector<int> widths;
        int maxRows;
        std::vector<int> rowFirst;
        int shown;
        bool overflow;
    };
    // A bar 104 wide: rows of 100 from x = 2.
    const Case cases[] = {
        {"no entries: one empty row", {}, 10, {0}, 0, false},
        {"all on one row", {30, 30, 40}, 10, {0}, 3, false},
        {"the fourth breaks", {30, 30, 40, 10}, 10, {0, 3}, 4, false},
        {"a wide entry alone on its row", {30, 150, 30}, 10, {0, 1, 2}, 3, false},
        {"a wide entry first", {150, 30}, 10, {0, 1}, 2, false},
        {"the last row gives room for the overflow entry",
         {50, 50, 50, 40, 50},
         2,
         {0, 2},
         3,
         true},
        {"a single row overflowing", {60, 60}, 1, {0}, 1, true},
        {"an overflow entry alone when nothing else fits", {100, 100}, 1, {0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BarLayout layout = LayOutBar(c.widths, 104, c.maxRows, m);
        EXPECT_EQ(layout.rowFirst, c.rowFirst);
        EXPECT_EQ(layout.shown, c.shown);
        EXPECT_EQ(layout.overflow, c.overflow);
        EXPECT_EQ(layout.height, static_cast<int>(c.rowFirst.size()) * 20 + 2);
    }
}

}  // namespace
